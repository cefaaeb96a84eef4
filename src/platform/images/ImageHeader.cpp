/*
 * Recognises a picture format by its leading bytes and reads the size from the header. PNG, GIF
 * and BMP keep it at fixed offsets, while JPEG needs a walk over its segments. Each read follows a
 * length check, because the byte helpers do none of their own.
 */
#include "platform/images/ImageHeader.h"

#include <cstdint>
#include <cstdlib>

namespace tw {
namespace {

uint32_t be16(std::string_view b, size_t i) { return (uint8_t(b[i]) << 8) | uint8_t(b[i + 1]); }
uint32_t be32(std::string_view b, size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }
uint32_t le16(std::string_view b, size_t i) { return uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8); }
// Signed, because a BMP height may be negative.
int32_t le32(std::string_view b, size_t i) { return int32_t(le16(b, i) | (le16(b, i + 2) << 16)); }

std::optional<ImageHeader> jpeg(std::string_view b) {
    // Starts behind the two-byte start marker that the caller has matched.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (uint8_t(b[i]) != 0xFF) return std::nullopt;
        uint8_t marker = uint8_t(b[i + 1]);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        uint32_t len = be16(b, i + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (len < 2) return std::nullopt;
        // Start of frame: every SOFn except DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // From the marker's first byte, height is at 5 and 6 and width at 7 and 8, so nine
            // bytes are needed.
            if (i + 9 > b.size()) return std::nullopt;
            return ImageHeader{"jpeg", int(be16(b, i + 7)), int(be16(b, i + 5))};
        }
        // Two marker bytes plus the length: a segment of length 16 at offset 2 leads to offset 20.
        i += 2 + len;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(std::string_view b) {
    if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
        b.substr(12, 4) == "IHDR") {
        uint32_t w = be32(b, 16), h = be32(b, 20);
        // Larger values would not fit the int fields.
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
        return ImageHeader{"png", int(w), int(h)};
    }
    if (b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8) return jpeg(b);
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return ImageHeader{"gif", int(le16(b, 6)), int(le16(b, 8))};
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        int32_t w = le32(b, 18), h = le32(b, 22);
        // A negative height means rows stored top down, so -480 is reported as 480. INT32_MIN is
        // refused because its absolute value does not fit an int.
        if (w <= 0 || h == 0 || h == INT32_MIN) return std::nullopt;
        return ImageHeader{"bmp", int(w), int(std::abs(h))};
    }
    return std::nullopt;
}

}  // namespace tw
