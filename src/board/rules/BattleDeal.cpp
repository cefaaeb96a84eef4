/*
 * Works out a battle board's spec by giving PicBoardChallenge a small LevelInfo with fixed mode
 * and difficulty, then reading back the shape, kinds and time.
 */
#include "board/rules/BattleDeal.h"

#include <algorithm>

#include "board/rules/LevelInfo.h"
#include "board/rules/TileShifting.h"

namespace tw {

namespace {

// Only the board number varies, so player settings cannot reach the deal through this object.
struct BattleLevel : LevelInfo {
    int board = 1;
    GameMode getGameMode() const override { return GameMode::battle; }
    int getGameDifficulty() const override { return kBattleDealDifficulty; }
    int getCurrentLevel() const override { return board; }
};

}  // namespace

BattleDealSpec battleDealSpec(const ChallengeTables& tables, int board, int rows, int cols) {
    BattleLevel level;
    level.board = board;
    PicBoardChallenge challenge(tables, level);
    BattleDealSpec out;
    out.rows = rows;
    out.cols = cols;
    out.shape = challenge.generatePicInfos(rows, cols);
    // A count of 0 or less becomes 1.
    out.kinds = std::max(1, challenge.getMaxPic());
    out.shiftRule = shiftRuleForLevel(board);
    out.seconds = challenge.getNumberOfSeconds();
    return out;
}

}  // namespace tw
