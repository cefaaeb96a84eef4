// The end of a level through the driver: wins with their stars, bonuses and reveal timeline,
// the save-me offers at a time-out, the final loss, the gift box, and the end buttons.
#include <gmock/gmock.h>

#include "LevelEndFixture.h"
#include "engine/Interfaces.h"
#include "play/LevelObserver.h"
#include "play/PlayCanvasHandler.h"

namespace tw {
namespace {

using nlohmann::json;

struct LevelEnd : PlayFixture {
    // Difficulty 4 at level 19 has the shortest countdown of the classic cycle (162 s).
    static Setup shortLevel(int rubies) {
        return {.mode = 0, .difficulty = 4, .level = 19, .rubies = rubies};
    }
    // Clears the board and runs frames until the win panel opens; the clock then starts at 0.
    void winNow() {
        clearBoard();
        for (int i = 0; i < 90 && !visible(state(), "winPanel"); ++i) advance(0);
        ASSERT_TRUE(visible(state(), "winPanel"));
    }
    int starsShown(const json& st) {
        return int(visible(st, "star0")) + int(visible(st, "star1")) + int(visible(st, "star2"));
    }
    // Runs the countdown out: the level ends on the tick that reaches 0.
    void timeOut() {
        runDownTo(0);
        json st = state();
        ASSERT_EQ(st["level"]["timeLineCurrent"], 0);
        ASSERT_EQ(st["timeScale"], 0.0);
    }
};

TEST_F(LevelEnd, ThreeStarWinPaysTheBonusesRaisesTheLevelAndRevealsInTurn) {
    startPlay({.mode = 0, .difficulty = 1, .level = 1, .rubies = 30});
    winNow();
    json st = state();
    // Level bonus reads the raised level (2), difficulty 1, time bonus = 3 stars: paid at once.
    EXPECT_EQ(rubies(), 30 + 2 + 1 + 3);
    EXPECT_EQ(text(st, "rubyTotalTxt"), "36");
    EXPECT_EQ(storeInt("mode_0_1_current_level"), 2);
    EXPECT_EQ(storeInt("number_of_play"), 1);
    EXPECT_EQ(st["timeScale"], 1.0) << "the end animations run in game time";
    EXPECT_FALSE(visible(st, "nextBtn"));
    EXPECT_EQ(text(st, "bonusCaption0"), "Level bonus");

    struct Step {
        double at;  // seconds after the win panel opened
        int stars, bonuses;
        bool buttons;
    };
    const Step steps[] = {{0.40, 0, 0, false}, {0.60, 1, 0, false}, {1.10, 2, 0, false}, {1.60, 3, 0, false},
                          {2.40, 3, 0, false}, {2.60, 3, 1, false}, {3.10, 3, 2, false}, {3.60, 3, 3, false},
                          {3.90, 3, 3, false}, {4.10, 3, 3, true}};
    double now = 0;
    int gold = 0, diamonds = 0, victories = 0;
    for (const Step& s : steps) {
        advance(s.at - now);
        now = s.at;
        st = state();
        gold += count(st, "catchedGold");
        diamonds += count(st, "catchedDiamond");
        victories += count(st, "victory");
        EXPECT_EQ(starsShown(st), s.stars) << "at " << s.at;
        const std::string expected[] = {"+2", "+1", "+3"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(text(st, "txtBonus" + std::to_string(i)), i < s.bonuses ? expected[i] : "")
                << "at " << s.at;
        EXPECT_EQ(visible(st, "nextBtn"), s.buttons) << "at " << s.at;
        EXPECT_EQ(visible(st, "backBtn"), s.buttons) << "at " << s.at;
        EXPECT_EQ(victories, s.bonuses == 3 ? 1 : 0) << "victory with the third bonus, at " << s.at;
    }
    EXPECT_EQ(gold, 3);
    EXPECT_EQ(diamonds, 3);
    EXPECT_FALSE(visible(state(), "giftBoxPanel")) << "first play: no gift box";

    // After a win the stored level is already the next one.
    click("nextBtn");
    advance(0);
    st = state();
    EXPECT_EQ(st["scene"], "Main");
    EXPECT_EQ(text(st, "txtLevel0"), "Level: 2 (Normal)");
    EXPECT_FALSE(visible(st, "winPanel"));
}

TEST_F(LevelEnd, StarsAndBonusesFollowTheSecondsLeft) {
    struct Case {
        int difficulty, level, left, stars, paid;
    };
    // Level 7 at difficulty 4 with 90 s left: 3 + 4 + 3. Level 19 of difficulty 4 runs 162 s.
    const Case cases[] = {{4, 7, 90, 3, 10}, {4, 19, 61, 3, 10}, {4, 19, 60, 2, 9}, {4, 19, 30, 1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "difficulty " << c.difficulty << ", level " << c.level << ", "
                                          << c.left << " s left");
        startPlay({.mode = 0, .difficulty = c.difficulty, .level = c.level, .rubies = 0});
        // The pair goes at once; the seconds left are those of the tick before.
        runDownTo(c.left);
        winNow();
        EXPECT_EQ(rubies(), c.paid);
        advance(0.5 * c.stars + 0.1);
        EXPECT_EQ(starsShown(state()), c.stars);
        advance(0.5);
        EXPECT_EQ(starsShown(state()), c.stars) << "no star beyond the count";
    }
}

TEST_F(LevelEnd, ComfortableWinShowsOneStarAndPaysTwoForTime) {
    startPlay({.mode = 1, .difficulty = 2, .level = 5, .rubies = 10});
    json st = state();
    EXPECT_FALSE(visible(st, "timeLineObjectUI"));
    winNow();
    EXPECT_EQ(rubies(), 10 + 3 + 2 + 2);
    advance(0.6);
    EXPECT_EQ(starsShown(state()), 1);
    advance(0.3);  // 0.9 s
    EXPECT_EQ(text(state(), "txtBonus0"), "");
    advance(0.2);  // 1.1 s: the bonus reveal starts at 1.0 s
    st = state();
    EXPECT_EQ(text(st, "txtBonus0"), "+3");
    EXPECT_EQ(starsShown(st), 1);
    advance(1.3);  // 2.4 s
    EXPECT_FALSE(visible(state(), "nextBtn"));
    advance(0.2);  // 2.6 s
    EXPECT_TRUE(visible(state(), "nextBtn"));
    EXPECT_EQ(text(state(), "txtBonus2"), "+2");
}

TEST_F(LevelEnd, TimeOutOffersThirtySecondsForFiveThenTenTimesN) {
    startPlay(shortLevel(40));
    timeOut();
    json st = state();
    EXPECT_TRUE(visible(st, "saveMePanel"));
    EXPECT_FALSE(visible(st, "saveMeForeverPanel"));
    EXPECT_EQ(text(st, "saveMeRubyTxt"), "5 rubies");
    advance(5);
    EXPECT_EQ(state()["level"]["timeLineCurrent"], 0) << "the offer holds the time";

    click("saveMeRubyBtn");
    st = state();
    EXPECT_EQ(rubies(), 35);
    EXPECT_EQ(count(st, "catchedDiamond"), 1);
    EXPECT_FALSE(visible(st, "saveMePanel"));
    EXPECT_EQ(st["level"]["timeLineCurrent"], 30);
    EXPECT_EQ(st["level"]["isPausingGame"], false);
    EXPECT_EQ(st["timeScale"], 1.0);
    EXPECT_EQ(text(st, "rubyTotalTxt"), "35");
    EXPECT_EQ(text(st, "remainTxt"), "7");

    // Every later time-out offers the repeated save-me at 10, then 20 rubies.
    const int prices[] = {10, 20};
    int left = 35;
    for (int price : prices) {
        timeOut();
        st = state();
        ASSERT_TRUE(visible(st, "saveMeForeverPanel")) << price;
        EXPECT_FALSE(visible(st, "saveMePanel"));
        EXPECT_EQ(text(st, "saveMeForeverRubiesTxt"), std::to_string(price) + " rubies");
        click("saveMeForeverRubyBtn");
        left -= price;
        EXPECT_EQ(rubies(), left);
        st = state();
        EXPECT_FALSE(visible(st, "saveMeForeverPanel"));
        EXPECT_EQ(st["level"]["timeLineCurrent"], 30);
    }
    EXPECT_EQ(storeInt("number_of_play"), 0) << "a saved level has not ended";

    // Closing the offer loses the level.
    timeOut();
    click("saveMeForeverCloseBtn");
    st = state();
    EXPECT_TRUE(visible(st, "failPanel"));
    EXPECT_FALSE(visible(st, "saveMeForeverPanel"));
    EXPECT_EQ(count(st, "gameOver"), 1);
    EXPECT_EQ(storeInt("number_of_play"), 1);
    EXPECT_EQ(storeInt("mode_0_4_current_level"), 19);
    EXPECT_EQ(st["timeScale"], 0.0);
}

TEST_F(LevelEnd, ClosingTheFirstOfferLosesAndTryAgainReplaysTheSameLevel) {
    startPlay(shortLevel(30));
    storeSet("number_of_play", 2);  // this loss is the third play: it sets no gift
    timeOut();
    click("saveMeCloseBtn");
    json st = state();
    EXPECT_TRUE(visible(st, "failPanel"));
    EXPECT_FALSE(visible(st, "saveMeForeverPanel")) << "the repeated offer follows a save only";
    EXPECT_EQ(storeInt("number_of_play"), 3);
    EXPECT_EQ(storeInt("rate_for_gift"), 0);
    EXPECT_EQ(rubies(), 30);

    click("tryAgainBtn");
    advance(0);
    st = state();
    EXPECT_EQ(text(st, "txtLevel0"), "Level: 19 (Super Hard)");
    EXPECT_EQ(st["timeScale"], 1.0);
    EXPECT_FALSE(visible(st, "failPanel"));
}

TEST_F(LevelEnd, TheButtonsOfALostLevel) {
    // Only some of these handlers have a button in the scene; the rest are called directly.
    struct Case {
        const char* name;
        int rubies;
        void (PlayCanvasHandler::*click)();
        const char* scene;  // the scene after the click
        bool failShown;     // the fail panel of the lost level still shows
        double timeScale;
        int rubiesAfter;
        const char* sound;
    };
    const Case cases[] = {
        {"paid retry", 10, &PlayCanvasHandler::ClickTryAgainWithRuby, "Main", false, 1.0, 0, "touch"},
        {"paid retry, too few", 9, &PlayCanvasHandler::ClickTryAgainWithRuby, "Main", true, 0.0, 9,
         "catchedRock"},
        {"try again", 10, &PlayCanvasHandler::ClickTryAgain, "Main", false, 1.0, 10, "touch"},
        {"back", 10, &PlayCanvasHandler::ClickBack, "Title", false, 1.0, 10, "touch"},
        {"reset and back", 10, &PlayCanvasHandler::ClickResetStageAndBack, "Title", false, 1.0, 10, nullptr},
        {"restart", 10, &PlayCanvasHandler::ClickRestart, "Main", true, 1.0, 10, "touch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPlay(shortLevel(c.rubies));
        timeOut();
        click("saveMeCloseBtn");
        ASSERT_TRUE(visible(state(), "failPanel"));
        ASSERT_NE(PlayCanvasHandler::instance, nullptr);
        (PlayCanvasHandler::instance->*c.click)();
        json st = state();
        const json sounds = st["sounds"];
        advance(0);  // the scene load
        advance(0);  // the new scene's first frame
        st = state();
        EXPECT_EQ(st["scene"], c.scene);
        EXPECT_EQ(visible(st, "failPanel"), c.failShown);
        EXPECT_EQ(st["timeScale"], c.timeScale);
        EXPECT_EQ(rubies(), c.rubiesAfter);
        EXPECT_EQ(sounds, c.sound ? json::array({c.sound}) : json::array());
        EXPECT_EQ(storeInt("mode_0_4_current_level"), 19) << "a lost level is played again";
        if (std::string(c.scene) == "Main" && !c.failShown) {
            EXPECT_EQ(text(st, "txtLevel0"), "Level: 19 (Super Hard)");
        }
    }
}

TEST_F(LevelEnd, TooFewRubiesOpenTheRubiesPanelOverTheOffer) {
    // 9 rubies pay the first offer (5) but not the repeated one (10).
    startPlay(shortLevel(9));
    timeOut();
    click("saveMeRubyBtn");
    EXPECT_EQ(rubies(), 4);
    timeOut();
    click("saveMeForeverRubyBtn");
    json st = state();
    EXPECT_EQ(rubies(), 4);
    EXPECT_EQ(count(st, "catchedRock"), 1);
    EXPECT_TRUE(visible(st, "buyMoreRubyPanel"));
    EXPECT_TRUE(visible(st, "saveMeForeverPanel"));

    // Closed, the rubies panel leaves the offer open and play paused.
    send({{"cmd", "back"}});
    advance(3);
    st = state();
    EXPECT_FALSE(visible(st, "buyMoreRubyPanel"));
    EXPECT_TRUE(visible(st, "saveMeForeverPanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], true);
    EXPECT_EQ(st["level"]["timeLineCurrent"], 0);
}

TEST_F(LevelEnd, TheFirstOfferCanBePaidWithAVideo) {
    startPlay(shortLevel(0));
    advance(2);  // the local providers have a video by now
    timeOut();
    click("saveMeVideoBtn");
    json st = state();
    EXPECT_TRUE(visible(st, "saveMePanel")) << "the offer stays until the video ends";
    EXPECT_EQ(st["timeScale"], 0.0);
    // The local video lasts a few seconds of real time; game time stands still meanwhile.
    for (int i = 0; i < 20 && visible(state(), "saveMePanel"); ++i) advance(1);
    st = state();
    EXPECT_FALSE(visible(st, "saveMePanel"));
    EXPECT_EQ(st["level"]["timeLineCurrent"], 30);
    EXPECT_EQ(st["level"]["isPausingGame"], false);
    EXPECT_EQ(rubies(), 0);

    // A video counts as a save: the next time-out makes the repeated offer.
    timeOut();
    EXPECT_TRUE(visible(state(), "saveMeForeverPanel"));
}

TEST_F(LevelEnd, TheGiftBoxFollowsEveryThirdFinishedLevelWhileNotTaken) {
    startPlay({.plays = 2});
    winNow();
    EXPECT_EQ(storeInt("number_of_play"), 3);
    EXPECT_EQ(storeInt("rate_for_gift"), 1);
    advance(3.6);
    EXPECT_FALSE(visible(state(), "giftBoxPanel"));
    advance(0.2);  // 3.8 s: the box opened at 3.7 s with a diamond sound
    json st = state();
    EXPECT_TRUE(visible(st, "giftBoxPanel"));
    EXPECT_GE(count(st, "catchedDiamond"), 1);

    // Taken once, it never comes back.
    storeSet("rated_for_giftbox", 1);
    startPlay({.plays = 5});
    winNow();
    advance(4.5);
    EXPECT_FALSE(visible(state(), "giftBoxPanel"));
}

TEST_F(LevelEnd, TheBackKeyLeavesAnEndedLevelAlone) {
    startPlay(shortLevel(30));
    winNow();
    advance(4.5);
    send({{"cmd", "back"}});
    json st = state();
    EXPECT_FALSE(visible(st, "pausedPanel"));
    EXPECT_TRUE(visible(st, "winPanel"));
    advance(170);
    st = state();
    EXPECT_FALSE(visible(st, "saveMePanel")) << "the countdown of a won level never runs again";
    EXPECT_FALSE(visible(st, "reward15sBtn"));
}

TEST_F(LevelEnd, ChallengeRecordEndsOnlyForALevelPlayedStraightThrough) {
    struct Case {
        bool pause;
        int ends;
    };
    for (Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.pause ? "paused" : "straight");
        startPlay({.mode = 2, .difficulty = 1, .level = 3});
        // The recorder's end, counted in place of the battle part's.
        struct EndCounter : LevelObserver {
            int ends = 0;
            void endRecord() override { ++ends; }
        } counter;
        Provided<LevelObserver> provided(&counter);
        int& ends = counter.ends;
        if (c.pause) {
            click("pauseBtn");
            click("pausedContinueBtn");
        }
        winNow();
        advance(5);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(storeInt("mode_2_1_current_level"), 4);
    }
}

}  // namespace
}  // namespace tw
