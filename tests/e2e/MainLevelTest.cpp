// Whole levels of the play scene through the driver: the real game loop, scene files, store
// and pointer path.
#include "MainLevelFixture.h"

namespace tw {

using nlohmann::json;

namespace {

struct LevelCase {
    const char* name;
    int mode, difficulty, level;
};

struct MainLevelPlay : MainLevelFixture {
    void play(const LevelCase& c);
};

}  // namespace

// Plays every pair through taps on the cells until the board is empty: each pair counts once,
// the level-end path runs once (the stored level rises by one), the countdown stops.
void MainLevelPlay::play(const LevelCase& c) {
    std::filesystem::remove_all(dataDir);  // a fresh player for each level
    startMain(c.mode, c.difficulty, c.level);
    const int tiles = tilesLeft();
    ASSERT_GT(tiles, 0);
    ASSERT_EQ(tiles % 2, 0);
    const std::string levelKey =
        "mode_" + std::to_string(c.mode) + "_" + std::to_string(c.difficulty) + "_current_level";
    int pairs = 0;
    while (tilesLeft() > 0) {
        ASSERT_TRUE(tapAvailablePair()) << "a move always exists while tiles remain";
        ++pairs;
        json s = state();
        ASSERT_EQ(s["level"]["scoreCount"], pairs);
        ASSERT_EQ(countOf(s["sounds"], "catchedGold"), 1) << "pair " << pairs;
        ASSERT_LE(pairs, tiles / 2);
    }
    EXPECT_EQ(pairs, tiles / 2);
    json lv = level();
    EXPECT_EQ(lv["scoreCount"], tiles / 2);
    EXPECT_TRUE(lv["isPausingGame"].get<bool>());
    EXPECT_TRUE(gm()._isWin);
    EXPECT_EQ(storeInt(levelKey), c.level + 1) << "the win raised the stored level once";
    EXPECT_EQ(storeInt("number_of_play"), 1) << "one finished level";
    EXPECT_FALSE(gm().isCounting());
    // Experience came per pair.
    EXPECT_EQ(storeInt("exp_total"), pairs * Config::expMoveBonusAt(c.difficulty));
}

TEST_F(MainLevelPlay, PlaysWholeLevelsToTheEmptyBoard) {
    for (const LevelCase& c :
         {LevelCase{"classic, level 1", 0, 0, 1}, LevelCase{"classic with shifting, level 7", 0, 1, 7},
          LevelCase{"comfortable", 1, 2, 3}, LevelCase{"challenge shape 5", 2, 1, 5}}) {
        SCOPED_TRACE(c.name);
        play(c);
        if (HasFatalFailure()) return;
    }
}

}  // namespace tw
