#pragma once

#include <cstdint>
#include <vector>

namespace tw {

// Straight (non-premultiplied) RGBA8, row-major, width * height * 4 bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

}  // namespace tw
