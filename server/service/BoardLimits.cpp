#include "service/BoardLimits.h"

#include <algorithm>

#include "board/rules/BoardDeal.h"
#include "board/rules/BoardSceneData.h"
#include "data/BoardDataFile.h"
#include "board/rules/PicBoardChallenge.h"

namespace tw::server {

namespace {

// A battle board at the easiest difficulty: the longest time line.
struct EasiestBattle : LevelInfo {
    int board = 1;
    GameMode getGameMode() const override { return GameMode::battle; }
    int getGameDifficulty() const override { return 0; }
    int getCurrentLevel() const override { return board; }
};

}  // namespace

std::optional<BoardLimits> BoardLimits::load(std::string& error) {
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    if (!scene) return std::nullopt;
    BoardLimits out;
    for (int board = 1; board <= kBoards; ++board) {
        BoardLimit& limit = out._limits[static_cast<std::size_t>(board)];
        EasiestBattle level;
        level.board = board;
        PicBoardChallenge challenge(scene->challenge, level);
        // Every layout the game may pick, the largest deal counting.
        for (const BoardTemplate& layout : scene->layouts) {
            const BoardGrid shape = challenge.generatePicInfos(layout._rows, layout._cols);
            const auto cells = shapeDealCells(shape, layout._rows, layout._cols);
            limit.maxPairs = std::max(limit.maxPairs, static_cast<int>(cells.size()) / 2);
        }
        limit.timeLineSeconds = challenge.getNumberOfSeconds();
        // The layouts share one grid; the first one's is the battle's.
        const BoardTemplate& first = scene->layouts[0];
        limit.deal = battleDealSpec(scene->challenge, board, first._rows, first._cols);
    }
    return out;
}

const BoardLimit* BoardLimits::of(int board) const {
    if (board < 1 || board > kBoards) return nullptr;
    return &_limits[static_cast<std::size_t>(board)];
}

}  // namespace tw::server
