/*
 * Checks how fonts are found and how mixed text is cut into runs that one font each can draw. The
 * results depend on the machine: the Noto fonts named in the first test must be installed, and the
 * splitting follows which characters they hold. Another font set can therefore change the expected
 * runs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/resources/Fonts.h"

namespace tw {
namespace {

TEST(ResourceFonts, TheFourFontsAreFoundThroughFontconfig) {
    struct Want {
        FontKind kind;
        const char* file;
        // A .ttc file holds several faces, so the path alone does not name a font; the single-face
        // .ttf files use 0.
        int face;
    };
    for (const auto& w :
         {Want{FontKind::Latin, "NotoSans-Regular.ttf", 0}, Want{FontKind::LatinBold, "NotoSans-Bold.ttf", 0},
          Want{FontKind::Korean, "NotoSansCJK-Regular.ttc", 1},
          Want{FontKind::Emoji, "NotoColorEmoji.ttf", 0}}) {
        auto f = findFont(w.kind);
        // Stops here when a font is missing, because the lines below dereference the result.
        ASSERT_TRUE(f) << w.file;
        EXPECT_EQ(std::filesystem::path(f->path).filename(), w.file);
        EXPECT_TRUE(std::filesystem::exists(f->path));
        EXPECT_EQ(f->faceIndex, w.face) << w.file;
    }
    EXPECT_TRUE(fontHasChar(FontKind::Latin, U'đ'));
    EXPECT_TRUE(fontHasChar(FontKind::Latin, U'ư'));
    // This gap in the Latin font is what makes the splitting necessary.
    EXPECT_FALSE(fontHasChar(FontKind::Latin, U'레'));
    EXPECT_TRUE(fontHasChar(FontKind::Korean, U'레'));
    EXPECT_TRUE(fontHasChar(FontKind::Emoji, U'\U0001F436'));
}

using Runs = std::vector<std::pair<FontKind, std::string>>;

// Turns the runs into plain pairs, which can be compared with the expected lists.
Runs split(std::string_view s, bool bold = false) {
    Runs out;
    for (auto& r : splitRuns(s, bold)) out.emplace_back(r.font, r.text);
    return out;
}

// Short names that keep the table of expected runs readable.
constexpr auto L = FontKind::Latin;
constexpr auto K = FontKind::Korean;
constexpr auto E = FontKind::Emoji;

// Spaces stay with the run before them, and leading ones join the run that follows: "레벨 5" gives
// "레벨 " and "5". Combining marks, skin tones, joined emoji, flags and keycaps must not be torn
// apart. A bare "1" goes to the Latin font, but as a keycap it goes to the emoji font.
TEST(ResourceFonts, MixedTextIsSplitIntoOneRunPerFont) {
    struct Case {
        const char* text;
        Runs runs;
    };
    const Case cases[] = {
        {"", {}},
        {"Cấp độ", {{L, "Cấp độ"}}},
        {"Ca\xCC\x82\xCC\x81p \xC4\x91o\xCC\x9B",
         {{L, "Ca\xCC\x82\xCC\x81p \xC4\x91o\xCC\x9B"}}},  // combining marks
        {"Người chơi ưu tiên", {{L, "Người chơi ưu tiên"}}},
        {"레벨 5", {{K, "레벨 "}, {L, "5"}}},
        {"Lv. 12 ㅋㅋ", {{L, "Lv. 12 "}, {K, "ㅋㅋ"}}},  // compatibility jamo
        {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB!",
         {{K, "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB!"}}},  // conjoining jamo
        {"  레벨", {{K, "  레벨"}}},
        {"Hi 🐶!", {{L, "Hi "}, {E, "🐶"}, {L, "!"}}},
        {"🐶 🐱", {{E, "🐶 🐱"}}},
        {"👍🏽 ok", {{E, "👍🏽 "}, {L, "ok"}}},                             // skin tone
        {"a👩‍👩‍👧b", {{L, "a"}, {E, "👩‍👩‍👧"}, {L, "b"}}},  // ZWJ sequence
        {"🇻🇳🇰🇷", {{E, "🇻🇳🇰🇷"}}},                                                    // flags
        {"1️⃣ 1", {{E, "1️⃣ "}, {L, "1"}}},                                 // keycap
        {"I ❤️ you", {{L, "I "}, {E, "❤️ "}, {L, "you"}}},                  // text-default + VS16
        {"© 2024", {{L, "© 2024"}}},
        {"★ 점수", {{K, "★ 점수"}}},  // only the CJK font has it
        {"漢字 and かな", {{K, "漢字 "}, {L, "and "}, {K, "かな"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text), c.runs) << c.text;
    // Bold changes only the Latin part; Korean text keeps its one font.
    EXPECT_EQ(split("Hi 레벨", true), (Runs{{FontKind::LatinBold, "Hi "}, {K, "레벨"}}));
}

// Feeds in broken UTF-8, a stray accent and a zero byte. The runs joined together must equal the
// input byte for byte, so nothing may be dropped or replaced. The zero byte needs the explicit
// length 3, or the string would end after "x".
TEST(ResourceFonts, RunsAlwaysRebuildTheInputAndAlternateFonts) {
    for (std::string s : {std::string("abc\xFF\xFE 레\xE2\x82"), std::string("\xF0\x9F"),
                          std::string("🐶\xCC\x81x"), std::string("x\0y", 3), std::string("‍️")}) {
        auto runs = splitRuns(s);
        std::string joined;
        for (size_t i = 0; i < runs.size(); ++i) {
            joined += runs[i].text;
            EXPECT_FALSE(runs[i].text.empty());
            // Two neighbours with the same font should have been one run; the first run has no
            // neighbour to compare with.
            if (i > 0) {
                EXPECT_NE(runs[i].font, runs[i - 1].font);
            }
        }
        EXPECT_EQ(joined, s);
    }
}

}  // namespace
}  // namespace tw
