/*
 * Checks how game mode and difficulty together choose the store key of the current level, and how
 * loading a level reaches the scene loader. Config keeps mode, difficulty and key prefix in static
 * state, which the fixture resets before and after each test. The store is a real one, so the
 * tests look at the written keys as well as at what Config returns. Loads end in the fixture's
 * FakeSceneLoader, which lists the scene names.
 */
#include "engine/Engine.h"
#include "state/ConfigFixture.h"

namespace tw {
namespace {

using test::ConfigTest;

// The prefix is made of mode and difficulty, so the defaults 0 and 1 give "mode_0_1_". A level
// with no stored value reads as 1, and increasing it by 1 stores 2.
TEST_F(ConfigTest, FreshInstallPlaysClassicNormalLevelOne) {
    Config::initGameMode();
    EXPECT_EQ(Config::gameMode, 0);
    EXPECT_EQ(Config::gameDifficulty, 1);
    EXPECT_EQ(Config::gameModePrefix, "mode_0_1_");
    EXPECT_TRUE(Config::isClassicMode());
    EXPECT_EQ(Config::getCurrentLevel(), 1);
    Config::increaseCurrentLevel(1);
    EXPECT_EQ(store->getInt("mode_0_1_current_level"), 2);
}

TEST_F(ConfigTest, EachModeAndDifficultyKeepsItsOwnLevel) {
    Config::setCurrentLevel(7);  // classic, normal
    Config::setGameDifficulty(3);
    EXPECT_EQ(Config::gameModePrefix, "mode_0_3_");
    EXPECT_EQ(Config::getCurrentLevel(), 1);
    Config::setCurrentLevel(4);
    // Another pair's level can be read without switching to it: 7 is still there while difficulty
    // 3 is active. A pair that was never played gives 1.
    EXPECT_EQ(Config::getLevelByGameMode(0, 1), 7);
    EXPECT_EQ(Config::getLevelByGameMode(0, 3), 4);
    EXPECT_EQ(Config::getLevelByGameMode(2, 4), 1);

    Config::setGameMode(1);
    Config::setGameDifficulty(0);
    Config::increaseCurrentLevel(1);  // winning level 1 of comfortable, easy
    EXPECT_EQ(store->getInt("mode_1_0_current_level"), 2);
    EXPECT_TRUE(Config::isComfortableMode());
}

TEST_F(ConfigTest, ModeAndDifficultyAreStoredAndReadBackAtTheNextLaunch) {
    Config::setGameMode(2);
    Config::setGameDifficulty(4);
    Config::setCurrentLevel(13);
    reopenStore();
    // Reopening the store leaves Config's static fields as they were, so this reset is needed to
    // start from the defaults as a new process does.
    Config::resetInMemoryState();
    EXPECT_EQ(Config::gameModePrefix, "mode_0_1_");  // until initGameMode runs
    Config::initGameMode();
    EXPECT_TRUE(Config::isChallengeMode());
    EXPECT_EQ(Config::gameDifficulty, 4);
    EXPECT_EQ(Config::getCurrentLevel(), 13);
}

TEST_F(ConfigTest, BattleModeIsStoredToo) {
    Config::setGameDifficulty(2);
    Config::setBattleMode();
    EXPECT_TRUE(Config::isBattleMode());
    EXPECT_EQ(store->getInt("game_mode"), 3);
    // The battle has a prefix of its own, here "mode_3_2_", so storing the opponent's board does
    // not touch the player's level in the other modes.
    Config::setCurrentLevel(17);  // the opponent's board
    EXPECT_EQ(store->getInt("mode_3_2_current_level"), 17);
    Config::loadCurrentLevel();
    EXPECT_EQ(scenes.loads, std::vector<std::string>{"Main"});
}

TEST_F(ConfigTest, ReloadAfterAWinLoadsMainForTheNextLevel) {
    Config::setCurrentLevel(5);
    // The level becomes 6 before the reload. The loader gets only the name "Main", so the new
    // level has to be in Config by then.
    Config::increaseCurrentLevel(1);
    Config::reloadLevel();
    Config::loadLevel(99);  // the number is not passed on
    EXPECT_EQ(scenes.loads, (std::vector<std::string>{"Main", "Main"}));
    EXPECT_EQ(Config::getCurrentLevel(), 6);
    Config::loadScene("Battle");
    EXPECT_EQ(scenes.currentSceneName(), "Battle");
}

TEST_F(ConfigTest, LoadingALevelRunsGameTimeAgain) {
    struct NoPicture final : Renderer {
        void render(const DrawList&) override {}
        bool screenshot(const DrawList&, const std::string&, std::string&) override { return false; }
        bool hasPicture(const std::string&) override { return false; }
    } renderer;
    struct NoSound final : AudioOut {
        void play(uint64_t, const std::string&, float, bool) override {}
        void stop(uint64_t) override {}
        bool isPlaying(uint64_t) override { return false; }
        void stopAll() override {}
    } audio;
    // The engine is not handed to Config, so reloadLevel has to reach it through shared state. It
    // is declared after renderer and audio and is therefore destroyed before them.
    Engine engine(EngineConfig{}, renderer, audio);
    engine.setTimeScale(0);  // a level end froze the game
    Config::reloadLevel();
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_EQ(scenes.loads, std::vector<std::string>{"Main"});
}

// Mode, difficulty and level pass through unchanged, even into the key prefix, and only the table
// lookups clamp. Difficulty 9 uses the last entry, index 4 with bonus 17, and -2 uses the first,
// index 0 with bonus 8.
TEST_F(ConfigTest, StoredValuesOutOfRangeAreUsedAsTheyAre) {
    store->setInt("game_mode", 9);
    store->setInt("game_difficulty", 9);
    store->setInt("mode_9_9_current_level", -4);
    Config::initGameMode();
    EXPECT_EQ(Config::gameModePrefix, "mode_9_9_");
    EXPECT_FALSE(Config::isClassicMode() || Config::isComfortableMode() || Config::isChallengeMode() ||
                 Config::isBattleMode());
    EXPECT_EQ(Config::getCurrentLevel(), -4);
    Config::increaseCurrentLevel(1);
    EXPECT_EQ(Config::getCurrentLevel(), -3);

    // Tables indexed by difficulty never read outside their bounds.
    EXPECT_EQ(Config::difficultyIndex(), 4);
    EXPECT_EQ(Config::expMoveBonusAt(Config::gameDifficulty), 17);
    EXPECT_STREQ(Config::difficultyKey(Config::gameDifficulty), "super_hard");
    Config::setGameDifficulty(-2);
    EXPECT_EQ(Config::gameModePrefix, "mode_9_-2_");
    EXPECT_EQ(Config::expMoveBonusAt(Config::gameDifficulty), 8);
    EXPECT_STREQ(Config::difficultyKey(Config::gameDifficulty), "easy");
}

TEST_F(ConfigTest, DifficultyTablesInRange) {
    // The expected values are written out here instead of being taken from Config, so a changed
    // table entry shows up as a failure.
    const int bonus[] = {8, 10, 12, 14, 17};
    const char* names[] = {"easy", "normal", "hard", "very_hard", "super_hard"};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(Config::expMoveBonusAt(d), bonus[d]);
        EXPECT_EQ(Config::expMoveBonus[d], bonus[d]);
        EXPECT_STREQ(Config::difficultyKey(d), names[d]);
    }
    // A removed pair on hard credits that difficulty's bonus.
    Config::setGameDifficulty(2);
    // Experience starts at 0 on a fresh store, so the total equals the bonus at index 2, which is
    // 12.
    Config::addExp(Config::expMoveBonusAt(Config::gameDifficulty));
    EXPECT_EQ(Config::exp(), 12);
}

}  // namespace
}  // namespace tw
