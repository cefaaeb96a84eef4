/*
 * Exercises what the title gives the player, namely the rewarded video, the free rubies and the
 * gift box, along with the timers behind them. Time passes only through advance(), at 60 frames to
 * the second, so waits are written as frame counts. Balances are checked both in the store and on
 * the label, which can lag until a panel closes. Several tests store values and load the title
 * again to begin a new visit.
 */
#include "TitleFixture.h"
#include "engine/Engine.h"
#include "engine/NodeRuntime.h"
#include "menus/TitleCanvasHandler.h"

namespace tw {

using nlohmann::json;

TEST_F(TitleFixture, VideoButtonShowsOncePerVisitAndPaysTwoRubies) {
    startTitle();
    EXPECT_FALSE(visible("rewardedVideoButton"));
    advance(150);  // the local providers load within a second; the check runs every second
    ASSERT_TRUE(visible("rewardedVideoButton"));
    click("rewardedVideoButton");
    EXPECT_FALSE(visible("rewardedVideoButton"));
    advance(60 * 8);  // the sponsor card plays, then the video ends
    // The 30 rubies of a fresh install plus 2 for the video.
    EXPECT_EQ(storeInt("ruby_total"), 32);
    EXPECT_EQ(text("rubyTotalTxt"), "32");
    EXPECT_TRUE(visible("rewardNotificationPanel"));
    EXPECT_EQ(text("rewardedTxt"), "+2");
    EXPECT_TRUE(contains(sounds(), "catchedDiamond"));
    click("rewardCloseBtn");
    // Ready again, but not offered again in this visit.
    advance(60 * 4);
    EXPECT_FALSE(visible("rewardedVideoButton"));
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(150);
    EXPECT_TRUE(visible("rewardedVideoButton"));
}

TEST_F(TitleFixture, IdleTitlePulsesItsVideoButtonForAFewSecondsThenDrawsNothing) {
    startTitle();
    advance(150);
    ASSERT_TRUE(visible("rewardedVideoButton"));
    Engine& engine = session->host().engine();
    // Draws whatever the start left pending, so the counts below begin from a settled picture.
    engine.render();
    // Counts the frames that really drew: render() returns false when nothing needed redrawing.
    auto drawsOver = [&](int frames) {
        int drawn = 0;
        for (int i = 0; i < frames; ++i) {
            advance(1);
            if (engine.render()) ++drawn;
        }
        return drawn;
    };
    EXPECT_GT(drawsOver(60), 5) << "the button draws the eye while it is new";
    // Lets four more seconds go by uncounted so that the pulse can end.
    drawsOver(60 * 4);
    EXPECT_EQ(drawsOver(60 * 5), 0) << "an idle title redraws nothing once the pulse rests";
    EXPECT_EQ(node("rewardedVideoButton")->runtime().animScale, 1.0f) << "at rest at its own size";
}

TEST_F(TitleFixture, TitleLeftPausedStillRunsItsTimers) {
    startTitle();
    session->host().engine().setTimeScale(0);  // as a paused level leaves it
    // The time scale is still 0 when the title loads, yet the button's timed check has to run.
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(150);
    EXPECT_TRUE(visible("rewardedVideoButton"));
}

TEST_F(TitleFixture, DelayedRewardPanelOpensHalfASecondLater) {
    startTitle();
    ASSERT_NE(TitleCanvasHandler::instance, nullptr);
    TitleCanvasHandler::instance->delayShowRewardPanel();
    // Half a second is 30 frames: 27 falls just short, and the 5 that follow make 32, just past
    // it.
    advance(27);
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    advance(5);
    EXPECT_TRUE(visible("rewardNotificationPanel"));
    EXPECT_TRUE(contains(sounds(), "catchedDiamond"));
}

TEST_F(TitleFixture, VideoButtonStaysHiddenWithoutAVideo) {
    startTitle();
    // Both providers are turned off before the reload, so the new visit never has a video to
    // offer.
    ASSERT_EQ(send({{"cmd", "ads"}, {"primary", "none"}, {"secondary", "none"}})["ok"], true);
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(60 * 5);
    EXPECT_FALSE(visible("rewardedVideoButton"));
    // The 30 shown on a fresh install is a default that is not in the store, so an unpaid title
    // reads 0 here.
    EXPECT_EQ(storeInt("ruby_total"), 0);  // never written
}

TEST_F(TitleFixture, BackKeyClosesFreeRubiesThenRubiesBeforeAskingToQuit) {
    startTitle();
    storeSet("number_of_play", 6);
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    click("rubyBox");
    ASSERT_TRUE(visible("buyMoreRubyPanel"));
    click("rubiesPanelFreeBtn");
    ASSERT_TRUE(visible("freeRubyPanel"));
    click("freeRubyShareBtn");  // a task pays 10 behind the panels
    // The 10 rubies are already earned, but the label keeps the old total while the panels are
    // open.
    EXPECT_EQ(text("rubyTotalTxt"), "30");
    back();
    EXPECT_FALSE(visible("freeRubyPanel"));
    // One press closes only the topmost panel.
    EXPECT_TRUE(visible("buyMoreRubyPanel"));
    back();
    EXPECT_FALSE(visible("buyMoreRubyPanel"));
    EXPECT_FALSE(visible("quitPanel"));
    advance(1);
    EXPECT_EQ(text("rubyTotalTxt"), "40");  // refreshed when the rubies panel closed
    back();
    EXPECT_TRUE(visible("quitPanel"));
}

TEST_F(TitleFixture, GiftButtonOpensTheGiftBoxAndHidesWhenItCloses) {
    startTitle();
    storeSet("rate_for_gift", 1);
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    ASSERT_TRUE(visible("giftBoxButton"));
    click("giftBoxButton");
    EXPECT_TRUE(visible("giftBoxPanel"));
    // Asked of the scene node directly rather than of the driver's control list.
    EXPECT_TRUE(node("giftObject")->isVisible());
    click("giftCloseBtn");
    EXPECT_FALSE(visible("giftBoxPanel"));
    // The button goes with the panel, without a reload.
    EXPECT_FALSE(visible("giftBoxButton"));
}

}  // namespace tw
