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

class MainLevelPlay : public MainLevelFixture, public ::testing::WithParamInterface<LevelCase> {};

}  // namespace

// Plays every pair through taps on the cells until the board is empty: each pair counts once,
// the level-end path runs once (the stored level rises by one), the countdown stops.
TEST_P(MainLevelPlay, PlaysTheLevelToTheEmptyBoard) {
    const LevelCase c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Modes, MainLevelPlay,
                         ::testing::Values(LevelCase{"ClassicLevel1", 0, 0, 1},
                                           LevelCase{"ClassicShiftingLevel7", 0, 1, 7},
                                           LevelCase{"Comfortable", 1, 2, 3},
                                           LevelCase{"ChallengeShape5", 2, 1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace tw
