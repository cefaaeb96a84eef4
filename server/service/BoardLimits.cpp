#include "service/BoardLimits.h"

#include <algorithm>

#include "board/BoardSceneData.h"
#include "board/NullBoardHost.h"
#include "board/PicBoard.h"
#include "board/PicBoardChallenge.h"
#include "engine/Random.h"

namespace tw::server {

namespace {

constexpr int kLimitsBattleMode = 3;
constexpr int kLimitsEasiest = 0;

int dealtTiles(const BoardSceneData& scene, const BoardTemplate& layout, int board) {
    NullBoardHost host;
    host.gameMode = kLimitsBattleMode;
    host.gameDifficulty = kLimitsEasiest;
    host.currentLevel = board;
    PicBoardChallenge challenge(scene.challenge, host);
    host.challenge = &challenge;
    host.maxPic = challenge.getMaxPic();
    Random random(1);
    PicBoard picBoard(layout, host, random);
    picBoard.start();
    int tiles = 0;
    const BoardGrid& grid = picBoard._picInfos;
    for (int i = 0; i < grid.rows() * grid.cols(); ++i) tiles += grid.cell(i) != 0 ? 1 : 0;
    return tiles;
}

}  // namespace

std::optional<BoardLimits> BoardLimits::load(std::string& error) {
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    if (!scene) return std::nullopt;
    BoardLimits out;
    for (int board = 1; board <= kBoards; ++board) {
        BoardLimit& limit = out._limits[static_cast<std::size_t>(board)];
        // Every layout the game may pick, the largest deal counting.
        for (const BoardTemplate& layout : scene->layouts) {
            limit.maxPairs = std::max(limit.maxPairs, dealtTiles(*scene, layout, board) / 2);
        }
        NullBoardHost host;
        host.gameMode = kLimitsBattleMode;
        host.gameDifficulty = kLimitsEasiest;
        host.currentLevel = board;
        PicBoardChallenge challenge(scene->challenge, host);
        limit.timeLineSeconds = challenge.getNumberOfSeconds();
    }
    return out;
}

const BoardLimit* BoardLimits::of(int board) const {
    if (board < 1 || board > kBoards) return nullptr;
    return &_limits[static_cast<std::size_t>(board)];
}

}  // namespace tw::server
