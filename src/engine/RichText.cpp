/*
 * Turns colour markup into spans in one left-to-right scan, with a stack of colours whose top
 * applies to the text being collected. Stripping runs the same parser and joins the span texts;
 * escaping doubles each '<', which the parser reads back as one.
 */
#include "engine/RichText.h"

namespace tw {

namespace {
constexpr std::string_view kOpen = "<color=";
constexpr std::string_view kClose = "</color>";
}  // namespace

std::vector<TextSpan> parseRichText(std::string_view text, Color base) {
    std::vector<TextSpan> spans;
    std::vector<Color> stack{base};
    std::string current;
    // Must run before the stack changes, because the finished run takes its colour from the top. A
    // run in the same colour as the last span is joined to it.
    auto flush = [&] {
        if (current.empty()) return;
        if (!spans.empty() && spans.back().color == stack.back())
            spans.back().text += current;
        else
            spans.push_back({current, stack.back()});
        current.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            // Tested before the tags, so "<<color=" gives the literal text "<color=".
            if (i + 1 < text.size() && text[i + 1] == '<') {
                current += '<';
                i += 2;
                continue;
            }
            if (text.substr(i, kOpen.size()) == kOpen) {
                size_t end = text.find('>', i);
                if (end != std::string_view::npos) {
                    auto c = parseColor(text.substr(i + kOpen.size(), end - i - kOpen.size()));
                    if (c) {
                        flush();
                        stack.push_back(*c);
                        i = end + 1;
                        continue;
                    }
                }
            } else if (text.substr(i, kClose.size()) == kClose && stack.size() > 1) {
                // Reached only above the base colour; a stray closing tag stays as text.
                flush();
                stack.pop_back();
                i += kClose.size();
                continue;
            }
        }
        current += text[i++];
    }
    flush();
    return spans;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    for (auto& s : parseRichText(text, Color::white())) out += s.text;
    return out;
}

std::string escapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += '<';
        out += c;
    }
    return out;
}

}  // namespace tw
