#pragma once
#include <utility>
#include <vector>

#include "engine/Controller.h"
#include "engine/Math.h"

namespace tw {

// Draws a tile's parts away from its cell and eases them back: the picture of a tile that
// slid in from another cell. The object itself stays on its cell, so the grid, the hit test
// and the driver's taps see the board as the rules left it.
class TileSlide : public Controller {
public:
    void begin(Vec2 offset, float seconds);
    void update(float dt) override;
    // A hidden tile stops where its cell is: it may show again for another kind.
    void onDisable() override;
    bool moving() const { return _moving; }

private:
    void _place(Vec2 offset);

    std::vector<std::pair<Node*, Vec2>> _parts;  // the tile's children and their own places
    Vec2 _from{0, 0};
    float _duration = 0, _elapsed = 0;
    bool _moving = false;
};

}  // namespace tw
