#pragma once
#include <vector>

#include "engine/Controller.h"
#include "engine/Engine.h"

namespace tw {

// A tiny game for the driver tests: three tiles (kinds 1, 2, 1), selection, a line shown for
// 0.5 s after a match, a pause panel, a one-second counter in game time.
class DriveProbe : public Controller {
public:
    static DriveProbe* live;
    void awake() override;
    void update(float dt) override;
    void onDestroy() override;
    static Vec2 cellPos(int row, int col) { return {-200.0f + 200.0f * col, 100.0f - 120.0f * row}; }

    std::vector<Node*> tiles;
    std::vector<int> kinds;
    int selected = -1, ticks = 0, removed = 0;
};

}  // namespace tw
