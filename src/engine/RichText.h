#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace tw {

// A piece of text in one colour.
struct TextSpan {
    std::string text;
    Color color;
};

// Splits text with <color=#RRGGBB[AA]>…</color> markup (nestable) into spans; text outside
// any tag takes `base`. A malformed tag is kept as literal text; "<<" is a literal "<".
std::vector<TextSpan> parseRichText(std::string_view text, Color base);
// The text without its markup.
std::string stripRichText(std::string_view text);
// Text from elsewhere (another player's name) made safe to join with markup: it draws exactly
// as given, and no tag inside it opens or closes a colour.
std::string escapeRichText(std::string_view text);

}  // namespace tw
