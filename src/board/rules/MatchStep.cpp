/*
 * Plays one pair removal on the grid in place: it joins the pair, clears both cells, applies the
 * shifting or reshuffling rule and looks for the next move, noting each stage in the result. The
 * next-move search has to come last, because shifting can open or block connections.
 */
#include "board/rules/MatchStep.h"

#include "board/rules/BoardDeal.h"

namespace tw {

namespace {

GridPoint pt(int x, int y) { return GridPoint{static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

bool matchStep(BoardGrid& grid, GameMode mode, int shiftRule, int x1, int y1, int x2, int y2, Pcg32& random,
               MatchResult& r) {
    // move is not reset here, so after a refused pair it keeps the value it had before the call.
    r.matched = r.mixed = r.reshuffled = r.boardEmpty = false;
    r.first = r.second = GridPoint{};
    r.path.clear();
    r.slides.clear();
    if (!grid.inside(x1, y1) || !grid.inside(x2, y2) || (x1 == x2 && y1 == y2)) return false;
    if (!checkPicMatch(grid, x1, y1, x2, y2, &r.path)) return false;
    r.matched = true;
    r.first = pt(x1, y1);
    r.second = pt(x2, y2);
    grid(x1, y1) = 0;
    grid(x2, y2) = 0;

    bool haveMove = false;
    if (mode != GameMode::challenge) {
        if (shiftRule == kReshuffleRule) {
            if (hasInnerTiles(grid)) {
                r.mixed = true;
                if (auto pair = reshuffleUntilMove(grid, random)) {
                    r.move = std::move(pair);
                    haveMove = true;
                }
            }
        } else {
            shiftAfterMatch(grid, shiftRule, x1, y1, x2, y2, &r.slides);
        }
    }

    if (!hasInnerTiles(grid)) {
        r.boardEmpty = true;
        r.move.reset();
        return true;
    }
    if (!haveMove) {
        // Straight into the kept result's buffers: this runs after every pair.
        if (!r.move) r.move.emplace();
        haveMove = findAvailableMatch(grid, &r.move->first, &r.move->second, &r.move->path);
    }
    if (!haveMove) {
        r.reshuffled = true;
        // The failed search leaves move engaged with default or old points, so it has to be
        // replaced here.
        r.move = reshuffleUntilMove(grid, random);
    }
    return true;
}

MatchResult matchStep(BoardGrid& grid, GameMode mode, int shiftRule, int x1, int y1, int x2, int y2,
                      Pcg32& random) {
    MatchResult r;
    matchStep(grid, mode, shiftRule, x1, y1, x2, y2, random, r);
    return r;
}

}  // namespace tw
