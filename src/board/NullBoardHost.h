#pragma once
#include <string>

#include "board/BoardHost.h"
#include "board/rules/PicBoardChallenge.h"

namespace tw {

// The do-nothing host: no visuals, no sounds, no timers (delayed calls are dropped), no input.
// Level values are plain fields. For solvers, bots, benchmarks and tools.
class NullBoardHost : public BoardHost {
public:
    int gameMode = 0;
    int gameDifficulty = 1;
    int currentLevel = 1;
    int maxPic = 20;
    std::string collection = "animal2";
    // Challenge and battle play: shapes come from here; without it every inner cell is a tile.
    PicBoardChallenge* challenge = nullptr;

    GameMode getGameMode() const override { return gameModeFromInt(gameMode); }
    int getGameDifficulty() const override { return gameDifficulty; }
    int getCurrentLevel() const override { return currentLevel; }
    bool isPausing() override { return false; }
    int getMaxPic() override { return maxPic; }
    BoardGrid generateChallengePicInfos(int rows, int cols) override;
    void scoreUp() override {}
    void outOfTime(bool, bool) override {}
    void processEndBattle() override {}
    void addMoveExp() override {}
    std::string getCurrentCollection() override { return collection; }
    void playTouch() override {}
    void playClickOut() override {}
    void playCatchedGold() override {}
    void playCollectDiamond() override {}
    void showHiddenEffect(WorldPoint) override {}
    std::unique_ptr<PicItemLook> createPicItemLook(WorldPoint, float) override { return nullptr; }
    std::unique_ptr<LineLook> createLineLook(float) override { return nullptr; }
    void after(float, std::function<void()>) override {}
    std::optional<WorldPoint> takeTap() override { return std::nullopt; }
    PicItemLook* hitTestPicItem(WorldPoint) override { return nullptr; }
};

}  // namespace tw
