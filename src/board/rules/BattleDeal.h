#pragma once
#include <cstdint>

#include "board/rules/BoardGrid.h"
#include "board/rules/PicBoardChallenge.h"

namespace tw {

// A battle board is dealt from the seed of its record, so both players of a battle meet the same
// deal and the server can play the record's moves again. Everything that shapes the deal is
// fixed here, not by the player's settings: the picture kinds are those of this difficulty.
inline constexpr int kBattleDealDifficulty = 1;  // normal

// Seeds fit in 53 bits, so that every JSON reader takes them as exact numbers.
inline constexpr uint64_t kDealSeedMask = (uint64_t{1} << 53) - 1;

struct BattleDealSpec {
    int rows = 0;
    int cols = 0;
    BoardGrid shape;     // the board's shape on that grid
    int kinds = 1;       // picture kinds dealt
    int shiftRule = 1;   // the board's shifting rule (battle play moves no tile)
    int seconds = 0;     // the time line at the deal's difficulty
};

// Board 1 ... 22 on a rows x cols layout.
BattleDealSpec battleDealSpec(const ChallengeTables& tables, int board, int rows, int cols);

}  // namespace tw
