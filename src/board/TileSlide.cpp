#include "board/TileSlide.h"

#include <algorithm>

#include "engine/Node.h"

namespace tw {

void TileSlide::begin(Vec2 offset, float seconds) {
    // A slide that starts while one runs keeps the places the parts had at rest.
    if (!_moving) {
        _parts.clear();
        for (Node* part : node().children()) _parts.emplace_back(part, part->position());
    }
    _from = offset;
    _duration = std::max(seconds, 0.0f);
    _elapsed = 0;
    _moving = _duration > 0 && node().isVisible();
    _place(_moving ? offset : Vec2{0, 0});
}

void TileSlide::onDisable() {
    if (!_moving) return;
    _moving = false;
    _place(Vec2{0, 0});
}

void TileSlide::update(float dt) {
    if (!_moving) return;
    _elapsed += dt;
    const float t = std::min(1.0f, _elapsed / _duration);
    // Eased in and out, so the eye sees the tiles leave their cells and settle on the new ones.
    const float left = 1 - t * t * (3 - 2 * t);
    _place(_from * left);
    if (t >= 1) _moving = false;
}

void TileSlide::_place(Vec2 offset) {
    // Children are in the tile's own units: undo its scale so the offset is in board units.
    const Vec2 s = node().scale();
    const Vec2 local{s.x != 0 ? offset.x / s.x : offset.x, s.y != 0 ? offset.y / s.y : offset.y};
    for (auto& [part, home] : _parts) part->setPosition(home + local);
}

}  // namespace tw
