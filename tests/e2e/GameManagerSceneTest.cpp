// The level controller in the real play scene, headless.
#include "board/BoardListener.h"
#include "engine/Interfaces.h"
#include "board/BoardSceneDataCache.h"
#include "board/PicItemObject.h"
#include "board/rules/PicBoardChallenge.h"
#include "e2e/MainLevelFixture.h"
#include "engine/Interfaces.h"
#include "play/ConfigLevelInfo.h"
#include "play/LevelObserver.h"

namespace tw {
namespace {

using nlohmann::json;

// Stands in for the battle part: what the level controller tells its observers.
struct LevelProbe : LevelObserver {
    // Each callback is optional: the overrides below check theirs before calling it, so a test
    // sets just the ones it wants to count and the other reports are dropped.
    std::function<void(int, int)> onAddVal;
    std::function<void(int)> onSetMyDollar, onStartRecord;
    std::function<void()> onProcessEndBattle;
    void addVal(int s, int r) override {
        if (onAddVal) onAddVal(s, r);
    }
    void setMyDollar(int d) override {
        if (onSetMyDollar) onSetMyDollar(d);
    }
    void startRecord(int c) override {
        if (onStartRecord) onStartRecord(c);
    }
    void processEndBattle() override {
        if (onProcessEndBattle) onProcessEndBattle();
    }
};

struct GameManagerScene : MainLevelFixture {
    LevelProbe probe;
    // Optional, so a test chooses when the probe becomes the level's observer: emplace registers
    // it, reset withdraws it. A test that never emplaces runs without an observer.
    std::optional<Provided<LevelObserver>> provided;
    void TearDown() override {
        // Withdrawn before the base teardown. The probe's callbacks hold references to locals of
        // the test body, which are gone by now, so a late report from the closing scene must not
        // reach them.
        provided.reset();
        MainLevelFixture::TearDown();
    }
    BoardSceneData data() {
        auto d = loadBoardSceneData();
        EXPECT_TRUE(d.has_value());
        return *d;
    }
    // Advances one second of game time and returns the sounds of that second.
    json second() {
        // Sounds are collected until read, so a caller gets exactly one second's worth only if the
        // earlier ones were read before.
        advanceSeconds(1.0);
        return sounds();
    }
};

TEST_F(GameManagerScene, SetUpTakesTimeAndKindsByMode) {
    BoardSceneData d = data();
    // The list is indexed by difficulty number, so entry 1 belongs to the second argument of the
    // startMain calls below.
    const DifficultySettingData normal = d.difficulties[1];
    {
        SCOPED_TRACE("classic, level 19");
        startMain(0, 1, 19);
        // Classic play adjusts both the kinds and the seconds by level. The expectation goes
        // through the same function, so it follows the formula and not a fixed number.
        DifficultySetting want = GameManager::classicAdjusted({normal.maxPic, normal.numberOfSeconds}, 19);
        EXPECT_EQ(gm().timeLineMax, want.numberOfSeconds);
        EXPECT_EQ(gm()._maxPic, want.maxPic);
        EXPECT_EQ(gm().timeLineCurrent, gm().timeLineMax);
        EXPECT_TRUE(gm().isCounting());
        EXPECT_TRUE(node("timeLineObjectUI")->isVisible());
        EXPECT_EQ(board()._maxPic, gm()._maxPic) << "the board reads the level's kinds";
    }
    {
        SCOPED_TRACE("comfortable, level 19: the difficulty's values unchanged, no time line");
        startMain(1, 1, 19);
        EXPECT_EQ(gm().timeLineMax, normal.numberOfSeconds);
        EXPECT_EQ(gm()._maxPic, normal.maxPic);
        EXPECT_FALSE(gm().isCounting());
        EXPECT_FALSE(node("timeLineObjectUI")->isVisible());
    }
    {
        SCOPED_TRACE("challenge, level 5: the shape's values");
        // Difficulty 3 is chosen here, but the kinds and the seconds are expected from the
        // challenge shape, not from the difficulty list.
        startMain(2, 3, 5);
        ConfigLevelInfo info;
        PicBoardChallenge shapes(d.challenge, info);
        EXPECT_EQ(gm()._maxPic, shapes.getMaxPic());
        EXPECT_EQ(gm().timeLineMax, shapes.getNumberOfSeconds());
        EXPECT_TRUE(gm().isCounting());
    }
}

TEST_F(GameManagerScene, BoardLayoutFollowsTheScreenAspect) {
    BoardSceneData d = data();
    struct Case {
        int w, h, layout;
    };
    // The aspects are about 1.78, 2.22, 1.6 and 1.33. Anything as wide as 16:9 or wider shares
    // layout 1; the narrower screens get 2 and 3.
    for (const Case& c : {Case{1280, 720, 1}, Case{2400, 1080, 1}, Case{1280, 800, 2}, Case{1024, 768, 3}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        startMain(0, 1, 1, c.w, c.h);
        // Layouts are numbered from 1 and the list from 0, so layout 3 is entry 2.
        const BoardTemplate& want = d.layouts[static_cast<size_t>(c.layout - 1)];
        EXPECT_FLOAT_EQ(board().boardLeft, want.boardLeft);
        EXPECT_FLOAT_EQ(board().boardItemDistanceX, want.boardItemDistanceX);
        // Every tile is on screen, and tall enough to tell apart and to hit.
        Rect screen{0, 0, float(c.w), float(c.h)};
        const Camera& cam = engine().camera();
        // The outermost rows and columns are a border without tiles, so both loops run from 1 to
        // the last index but one.
        for (int x = 1; x < board()._rows - 1; ++x)
            for (int y = 1; y < board()._cols - 1; ++y) {
                auto look = dynamic_cast<PicItemObject*>(board().picAt(x, y)->look());
                ASSERT_NE(look, nullptr);
                Rect b = look->node()->worldBounds();
                // Bounds are in world units; the camera's scale turns the height into pixels for
                // the 48-pixel minimum.
                float px = b.h * cam.pixelsPerUnit();
                EXPECT_GE(px, 48.0f) << x << "," << y;
                // World y grows upwards and screen y downwards. The tile's top left is therefore
                // at b.y + b.h in the world, and its bottom right at b.y.
                Vec2 tl = cam.worldToScreen({b.x, b.y + b.h}), br = cam.worldToScreen({b.x + b.w, b.y});
                EXPECT_TRUE(tl.x >= screen.x && tl.y >= 0 && br.x <= screen.w && br.y <= screen.h)
                    << "tile " << x << "," << y << " off screen";
            }
    }
}

TEST_F(GameManagerScene, TicksSoundOnTheLastTenSecondsAndTheLevelEndsOnZero) {
    startMain(0, 1, 1);
    // Starting at 12 gives two silent seconds, 11 and 10, before the ticking ones, so the test
    // also catches a tick that comes too early.
    gm().timeLineCurrent = 12;
    int ticks = 0;
    for (int expected = 11; expected >= 0; --expected) {
        ASSERT_FALSE(gm().isPausingGame) << "still running at " << expected + 1;
        json s = second();
        ASSERT_EQ(gm().timeLineCurrent, expected);
        int n = countOf(s, "timeTick");
        // The seconds reaching 9 down to 0 tick once each, which makes the ten counted below; the
        // one reaching 10 is still silent.
        EXPECT_EQ(n, expected <= 9 ? 1 : 0) << "at " << expected;
        ticks += n;
    }
    EXPECT_EQ(ticks, 10);
    EXPECT_TRUE(gm().isPausingGame) << "the level ended on the tick reaching 0";
    EXPECT_FALSE(gm()._isWin);
    EXPECT_FALSE(gm().isCounting());
    // Time stands: nothing more happens.
    advanceSeconds(5);
    // The count stops at 0 and does not run into negative numbers, although five more seconds were
    // asked for.
    EXPECT_EQ(gm().timeLineCurrent, 0);
    EXPECT_EQ(countOf(sounds(), "timeTick"), 0);
}

TEST_F(GameManagerScene, TimeLineShowsMinutesAndSecondsAndTheBarShrinks) {
    startMain(0, 1, 1);
    const int max = gm().timeLineMax;
    // The value is set behind the display's back; the next tick takes it to 65 and redraws both
    // the text and the bar.
    gm().timeLineCurrent = 66;
    second();
    // 65 seconds are one minute and five seconds, and the seconds are not padded to two digits.
    EXPECT_EQ(text("timeSecondTxt"), "1:5");
    EXPECT_FLOAT_EQ(node("timeLineBar")->size().x, gm().timeLineMaxBarWidth * 65.0f / float(max));
}

TEST_F(GameManagerScene, PausingStopsTimeAndTapsUntilContinued) {
    startMain(0, 1, 4);
    second();
    const int left = gm().timeLineCurrent;
    gm().pauseGame();
    EXPECT_TRUE(gm().isPausingGame);
    EXPECT_TRUE(gm().isEverPaused());
    // A time scale of 0 is what holds the countdown: the minute advanced below adds no game time.
    EXPECT_EQ(engine().timeScale(), 0);
    if (node("pausedTxtLevel0")) {
        EXPECT_EQ(text("pausedTxtLevel0"), "Level 4");
    }
    advanceSeconds(60);
    EXPECT_EQ(gm().timeLineCurrent, left) << "a minute of pause costs no time";
    // Taps are not read while paused.
    PicItem* a = board().picAt(1, 1);
    // Empties the collected sounds, so the count below covers the paused tap alone.
    sounds();
    tapCell(1, 1);
    EXPECT_EQ(board()._previousPic, nullptr);
    EXPECT_EQ(countOf(sounds(), "touch"), 0);
    gm().continueGame();
    EXPECT_FALSE(gm().isPausingGame);
    EXPECT_EQ(engine().timeScale(), 1);
    // The extra 0.02 s carries the clock past the full second, so the tick has run before the
    // value is read.
    advanceSeconds(1.02);
    EXPECT_EQ(gm().timeLineCurrent, left - 1) << "the countdown runs again";
    tapCell(1, 1);
    EXPECT_EQ(board()._previousPic, a);
}

TEST_F(GameManagerScene, ProcessPauseLeavesEverPausedAndComfortableContinuesWithoutCountdown) {
    startMain(1, 0, 2);
    // Unlike pauseGame, this call stops the game without marking the level as paused by the
    // player. The mark matters in challenge play, where a level that was ever paused does not end
    // its record.
    gm().processPauseGame();
    EXPECT_TRUE(gm().isPausingGame);
    EXPECT_FALSE(gm().isEverPaused());
    EXPECT_EQ(engine().timeScale(), 0);
    gm().processContinueGame();
    EXPECT_FALSE(gm().isPausingGame);
    EXPECT_FALSE(gm().isCounting()) << "comfortable play has no countdown";
    const int before = gm().timeLineCurrent;
    // Time really runs here, as the scale is back to 1; the value stands still because no
    // countdown was started.
    advanceSeconds(3);
    EXPECT_EQ(gm().timeLineCurrent, before);
}

TEST_F(GameManagerScene, AddedTimeMayExceedTheLimit) {
    startMain(0, 1, 1);
    const int max = gm().timeLineMax;
    gm().timeLineCurrent = 5;
    // Well below the limit this is plain addition, 5 + 30 = 35. The second call goes from max - 5
    // to max + 25 and is not cut at max.
    gm().addMoreTime(30);
    EXPECT_EQ(gm().timeLineCurrent, 35);
    gm().timeLineCurrent = max - 5;
    gm().addMoreTime(30);
    EXPECT_EQ(gm().timeLineCurrent, max + 25);
    EXPECT_GT(node("timeLineBar")->size().x, gm().timeLineMaxBarWidth) << "the bar is drawn wider than full";
    // No time has passed since addMoreTime, so the call itself redraws the label and the bar
    // without waiting for a tick.
    EXPECT_EQ(text("timeSecondTxt"), GameManager::timeText(max + 25));
}

TEST_F(GameManagerScene, LabelsAndRubyCountersAtStart) {
    // The title comes first so that there is a running game to take the stored rubies; the play
    // scene then reads them as it starts.
    startTitle();
    storeSet("ruby_total", 14);
    startMain(0, 1, 4);
    EXPECT_EQ(text("txtLevel0"), "Level: 4 (Normal)");
    EXPECT_EQ(text("txtLevel1"), "Level: 4 (Normal)");
    EXPECT_EQ(text("rubyTotalTxt"), "14");
    EXPECT_EQ(text("rubyTotalTxt1"), "14");
}

TEST_F(GameManagerScene, LabelsInEveryLanguage) {
    for (const char* lang : {"en", "vi", "kr", "es", "fr"}) {
        SCOPED_TRACE(lang);
        startMain(0, 4, 12);
        // The running scene keeps its old labels, so the language is stored first and the scene
        // loaded again.
        storeSet("lang_code", lang);
        ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
        advance(2);
        std::string level = send({{"cmd", "text"}, {"key", "level"}})["text"];
        std::string diff = send({{"cmd", "text"}, {"key", "super_hard"}})["text"];
        // The expected label is built from the same text lookup as the real one. Without this
        // check a key with no translation could match itself.
        EXPECT_NE(level, "Unknown");
        EXPECT_EQ(text("txtLevel0"), level + ": 12 (" + diff + ")");
    }
}

TEST_F(GameManagerScene, BuyMoreRubyPausesAndOpensTheRubiesPanel) {
    startMain(0, 1, 1);
    gm().showBuyMoreRuby(2);
    EXPECT_TRUE(gm().isPausingGame);
    EXPECT_EQ(engine().timeScale(), 0);
    // The argument is kept, so the panel can later tell where it was opened from.
    EXPECT_EQ(gm().buyMoreFromMode, 2);
    EXPECT_EQ(countOf(sounds(), "touch"), 1);
    ASSERT_NE(gm().buyMoreRubyPanel, nullptr);
    EXPECT_TRUE(gm().buyMoreRubyPanel->isVisible());
}

// The board reaches the level only through the listener the level controller provides; a
// scene without one must leave no dangling listener behind.
TEST_F(GameManagerScene, TheBoardListensToTheLevelOnlyWhileItsSceneLives) {
    startMain(0, 1, 1);
    BoardListener* l = findInterface<BoardListener>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->maxPic(), gm()._maxPic);
    gm().pauseGame();
    EXPECT_TRUE(l->isPausing());
    gm().continueGame();
    startTitle();
    // The pointer l belongs to the play scene that has just gone and must not be used from here
    // on; the listener is looked up anew each time.
    EXPECT_EQ(findInterface<BoardListener>(), nullptr);
    startMain(2, 1, 5);
    ASSERT_NE(findInterface<BoardListener>(), nullptr);
    EXPECT_EQ(findInterface<BoardListener>()->gameMode(), GameMode::challenge);
}

TEST_F(GameManagerScene, ScoreGoesToTheRecorderAndTheBattleDisplay) {
    std::vector<std::pair<int, int>> samples;
    std::vector<int> dollars, starts;
    auto hook = [&] {
        probe.onAddVal = [&](int s, int r) { samples.emplace_back(s, r); };
        probe.onSetMyDollar = [&](int d) { dollars.push_back(d); };
        probe.onStartRecord = [&](int c) { starts.push_back(c); };
        provided.emplace(&probe);
    };
    // The observer must be in place before the scene starts, because a challenge level reports
    // startRecord while it is being set up.
    hook();
    startMain(0, 1, 1);
    ASSERT_TRUE(tapAvailablePair());
    EXPECT_EQ(gm().getScore(), 1);
    EXPECT_TRUE(samples.empty()) << "classic play records nothing";
    EXPECT_TRUE(starts.empty());

    startTitle();
    storeSet("ruby_total", 17);
    startMain(2, 1, 22);
    EXPECT_EQ(starts, std::vector<int>{0}) << "challenge levels up to 22 start a record";
    ASSERT_TRUE(tapAvailablePair());
    ASSERT_TRUE(tapAvailablePair());
    // Each removed pair reports the new score with the rubies owned: the score goes 1, 2 while the
    // 17 stored rubies stay. The dollar display is told nothing outside battle play.
    EXPECT_EQ(samples, (std::vector<std::pair<int, int>>{{1, 17}, {2, 17}}));
    EXPECT_TRUE(dollars.empty());

    starts.clear();
    startMain(2, 1, 23);
    EXPECT_TRUE(starts.empty()) << "challenge level 23 records nothing";

    // Drops the two challenge samples, so the size of 1 at the end counts the battle pair alone.
    samples.clear();
    startMain(3, 1, 4);
    EXPECT_FALSE(gm().isCounting()) << "battle play waits for the start countdown";
    EXPECT_TRUE(starts.empty());
    // Loading the battle scene starts neither the countdown nor the record; this call starts both.
    gm().initBattle();
    EXPECT_TRUE(gm().isCounting());
    EXPECT_EQ(starts, std::vector<int>{0});
    ASSERT_TRUE(tapAvailablePair());
    EXPECT_EQ(dollars, std::vector<int>{1});
    EXPECT_EQ(samples.size(), 1u);
}

TEST_F(GameManagerScene, BattleEndsThroughTheBattlePart) {
    int ends = 0;
    probe.onProcessEndBattle = [&] { ++ends; };
    provided.emplace(&probe);
    startMain(3, 1, 2);
    gm().initBattle();
    gm().timeLineCurrent = 2;
    // Two ticks take the time from 2 to 0, and the extra 0.02 s makes sure the second one has run.
    advanceSeconds(2.02);
    EXPECT_EQ(ends, 1) << "the countdown reaching 0 ends the battle";
    EXPECT_FALSE(gm().isCounting());
    provided.reset();
    gm().processEndBattle();  // without a battle part nothing happens
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace tw
