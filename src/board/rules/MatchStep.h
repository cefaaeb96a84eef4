#pragma once
#include <optional>
#include <vector>

#include "board/rules/BoardGrid.h"
#include "board/rules/ConnectionSearch.h"
#include "board/rules/GameMode.h"
#include "board/rules/GridPoint.h"
#include "board/rules/Pcg32.h"
#include "board/rules/TileShifting.h"

namespace tw {

// What one pair removal did to the grid, in the order it happened; the view replays it.
struct MatchResult {
    bool matched = false;              // false: the cells cannot be joined; nothing changed
    GridPoint first, second;           // the removed cells, first the one chosen first
    std::vector<GridPoint> path;       // ends and corners of the connection line
    std::vector<Slide> slides;         // the shifting rule's moves
    bool mixed = false;                // the reshuffling rule shuffled the rest after the pair
    bool reshuffled = false;           // no move was left, so the board was reshuffled
    bool boardEmpty = false;           // no tile is left
    std::optional<JoinablePair> move;  // the any-move pair of the new board (the hint's pair)
};

// Removes the pair (x1, y1) chosen first and (x2, y2) when they can be joined, then applies the
// level's shifting rule (never in challenge play), then reshuffles when tiles but no move remain.
// Writes into out, reusing its buffers (a board keeps one across a level); returns out.matched.
bool matchStep(BoardGrid& grid, GameMode mode, int shiftRule, int x1, int y1, int x2, int y2, Pcg32& random,
               MatchResult& out);
// The same into a fresh result.
MatchResult matchStep(BoardGrid& grid, GameMode mode, int shiftRule, int x1, int y1, int x2, int y2,
                      Pcg32& random);

}  // namespace tw
