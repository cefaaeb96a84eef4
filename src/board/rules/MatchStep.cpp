#include "board/rules/MatchStep.h"

#include "board/rules/BoardDeal.h"

namespace tw {

namespace {

GridPoint pt(int x, int y) { return GridPoint{static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

MatchResult matchStep(BoardGrid& grid, GameMode mode, int shiftRule, int x1, int y1, int x2, int y2,
                      Pcg32& random) {
    MatchResult r;
    if (!grid.inside(x1, y1) || !grid.inside(x2, y2) || (x1 == x2 && y1 == y2)) return r;
    if (!checkPicMatch(grid, x1, y1, x2, y2, &r.path)) return r;
    r.matched = true;
    r.first = pt(x1, y1);
    r.second = pt(x2, y2);
    grid(x1, y1) = 0;
    grid(x2, y2) = 0;

    if (mode != GameMode::challenge) {
        if (shiftRule == kReshuffleRule) {
            if (hasInnerTiles(grid)) {
                r.mixed = true;
                r.move = reshuffleUntilMove(grid, random);
            }
        } else {
            shiftAfterMatch(grid, shiftRule, x1, y1, x2, y2, &r.slides);
        }
    }

    if (!hasInnerTiles(grid)) {
        r.boardEmpty = true;
        r.move.reset();
        return r;
    }
    if (!r.move) r.move = findJoinablePair(grid);
    if (!r.move) {
        r.reshuffled = true;
        r.move = reshuffleUntilMove(grid, random);
    }
    return r;
}

}  // namespace tw
