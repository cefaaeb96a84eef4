/*
 * Checks what the player is paid outside normal matching: rubies or seconds for videos, free
 * tasks, the gift box and the pending reward panel. A test sets the video providers through the
 * environment, starts a scene on a fresh store, presses controls, runs time forward and compares
 * the balance, the stored marks and the visible panels. The order matters: the environment is read
 * at a start, and stored values are written after the start but before the scene is loaded again.
 * A fresh store holds 30 rubies, the base of the sums below.
 */
#include <gtest/gtest.h>

#include "RewardsFixture.h"
#include "engine/Engine.h"
#include "play/PlayCanvasHandler.h"
#include "rewards/NotificationRewardUI.h"
#include "state/Config.h"
#include "state/Settings.h"

namespace tw {
namespace {

using nlohmann::json;

// Videos, free rubies, the gift box and the reward panel on the real Title and Main scenes.
struct Rewards : RewardsFixture {
    // Videos last 3 seconds and take 1 to load; the waits in the tests are built on these two
    // numbers. The base SetUp comes first, and the fixture's TearDown puts the old environment
    // back.
    void SetUp() override {
        RewardsFixture::SetUp();
        setEnv("TWINLINE_ADS_VIDEO_SECONDS", "3");
        setEnv("TWINLINE_ADS_LOAD_SECONDS", "1");
        // These are static and outlive a session, so a reward left by one test would otherwise
        // show up in the next.
        NotificationRewardUI::rewardValue = 0;
        NotificationRewardUI::rewardType = 0;
    }
    // Title with stored values written before the scene's first frame.
    void startTitle(const std::vector<std::pair<std::string, int>>& stored = {}) {
        // The start makes the store, so nothing can be written earlier. The load that follows
        // builds the title anew, this time with the values in place.
        ASSERT_TRUE(start("Title")["ok"]);
        for (auto& [k, v] : stored) storeSet(k, v);
        ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "Title"}})["ok"]);
    }
    int timeLeft() { return state()["level"]["timeLineCurrent"]; }
    // Needs the free button, so the caller must have stored at least 6 finished levels and the
    // free rating task must still be open.
    void openFreeRubies() {
        ASSERT_TRUE(click("rubyBox")["ok"]);
        ASSERT_TRUE(click("rubiesPanelFreeBtn")["ok"]);
        ASSERT_TRUE(visible("freeRubyPanel"));
    }
};

// The primary provider is preferred: with both ready it alone shows a video, and the secondary
// steps in only when the primary has none.
TEST_F(Rewards, TitleVideoPaysTwoRubiesWithTheRubyIconFromTheProviderInOrder) {
    struct Case {
        const char *primary, *secondary;
        int primaryShowings, secondaryShowings;
    };
    for (const Case& c : {Case{"ready", "ready", 1, 0}, Case{"none", "ready", 0, 1}}) {
        SCOPED_TRACE(std::string(c.primary) + "/" + c.secondary);
        // Set before startTitle, because a running session does not take up a change.
        setEnv("TWINLINE_ADS_PRIMARY", c.primary);
        setEnv("TWINLINE_ADS_SECONDARY", c.secondary);
        startTitle();
        // Covers the second of loading and the check that reveals the button.
        advance(2.5);
        ASSERT_TRUE(click("rewardedVideoButton")["ok"]);
        advance(0.1);
        EXPECT_TRUE(visible("sponsorCard"));
        EXPECT_EQ(Config::getRuby(), 30) << "nothing before the video ends";
        // Together with the 0.1 above this makes 3.2 seconds, just past the end of the 3-second
        // video.
        advance(3.1);
        EXPECT_FALSE(visible("sponsorCard"));
        EXPECT_EQ(Config::getRuby(), 32);
        EXPECT_TRUE(visible("rewardNotificationPanel"));
        EXPECT_EQ(textOf("rewardedTxt"), "+2");
        EXPECT_TRUE(visible("rewardIconRuby"));
        EXPECT_FALSE(visible("rewardIconTime"));
        EXPECT_EQ(textOf("rewardCloseBtn"), "Close");
        // The showings begin at zero with each start, so the second case can expect 0 for the
        // primary although the first case used it.
        auto a = ads();
        EXPECT_EQ(a["primary"]["showings"], c.primaryShowings);
        EXPECT_EQ(a["secondary"]["showings"], c.secondaryShowings);
        ASSERT_TRUE(click("rewardCloseBtn")["ok"]);
        EXPECT_FALSE(visible("rewardNotificationPanel"));
        // The 2 rubies were paid when the video ended; closing the panel must not add them again.
        EXPECT_EQ(Config::getRuby(), 32);
    }
}

TEST_F(Rewards, TheVideoButtonWaitsForTheFirstCheckOneSecondIn) {
    startTitle();
    advance(2.5);
    ASSERT_TRUE(visible("rewardedVideoButton"));
    // Both providers keep their videos across the scene change: only the check holds it back.
    ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "Title"}})["ok"]);
    // 0.9 seconds stay short of the check and the next 0.2 go past it. A ready video is asserted
    // in between, so a hidden button cannot be blamed on loading.
    advance(0.9);
    ASSERT_TRUE(rewards()["anyReady"]);
    EXPECT_FALSE(visible("rewardedVideoButton"));
    advance(0.2);
    EXPECT_TRUE(visible("rewardedVideoButton"));
}

// With no primary video the secondary takes the showing and then fails. The panel, the balance and
// the count of rewarded videos must all stay untouched.
TEST_F(Rewards, AFailedShowingInTheTitleGrantsNothing) {
    setEnv("TWINLINE_ADS_PRIMARY", "none");
    setEnv("TWINLINE_ADS_SECONDARY", "fail");
    startTitle();
    advance(2.5);
    ASSERT_TRUE(click("rewardedVideoButton")["ok"]);
    const int rewarded = rewards()["videosRewarded"];
    // Twice the length of a video, so a late reward would be seen too.
    advance(6);
    EXPECT_FALSE(visible("sponsorCard"));
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    EXPECT_EQ(Config::getRuby(), 30);
    EXPECT_EQ(rewards()["videosRewarded"], rewarded);
}

TEST_F(Rewards, AVideoEndedInThePlaySceneGivesTimeNeverRubies) {
    // Asked for in the title, ended in the play scene: the open scene gets the reward.
    startTitle();
    advance(2.5);
    ASSERT_TRUE(click("rewardedVideoButton")["ok"]);
    // Leaves the title half a second into the 3-second video, which then ends during the 3 seconds
    // run in the play scene.
    advance(0.5);
    ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "Main"}})["ok"]);
    advance(0.2);
    const int left = timeLeft();
    advance(3);
    EXPECT_EQ(Config::getRuby(), 30);
    // At most 3 seconds can tick away during that wait: from 100 left, at least 127 must remain. A
    // lower bound is used so that the result does not depend on how much of the wait was counted
    // down.
    EXPECT_GE(timeLeft(), left + 30 - 3) << "the save-me video's 30 seconds";
    EXPECT_FALSE(visible("rewardNotificationPanel"));
}

TEST_F(Rewards, RubiesPanelOffersFreeRubiesFromTheSixthLevelUntilTheRatingTask) {
    struct Case {
        int plays;
        const char* doneTask;  // nullptr: none
        bool freeButton;
    };
    // 5 and 6 finished levels are the two sides of the limit. The last two rows show that a
    // finished rating task hides the button while a finished share task does not.
    const Case cases[] = {{0, nullptr, false},          {5, nullptr, false},
                          {6, nullptr, true},           {40, nullptr, true},
                          {6, "free_rate_game", false}, {6, "free_facebook_share", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plays) + (c.doneTask ? std::string(" ") + c.doneTask : ""));
        std::vector<std::pair<std::string, int>> stored = {{"number_of_play", c.plays}};
        if (c.doneTask) stored.push_back({c.doneTask, 1});
        startTitle(stored);
        ASSERT_TRUE(click("rubyBox")["ok"]);
        EXPECT_TRUE(visible("buyMoreRubyPanel"));
        EXPECT_EQ(textOf("rubiesPanelRubyTxt"), "30");
        EXPECT_EQ(visible("rubiesPanelFreeBtn"), c.freeButton);
    }
}

TEST_F(Rewards, EachFreeTaskOpensItsLinkAndPaysTenOnce) {
    struct Task {
        const char *key, *button;
        std::string link;
    };
    // The rating entry expects the web link, the one for the desktop platform; the other platforms
    // have their own test.
    const Task tasks[] = {{"free_facebook_share", "freeRubyShareBtn", Config::facebookShareURL()},
                          {"free_facebook_like", "freeRubyLikeBtn", Config::facebookPageURL()},
                          {"free_gplus_share", "freeRubyGplusBtn", Config::googlePlusShareURL()},
                          {"free_rate_game", "freeRubyRateBtn", Config::rateWebURL()}};
    startTitle({{"number_of_play", 6}});
    openFreeRubies();
    EXPECT_EQ(textOf("freeRubyInfoStatusTxt"), "Welcome to our FREE PLACE!");
    EXPECT_EQ(textOf("freeRubyInfoRubyTxt"), "30");
    // Follows the expected balance through the loop: 30 plus four times 10 ends at 70.
    int rubies = 30;
    for (const Task& t : tasks) {
        SCOPED_TRACE(t.key);
        ASSERT_TRUE(enabled(t.button));
        // Called for its side effect: it forgets the sounds so far, so the check at the end of the
        // round can only hear this task's own.
        heard("catchedDiamond");
        ASSERT_TRUE(click(t.button)["ok"]);
        rubies += 10;
        EXPECT_EQ(Config::getRuby(), rubies);
        EXPECT_EQ(storeInt(t.key), 1);
        // Asserted first because back() on an empty vector is undefined.
        ASSERT_FALSE(device->opened.empty());
        EXPECT_EQ(device->opened.back(), t.link);
        EXPECT_FALSE(enabled(t.button));
        EXPECT_FALSE(click(t.button)["ok"]) << "a done task cannot be pressed again";
        EXPECT_EQ(textOf("freeRubyInfoRubyTxt"), std::to_string(rubies));
        EXPECT_EQ(textOf("freeRubyInfoStatusTxt"), "Thank you! You got 10 rubies");
        EXPECT_TRUE(heard("catchedDiamond"));
    }
    EXPECT_EQ(device->opened.size(), 4u);
    ASSERT_TRUE(click("freeRubyCloseBtn")["ok"]);
    EXPECT_EQ(textOf("rubiesPanelRubyTxt"), "70");

    // A later visit: every task stays done, and the way to them is closed.
    ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "Title"}})["ok"]);
    ASSERT_TRUE(click("rubyBox")["ok"]);
    EXPECT_FALSE(visible("rubiesPanelFreeBtn"));
    // The finished rating task has removed the button that leads here, so the panel is switched on
    // directly to see that the tasks are still disabled.
    Engine::get().scene().find("freeRubyPanel")->setActive(true);
    advance(0.1);
    for (const Task& t : tasks) EXPECT_FALSE(enabled(t.button)) << t.key;
    EXPECT_EQ(Config::getRuby(), 70);
}

// Rating can be reached from the settings, the free tasks and the gift box, and all three must
// choose the link by platform.
TEST_F(Rewards, EveryRatingButtonOpensTheStoreOfThePlatform) {
    struct Case {
        PlatformKind platform;
        std::string rateLink;
    };
    const Case cases[] = {{PlatformKind::IOS, Config::rateiOSURL()},
                          {PlatformKind::Android, Config::rateAndroidURL()},
                          {PlatformKind::Desktop, Config::rateWebURL()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        // The first value makes the gift box available, the second the free rubies, so one session
        // can reach all the rating buttons.
        startTitle({{"number_of_play", 6}, {"rate_for_gift", 1}});
        // Each start makes a new recording device, so the override can only be set afterwards. It
        // works because the platform is asked for at the press.
        device->platformOverride = c.platform;
        ASSERT_TRUE(click("settingButton")["ok"]);
        ASSERT_TRUE(click("btnRate")["ok"]);
        ASSERT_TRUE(click("btnShare")["ok"]);
        ASSERT_TRUE(click("btnSettingClose")["ok"]);
        openFreeRubies();
        ASSERT_TRUE(click("freeRubyRateBtn")["ok"]);
        ASSERT_TRUE(click("freeRubyCloseBtn")["ok"]);
        ASSERT_TRUE(click("rubiesPanelCloseBtn")["ok"]);
        ASSERT_TRUE(click("giftBoxButton")["ok"]);
        ASSERT_TRUE(click("giftRateBtn")["ok"]);
        // Compares the full list in the order of the presses: settings, share, free task, gift
        // box. The share link is the same for every platform, and an extra link would fail the
        // test as well.
        EXPECT_EQ(device->opened,
                  (std::vector<std::string>{c.rateLink, Config::facebookShareURL(), c.rateLink, c.rateLink}));
    }
}

TEST_F(Rewards, TheRatingTaskShowsFromTheThirdFinishedLevel) {
    for (int plays : {2, 3}) {
        SCOPED_TRACE(plays);
        startTitle({{"number_of_play", plays}});
        // With so few finished levels the rubies panel has no free button, so the panel is opened
        // directly. Two levels must hide the rating task and three must show it.
        Engine::get().scene().find("freeRubyPanel")->setActive(true);
        advance(0.1);
        EXPECT_EQ(visible("freeRubyRateBtn"), plays >= 3);
        EXPECT_TRUE(visible("freeRubyShareBtn"));
    }
}

TEST_F(Rewards, GiftBoxPaysThirtyHalfASecondAfterTheRatingAndClosesThreeSecondsLater) {
    startTitle({{"rate_for_gift", 1}, {"number_of_play", 6}});
    ASSERT_TRUE(click("giftBoxButton")["ok"]);
    // giftObject and thankyouObject are looked up in the scene itself, as the driver's control
    // list leaves out empty objects.
    ASSERT_TRUE(nodeVisible("giftObject"));
    EXPECT_FALSE(nodeVisible("thankyouObject"));
    ASSERT_TRUE(click("giftRateBtn")["ok"]);
    EXPECT_EQ(device->opened, std::vector<std::string>{Config::rateWebURL()});
    // The mark is stored at the press, before any rubies are paid.
    EXPECT_EQ(storeInt("rated_for_giftbox"), 1);
    advance(0.4);
    EXPECT_EQ(Config::getRuby(), 30);
    // Must neither restart the delay nor lead to a second payment.
    ASSERT_TRUE(click("giftRateBtn")["ok"]);  // a second press before the payment
    heard("catchedDiamond");
    // 0.4 and 0.15 make 0.55 seconds, just past the half second of delay.
    advance(0.15);
    EXPECT_EQ(Config::getRuby(), 60);
    EXPECT_EQ(textOf("rubyTotalTxt"), "60");
    EXPECT_TRUE(heard("catchedDiamond"));
    EXPECT_FALSE(nodeVisible("giftObject"));
    EXPECT_TRUE(nodeVisible("thankyouObject"));
    // Payment falls at 0.5 seconds and closing at 3.5. This wait ends at 3.35 with the panel still
    // open, the next one at 3.65 with it gone.
    advance(2.8);
    EXPECT_TRUE(visible("giftBoxPanel"));
    advance(0.3);
    EXPECT_FALSE(visible("giftBoxPanel"));
    EXPECT_FALSE(visible("giftBoxButton"));
    EXPECT_EQ(Config::getRuby(), 60) << "paid once";

    // Not offered again; the free rating task still pays its own 10.
    ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "Title"}})["ok"]);
    EXPECT_FALSE(visible("giftBoxButton"));
    openFreeRubies();
    ASSERT_TRUE(click("freeRubyRateBtn")["ok"]);
    // The gift and the free task keep separate marks, so the rating pays once for each: 60 plus
    // 10.
    EXPECT_EQ(Config::getRuby(), 70);
}

// The scene is left with no time run after the press, so the half-second delay cannot have paid.
// The rubies must be there right after the load, and the second that follows must not pay them
// twice.
TEST_F(Rewards, TheGiftIsPaidWhenTheSceneGoesBeforeThePayment) {
    startTitle({{"rate_for_gift", 1}});
    ASSERT_TRUE(click("giftBoxButton")["ok"]);
    ASSERT_TRUE(click("giftRateBtn")["ok"]);
    ASSERT_TRUE(send({{"cmd", "load"}, {"scene", "Main"}})["ok"]);
    EXPECT_EQ(Config::getRuby(), 60);
    advance(1);
    EXPECT_EQ(Config::getRuby(), 60);
}

TEST_F(Rewards, ThePendingFifteenSecondsArePaidWhenTheRewardPanelCloses) {
    ASSERT_TRUE(start("Main")["ok"]);
    advance(1.5);
    ASSERT_NE(PlayCanvasHandler::instance, nullptr);
    // Asks the handler for the pending reward directly, so no video has to be played first.
    PlayCanvasHandler::instance->delayReward15s();
    advance(0.1);
    ASSERT_TRUE(visible("rewardNotificationPanel"));
    EXPECT_EQ(textOf("rewardedTxt"), "+15 s") << "kind 8 keeps the panel's own look";
    EXPECT_TRUE(visible("rewardIconTime"));
    EXPECT_EQ(rewards()["rewardType"], 8);
    // Both values are taken while the panel is open, as the seconds are due only on closing and
    // the rubies must not move at all.
    const int left = timeLeft();
    const int rubies = Config::getRuby();
    ASSERT_TRUE(click("rewardCloseBtn")["ok"]);
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    EXPECT_EQ(timeLeft(), left + 15);
    // Back to 0, the value SetUp starts from, so nothing stays pending.
    EXPECT_EQ(rewards()["rewardType"], 0);
    EXPECT_EQ(Config::getRuby(), rubies);
}

}  // namespace
}  // namespace tw
