#pragma once
#include <optional>
#include <vector>

#include "board/rules/ConnectionSearch.h"

namespace tw {

class PicBoard;

// Plays a started board as a bot would: the hint's pair, over and over, through the board's own
// match step (shifting, reshuffles and the host's calls included). Stops when the board is empty
// or after maxPairs pairs; returns the number of pairs played.
int playOut(PicBoard& board, int maxPairs);

}  // namespace tw
