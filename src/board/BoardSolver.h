#pragma once
#include <optional>
#include <vector>

#include "board/BoardGrid.h"
#include "board/BoardTypes.h"

namespace tw {

class PicBoard;

// A joinable pair and the path the board would draw for it (first cell is the one tapped first).
struct JoinablePair {
    GridPoint first;
    GridPoint second;
    std::vector<GridPoint> path;
};

// The pair the board's any-move search finds first (also the hint's pair), or none.
std::optional<JoinablePair> findJoinablePair(const BoardGrid& grid);

// Plays a started board as a bot would: the hint's pair, over and over, through the board's own
// match step (shifting, reshuffles and the host's calls included). Stops when the board is empty
// or after maxPairs pairs; returns the number of pairs played.
int playOut(PicBoard& board, int maxPairs);

}  // namespace tw
