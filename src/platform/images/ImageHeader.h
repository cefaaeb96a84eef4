#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// What an image file says about itself before any pixel is decoded.
struct ImageHeader {
    std::string format;  // "png", "jpeg", "gif", "bmp"
    int width = 0, height = 0;
};

// Reads the format and size from the first bytes of a PNG, JPEG, GIF or BMP file; nullopt for
// anything else or a header that is cut short. Lets a decoder refuse a huge picture before it
// allocates memory for it.
std::optional<ImageHeader> readImageHeader(std::string_view bytes);

}  // namespace tw
