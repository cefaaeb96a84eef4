#include "board/PicBoard.h"

namespace tw {

namespace {

// Long enough to follow a tile across the board, short enough not to hold up the next tap.
constexpr float kShuffleSeconds = 0.3f;

}  // namespace

void PicBoard::_showShuffle(const std::vector<Slide>& moves, bool popStill) {
    // The grid and every picture already show the new order; each moved picture is drawn from
    // the cell its kind left.
    std::vector<bool> moved(_pics.size(), false);
    for (const Slide& m : moves) {
        const int tx = static_cast<int>(m.to.x), ty = static_cast<int>(m.to.y);
        if (!_picInfos.inside(tx, ty)) continue;
        moved[static_cast<size_t>(tx * _cols + ty)] = true;
        PicItem* p = picAt(tx, ty);
        if (!p || !p->look()) continue;
        const WorldPoint from = _convertXYtoPos(static_cast<int>(m.from.x), static_cast<int>(m.from.y));
        const WorldPoint to = _convertXYtoPos(tx, ty);
        p->look()->slideFrom(WorldPoint{from.x - to.x, from.y - to.y}, kShuffleSeconds);
    }
    if (!popStill) return;
    // Tiles the shuffle left in place still show that the board changed.
    for (int x = 0; x < _rows; ++x)
        for (int y = 0; y < _cols; ++y)
            if (_picInfos(x, y) != 0 && !moved[static_cast<size_t>(x * _cols + y)])
                if (PicItem* p = picAt(x, y); p && p->look()) p->look()->playAnimation("PicShuffle");
}

}  // namespace tw
