#pragma once

namespace tw {

// A cell address or path point on the board: x = row (0 at the top), y = column (0 at the left).
// Floats because paths are stored as 2-D points; the values are always whole numbers.
struct GridPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

}  // namespace tw
