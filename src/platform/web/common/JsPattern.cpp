#include "platform/web/common/JsPattern.h"

#include <cctype>
#include <cstring>

namespace tw {
namespace {

// ICU's \w: alphabetic, marks, decimal digits, connectors and the two joiners.
constexpr const char* kWord = "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200C\\u200D";
constexpr const char* kDigit = "\\p{Nd}";

// Characters a `u`-mode pattern may escape outside a class; any other escaped punctuation
// is written bare (u mode refuses `\-` there).
bool isSyntaxChar(char c) { return c != 0 && std::strchr("^$\\.*+?()[]{}|/", c) != nullptr; }

}  // namespace

std::optional<std::string> toJsUnicodePattern(std::string_view p) {
    std::string out = "^(?:";
    bool inClass = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c != '\\') {
            if (c == '[' && !inClass) inClass = true;
            else if (c == ']' && inClass) inClass = false;
            out += c;
            continue;
        }
        if (++i >= p.size()) return std::nullopt;  // a lone backslash at the end
        char e = p[i];
        switch (e) {
            case 'w':
                out += inClass ? std::string(kWord) : std::string("[") + kWord + "]";
                break;
            case 'd':
                out += inClass ? std::string(kDigit) : std::string("[") + kDigit + "]";
                break;
            case 'W':
            case 'D':
                if (inClass) return std::nullopt;
                out += std::string("[^") + (e == 'W' ? kWord : kDigit) + "]";
                break;
            case 'b':
            case 'B':
                return std::nullopt;  // word boundaries would stay ASCII
            default:
                if (std::strchr("sSnrtfv0123456789pPuxck", e)) {
                    out += '\\';
                    out += e;
                } else if (inClass ? (isSyntaxChar(e) || e == '-') : isSyntaxChar(e)) {
                    out += '\\';
                    out += e;
                } else if (static_cast<unsigned char>(e) < 0x80 && !std::isalnum(static_cast<unsigned char>(e))) {
                    out += e;  // an escaped plain character is itself
                } else {
                    return std::nullopt;  // an escape this translation does not know
                }
        }
    }
    if (inClass) return std::nullopt;
    out += ")$";
    return out;
}

}  // namespace tw
