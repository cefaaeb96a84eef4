// The checks on request text that run before anything reaches storage.
#include <gtest/gtest.h>

#include "protocol/RewardTable.h"
#include "protocol/UnicodeText.h"
#include "protocol/Week.h"
#include "protocol/Wire.h"
#include "service/RankCache.h"

namespace tw::server {
namespace {

// Feeds literal strings and numbers to the parsers and lookups that judge request text, with no
// server running. It covers replay strings, form bodies, UTF-8 and control characters, numbers and
// ids, email addresses, name keys, week numbers, the reward table and the rank of a player. The
// parsers hand back a value that tests false on refusal, so a good case checks the parsed fields
// and a bad case just checks for the refusal. The tests share no state and can run in any order.
TEST(ReplayString, AcceptsRecordsOfTheRecorder) {
    auto r = parseReplay("0.0,0,15|2.5,1,15|4.0,2,15|6.1,3,15|7.0,END,END");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->score, 3);
    // Four pieces come before the end mark, which is not counted as a sample. Its time 7.0 is held
    // as the integer 70, in tenths of a second.
    EXPECT_EQ(r->samples, 4);
    EXPECT_EQ(r->endTenths, 70);
    auto empty = parseReplay("0.0,0,7|3.1,END,END");  // nothing removed
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->score, 0);
    EXPECT_TRUE(parseReplay("0.0,0,0|1.0,1,0|1.0,2,3|1.0,END,END"));  // equal times, rubies change
}

TEST(ReplayString, RefusesEverythingElse) {
    for (const char* bad : {
             "",                                        // nothing
             "0.0,0,15",                                // no end mark
             "0.0,0,15|",                               // empty piece
             "|0.0,0,15|1.0,END,END",                   // empty first piece
             "0.0,0,15|1.0,END,END|2.0,1,15",           // a sample after the end
             "0.0,0,15|1.0,END,END|2.0,END,END",        // two end marks
             "1.0,END,END",                             // only an end mark
             "0.0,1,15|1.0,END,END",                    // score does not start at 0
             "0.0,0,15|1.0,2,15|2.0,END,END",           // score jumps
             "0.0,0,15|1.0,1,15|1.0,1,15|2.0,END,END",  // score stands still
             "0.0,0,15|2.0,1,15|1.5,END,END",           // time falls
             "0.0,0,15|1,1,15|2.0,END,END",             // time without its decimal
             "0.0,0,15|1.25,1,15|2.0,END,END",          // two decimals
             "0.0,0,15|-1.0,1,15|2.0,END,END",          // negative time
             "0.0,0,15|1.0,01,15|2.0,END,END",          // leading zero
             "0.0,0,15|1.0,1,-3|2.0,END,END",           // negative rubies
             "0.0,0,15|1.0,1|2.0,END,END",              // two fields
             "0.0,0,15|1.0,1,15,4|2.0,END,END",         // four fields
             "0.0,0,15|2.0,END,15",                     // half an end mark
             "0.0,0,15|2.0,END,END ",                   // trailing space
             "0.0,0,15|1.0,1,x|2.0,END,END",            // not a number
             "0.0,0,15|1.0,1,15|2.0,END,END' OR 1=1 --",
         }) {
        EXPECT_FALSE(parseReplay(bad)) << bad;
    }
}

TEST(ReplayString, LimitsTheNumberOfSamples) {
    std::string s = "0.0,0,1";
    // Together with the opening piece this makes ten samples, scored 0 to 9. The limit is
    // inclusive and leaves the end mark out, so 10 passes and 9 fails.
    for (int i = 1; i < 10; ++i) s += "|1.0," + std::to_string(i) + ",1";
    s += "|2.0,END,END";
    EXPECT_TRUE(parseReplay(s, 10));
    EXPECT_FALSE(parseReplay(s, 9));
}

TEST(FormBody, DecodesFieldsAndKeepsBrokenEscapes) {
    // Covers a repeated name, a plus for a space, a name with no equals sign, an empty name, and
    // empty pieces at the end. The escapes %zz (not hex) and %4 (cut short) stay as written
    // instead of failing the whole body.
    Form f = parseFormBody("a=1&b=x+y%21&c=%7C%2F%00z&d&=e&a=2&bad=%zz%4&&");
    EXPECT_EQ(f.count("a"), 2u);
    EXPECT_EQ(f.find("a")->second, "1");
    EXPECT_EQ(f.find("b")->second, "x y!");
    // The length is given because the decoded value holds a NUL; without it the expected string
    // would end after the slash.
    EXPECT_EQ(f.find("c")->second, std::string("|/\0z", 4));
    EXPECT_EQ(f.find("d")->second, "");
    EXPECT_EQ(f.find("")->second, "e");
    EXPECT_EQ(f.find("bad")->second, "%zz%4");
    EXPECT_TRUE(parseFormBody("").empty());
}

TEST(TextChecks, Utf8AndControls) {
    EXPECT_TRUE(isValidUtf8("plain ascii"));
    EXPECT_TRUE(isValidUtf8("김철수 jürgen 🙂"));
    // In order: a byte that never occurs in UTF-8, a slash overlong in two and then three bytes,
    // the surrogate U+D800, U+110000 just past the last code point, and a three-byte sequence cut
    // after two.
    for (const char* bad :
         {"\xff", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ab\xe2\x82"}) {
        EXPECT_FALSE(isValidUtf8(bad)) << bad;
    }
    // Three Hangul syllables of three bytes each and two letters: 11 bytes, but 5 code points.
    EXPECT_EQ(codePointCount("김철수ab"), 5u);
    EXPECT_TRUE(hasControlChars(std::string("a\0b", 3)));
    EXPECT_TRUE(hasControlChars("a\nb"));
    EXPECT_TRUE(hasControlChars("a\x7f"));
    // U+0085 is a control character although it takes two bytes, so a check of single bytes below
    // 0x20 would miss it. The no-break space U+00A0 shares its lead byte and must pass.
    EXPECT_TRUE(hasControlChars("a\xc2\x85"));
    EXPECT_FALSE(hasControlChars("a b\xc2\xa0"));
}

TEST(TextChecks, NumbersAndIds) {
    EXPECT_EQ(parseInt32("-42"), -42);
    EXPECT_EQ(parseInt32("2147483647"), 2147483647);
    // The whole text must be the number: no plus sign, spaces, exponent or hex. 2147483648 is one
    // past the largest 32-bit value and is refused, not wrapped.
    for (const char* bad : {"", "+1", " 1", "1 ", "2147483648", "1e3", "0x10", "12a"}) {
        EXPECT_FALSE(parseInt32(bad)) << bad;
    }
    EXPECT_TRUE(isWellFormedUserId("r1712345678abc-DEF_1.2"));
    EXPECT_TRUE(isWellFormedUserId(std::string(64, 'a')));
    // Dots, dashes and underscores are fine inside an id but do not make one by themselves. The
    // length limit is inclusive: 64 passes, 65 does not.
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "-._", std::string(65, 'a'), "a/b", "a b", "a%2F", "é"}) {
        EXPECT_FALSE(isWellFormedUserId(bad)) << bad;
    }
}

TEST(UnicodeText, EmailLikeTheGame) {
    for (const char* good : {"a@b.co", "first.last-x@mail-host.com", "a_b@c.co.uk", "jürgen@exämple.de",
                             "김@예.한국", "x@y.ab.cd.ef"}) {
        EXPECT_TRUE(isValidEmail(good)) << good;
    }
    // The domain parts after the first dot decide many of these: two or three characters pass,
    // while "c" and "info" fail even when a valid part follows.
    for (const char* bad : {"", "a@b", "a@b.c", "a@b.info", "a@b.info.de", "a@b.c.de", "@b.com", "a@.com",
                            "a b@c.com", "a@b.com\n", "a@b@c.com", "a+tag@b.com", "a@b.com'--"}) {
        EXPECT_FALSE(isValidEmail(bad)) << bad;
    }
    EXPECT_FALSE(isValidEmail(std::string(300, 'a') + "@b.com"));
}

TEST(UnicodeText, NameKeyIgnoresCaseInEveryScript) {
    EXPECT_EQ(userNameKey("Alice"), userNameKey("aLICE"));
    // One letter folds to two here (ß to ss), so lowercasing character by character would not make
    // these keys equal.
    EXPECT_EQ(userNameKey("STRASSE"), userNameKey("straße"));
    EXPECT_EQ(userNameKey("ΣΊΣΥΦΟΣ"), userNameKey("σίσυφος"));
    EXPECT_EQ(userNameKey("e\xcc\x81lan"), userNameKey("\xc3\xa9lan"));  // composed or not
    EXPECT_NE(userNameKey("alice"), userNameKey("alice2"));
    EXPECT_EQ(userNameKey("\uFF4Cook"), userNameKey("look"));     // fullwidth
    EXPECT_EQ(userNameKey("\u2160\u2161"), userNameKey("iii"));   // Roman numerals
    EXPECT_EQ(userNameKey("ad\u00ADmin"), userNameKey("admin"));  // default-ignorables fall out
    // The legacy key leaves the fullwidth letter alone where the current key turns it into a plain
    // l. For ordinary ASCII names both give the same key.
    EXPECT_EQ(legacyUserNameKey("\uFF4Cook"), "\uFF4Cook");
    EXPECT_EQ(legacyUserNameKey("ALICE"), userNameKey("alice"));
}

TEST(Week, MondayToSundayUtcWithIsoNames) {
    // 2024-01-01 was a Monday: 1704067200.
    const int64_t monday = 1704067200;
    const int64_t w = weekIndexAt(monday);
    EXPECT_EQ(weekIndexAt(monday - 1), w - 1);          // Sunday 23:59:59 is last week
    EXPECT_EQ(weekIndexAt(monday + 7 * 86400 - 1), w);  // Sunday 23:59:59 of this week
    EXPECT_EQ(weekIndexAt(monday + 7 * 86400), w + 1);
    EXPECT_EQ(weekStartSeconds(w), monday);
    EXPECT_EQ(weekIdText(w), "2024-W01");
    // An ISO week belongs to the year of its Thursday. This one's is 2025-01-02, hence 2025-W01;
    // the week below has its Thursday on 2020-12-31, hence 2020-W53 for a day in January 2021.
    EXPECT_EQ(weekIdText(weekIndexAt(1735516800)), "2025-W01");  // Monday 2024-12-30
    EXPECT_EQ(weekIdText(weekIndexAt(1609459200)), "2020-W53");  // Friday 2021-01-01
    // Flooring the seconds by 604800 would start weeks on Thursday and part these two moments; the
    // index has to be shifted to Monday and work for negative times.
    EXPECT_EQ(weekIndexAt(0), weekIndexAt(-3 * 86400));          // Thursday 1970-01-01 and its Monday
}

TEST(RewardTable, BandsByRank) {
    auto t = RewardTable::parse(RewardTable::kDefault);
    ASSERT_TRUE(t);
    // Both edges of the bands are tried, such as 10 and 11. Rank 0 stands for unranked and pays
    // nothing, as does 51, past the last band.
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {1, 100}, {2, 50},  {3, 50},  {4, 30}, {10, 30},
                                                    {11, 20}, {20, 20}, {21, 10}, {50, 10}, {51, 0}};
    for (auto [rank, rubies] : cases) EXPECT_EQ(t->rubiesFor(rank), rubies) << rank;
    EXPECT_EQ(t->lastRewardedRank(), 50);
    // Ranks must start at 1 and rise strictly, the rubies must be above zero, and a trailing comma
    // is refused.
    for (const char* bad : {"", "1:100,1:50", "3:50,1:100", "1:0", "x:1", "1:100,", "0:5"}) {
        EXPECT_FALSE(RewardTable::parse(bad)) << bad;
    }
}

TEST(RankCache, RankOfALivePlayerAgainstAnOlderList) {
    RankCache::Snapshot snap;
    // uid 1: 90 cups, uid 2: 80, uid 3: 70, uid 4: 70 reached later.
    snap.ranked = {{1, 90, 10}, {2, 80, 10}, {3, 70, 10}, {4, 70, 20}};
    // Pairs a uid with its position in the ranked list, which is how a player's old entry can be
    // found.
    for (std::size_t i = 0; i < snap.ranked.size(); ++i) snap.byUid.emplace_back(snap.ranked[i].uid, i);
    EXPECT_EQ(RankCache::rankOf(snap, {1, 90, 10}, 50), 1);
    EXPECT_EQ(RankCache::rankOf(snap, {4, 70, 20}, 50), 4);
    EXPECT_EQ(RankCache::rankOf(snap, {9, 85, 30}, 50), 2);  // not in the list yet
    // uid 1 fell to 75 since: its old entry ahead must not count as another player.
    EXPECT_EQ(RankCache::rankOf(snap, {1, 75, 40}, 50), 2);
    // uid 4 rose to 95: first.
    EXPECT_EQ(RankCache::rankOf(snap, {4, 95, 40}, 50), 1);
    EXPECT_EQ(RankCache::rankOf(snap, {5, 49, 40}, 50), 0);
    EXPECT_EQ(RankCache::minTopCups(snap, 3, 50), 70);
    // The list has four entries, so there is no 20th place, and the threshold of 50 is what a
    // player needs.
    EXPECT_EQ(RankCache::minTopCups(snap, 20, 50), 50);
}

}  // namespace
}  // namespace tw::server
