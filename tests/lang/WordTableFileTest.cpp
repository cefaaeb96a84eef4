/*
 * Passes table text straight to parseWordTable() and checks the words it yields and the problems
 * it reports. The tests cover accepted spellings, broken lines and repeated keys. A bad line costs
 * only itself: the lines around it are still read.
 */
#include <gtest/gtest.h>

#include "lang/WordTableFile.h"

using tw::parseWordTable;

TEST(WordTableFile, ReadsTextsExactlyWithEscapes) {
    // The input also mixes in a byte order mark, a Windows line end, tabs around the equals sign
    // and a last line without a line break.
    auto t = parseWordTable(
        "\xEF\xBB\xBF# comment\n"
        "\n"
        "   # indented comment\n"
        "account_d = \"Account: \"\n"
        "gift=\"two\\nlines\"\r\n"
        "quote\t =\t\"say \\\"hi\\\" \\\\ back\"   \n"
        "nbsp = \"+30\\u00A0rubis \\u00e9\"\n"
        "10_seconds_more = \"Need more time?\"\n"
        "raw = \"Tiếng Việt 한국어\"\n"
        "empty = \"\"");
    EXPECT_TRUE(t.problems.empty());
    // Counted before the lookups below, because operator[] would add any missing key.
    ASSERT_EQ(t.words.size(), 7u);
    EXPECT_EQ(t.words["account_d"], "Account: ");
    EXPECT_EQ(t.words["gift"], "two\nlines");
    EXPECT_EQ(t.words["quote"], "say \"hi\" \\ back");
    EXPECT_EQ(t.words["nbsp"], "+30\u00A0rubis \u00e9");
    EXPECT_EQ(t.words["10_seconds_more"], "Need more time?");
    EXPECT_EQ(t.words["raw"], "Tiếng Việt 한국어");
    EXPECT_EQ(t.words["empty"], "");
}

TEST(WordTableFile, SkipsBrokenLinesAndNamesThem) {
    struct Case {
        std::string line;
        std::string key;  // the key the report names ("" when none can be read)
    };
    // The byte C3 starts a two-byte character, but 28 can't continue one. C0 AF is a two-byte form
    // of the slash, which UTF-8 forbids.
    const Case cases[] = {
        {"start = \"no closing quote", "start"},
        {"start = no quotes", "start"},
        {"start \"missing equals\"", "start"},
        {"start = \"bad escape \\t\"", "start"},
        {"start = \"short \\u00A\"", "start"},
        {"start = \"nul \\u0000\"", "start"},
        {"start = \"surrogate \\uD800\"", "start"},
        {"start = \"ends in backslash\\", "start"},
        {"start = \"text\" trailing", "start"},
        {"start = \"bad utf8 \xC3\x28\"", "start"},
        {"start = \"overlong \xC0\xAF\"", "start"},
        {"Start = \"capital key\"", ""},
        {"= \"no key\"", ""},
    };
    for (const auto& c : cases) {
        // The broken line stands between two good ones, so its reported number is 2, counting from
        // 1.
        auto t = parseWordTable("good = \"ok\"\n" + c.line + "\nafter = \"still read\"\n");
        SCOPED_TRACE(c.line);
        ASSERT_EQ(t.problems.size(), 1u);
        EXPECT_EQ(t.problems[0].line, 2);
        EXPECT_EQ(t.problems[0].key, c.key);
        // Uses count() because operator[] would insert the key.
        EXPECT_FALSE(t.words.count("start"));
        EXPECT_EQ(t.words["good"], "ok");
        EXPECT_EQ(t.words["after"], "still read");
    }
}

TEST(WordTableFile, KeepsTheFirstOfTwoEqualKeys) {
    auto t = parseWordTable("level = \"first\"\nlevel = \"second\"\n");
    EXPECT_EQ(t.words["level"], "first");
    ASSERT_EQ(t.problems.size(), 1u);
    // The second line is the one reported, as its text is dropped.
    EXPECT_EQ(t.problems[0].line, 2);
}
