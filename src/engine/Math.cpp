/*
 * Converts colours to and from hex text, refusing malformed input.
 */
#include "engine/Math.h"

#include <fmt/format.h>

namespace tw {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> parseColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the seven-character form comes out opaque.
    uint8_t v[4] = {0, 0, 0, 255};
    // Each pass turns two digits into channel i / 2: in "#FF8000", i = 2 reads "80" and stores 8 *
    // 16 + 0 = 128 as green.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]);
        int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = uint8_t(hi * 16 + lo);
    }
    return Color{v[0], v[1], v[2], v[3]};
}

std::string formatColor(Color c) { return fmt::format("#{:02X}{:02X}{:02X}{:02X}", c.r, c.g, c.b, c.a); }

}  // namespace tw
