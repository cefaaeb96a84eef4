/*
 * Checks how text with colour tags is split into coloured spans, how it is stripped or escaped,
 * and how colour strings are read and written. A closing tag returns to the colour that was in
 * force outside its opening tag, and anything that is not a valid tag stays visible as text.
 * Escaped text must come back unchanged from parsing as well as from stripping.
 */
#include <gtest/gtest.h>

#include "engine/Math.h"
#include "engine/RichText.h"

namespace tw {

// A doubled "<" stands for one literal "<", read from the left: in "<<<color=#FF0000FF>" the first
// two give the character and the third opens a real tag.
TEST(RichText, SpansFollowNestedColourTagsAndKeepMalformedTagsAsText) {
    const Color base{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 128};
    struct Case {
        const char* text;
        std::vector<TextSpan> spans;
    } cases[] = {
        {"plain", {{"plain", base}}},
        {"a <color=#FF0000FF>b</color> c", {{"a ", base}, {"b", red}, {" c", base}}},
        {"<color=#FF0000>x<color=#00FF0080>y</color>z</color>", {{"x", red}, {"y", green}, {"z", red}}},
        {"<color=red>x</color>", {{"<color=red>x</color>", base}}},
        {"unclosed <color=#FF0000FF>tail", {{"unclosed ", base}, {"tail", red}}},
        {"stray </color> end", {{"stray </color> end", base}}},
        {"", {}},
        {"a<<color=#FF0000FF>b", {{"a<color=#FF0000FF>b", base}}},
        {"<<<color=#FF0000FF>b</color>", {{"<", base}, {"b", red}}},
    };
    for (auto& c : cases) {
        auto spans = parseRichText(c.text, base);
        ASSERT_EQ(spans.size(), c.spans.size()) << c.text;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.text;
            EXPECT_EQ(spans[i].color, c.spans[i].color) << c.text;
        }
    }
    EXPECT_EQ(stripRichText("Lv <color=#FFCC00FF>4</color>"), "Lv 4");
}

TEST(RichText, EscapedTextDrawsAsGivenBesideRealMarkup) {
    const Color base{0, 0, 0, 255}, green{0x4B, 0xFF, 0x04, 0xFF};
    for (const char* name : {"<color=#FF0000FF>Eve</color>", "x<", "<<", "</color>", "a<b>c", "plain"}) {
        const std::string text = escapeRichText(name) + " <color=#4BFF04FF>(You)</color>";
        auto spans = parseRichText(text, base);
        // The name and the space after it share the base colour and form one span; the green
        // suffix is the second.
        ASSERT_EQ(spans.size(), 2u) << name;
        EXPECT_EQ(spans[0].text, std::string(name) + " ") << name;
        EXPECT_EQ(spans[0].color, base) << name;
        EXPECT_EQ(spans[1].text, "(You)") << name;
        EXPECT_EQ(spans[1].color, green) << name;
        EXPECT_EQ(stripRichText(escapeRichText(name)), name);
    }
}

TEST(Colors, ParseAndFormat) {
    EXPECT_EQ(parseColor("#102030"), (Color{16, 32, 48, 255}));
    EXPECT_EQ(parseColor("#10203040"), (Color{16, 32, 48, 64}));
    EXPECT_FALSE(parseColor("102030"));
    EXPECT_FALSE(parseColor("#1020"));
    EXPECT_FALSE(parseColor("#GG2030"));
    EXPECT_EQ(formatColor({255, 0, 171, 1}), "#FF00AB01");
}

}  // namespace tw
