#pragma once
#include "board/rules/GridPoint.h"

namespace tw {

// A position in world units (see assets/scenes/board.json for the units assumed).
struct WorldPoint {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const WorldPoint&, const WorldPoint&) = default;
};

}  // namespace tw
