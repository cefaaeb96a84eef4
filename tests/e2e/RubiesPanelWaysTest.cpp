// The rubies panel says when rubies are short and offers the ways to earn them open now.
#include "LevelEndFixture.h"
#include "TitleFixture.h"

namespace tw {
namespace {

using nlohmann::json;

// A fresh store holds 30 rubies, so one video brings it to 32. The panel's own count must follow
// without being reopened. Steps are frames here: 60 * 8 is eight seconds.
TEST_F(TitleFixture, RubiesPanelOffersAReadyVideoThatPaysTwoRubies) {
    startTitle();
    advance(120);  // the local providers have a video within a second
    click("rubyBox");
    ASSERT_TRUE(visible("buyMoreRubyPanel"));
    EXPECT_TRUE(visible("rubiesPanelVideoBtn"));
    EXPECT_FALSE(visible("rubiesPanelFreeBtn")) << "the free tasks open after the sixth level";
    EXPECT_EQ(text("rubiesPanelInfoTxt"), "Earn more rubies:");
    click("rubiesPanelVideoBtn");
    EXPECT_FALSE(visible("rubiesPanelVideoBtn"));
    advance(60 * 8);
    EXPECT_EQ(storeInt("ruby_total"), 32);
    EXPECT_EQ(text("rubiesPanelRubyTxt"), "32");
    EXPECT_TRUE(visible("rewardNotificationPanel"));
}

TEST_F(TitleFixture, RubiesPanelSaysWhenRubiesAreShortAndNoWayIsOpen) {
    startTitle();
    // Three rubies are below the hint's price of 5, which selects the "Not enough" text.
    storeSet("ruby_total", 3);
    ASSERT_EQ(send({{"cmd", "ads"}, {"primary", "none"}, {"secondary", "none"}})["ok"], true);
    advance(120);
    click("rubyBox");
    EXPECT_FALSE(visible("rubiesPanelVideoBtn"));
    EXPECT_EQ(text("rubiesPanelInfoTxt"),
              "Not enough rubies: a hint costs 5. More ways to earn rubies open as you play.");
    back();
    // Opens the free tasks. With one way available, the same shortage now ends in "Earn more
    // here:".
    storeSet("number_of_play", 6);
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    click("rubyBox");
    EXPECT_TRUE(visible("rubiesPanelFreeBtn"));
    EXPECT_EQ(text("rubiesPanelInfoTxt"), "Not enough rubies: a hint costs 5. Earn more here:");
}

// Empty on purpose: the fixture's name becomes the suite name, which keeps this test apart from
// others on PlayFixture.
struct RubiesInPlay : PlayFixture {};

TEST_F(RubiesInPlay, AVideoFromTheHintsRubiesPanelPaysRubiesNotTime) {
    // One ruby short of a hint, so pressing the hint button opens the rubies panel instead.
    startPlay({.rubies = 4});
    advance(2);
    click("searchBtn");
    json st = state();
    ASSERT_TRUE(visible(st, "buyMoreRubyPanel"));
    EXPECT_EQ(text(st, "rubiesPanelInfoTxt"), "Not enough rubies: a hint costs 5. Earn more here:");
    ASSERT_TRUE(visible(st, "rubiesPanelVideoBtn"));
    // The level is paused behind the panel, so eight seconds later the time must be the same: none
    // run off and none granted.
    const int left = st["level"]["timeLineCurrent"];
    click("rubiesPanelVideoBtn");
    send({{"cmd", "advance"}, {"seconds", 8}});
    st = state();
    // 4 + 2 = 6.
    EXPECT_EQ(rubies(), 6);
    EXPECT_EQ(text(st, "rubiesPanelRubyTxt"), "6");
    EXPECT_EQ(text(st, "remainTxt"), "1");
    EXPECT_EQ(st["level"]["timeLineCurrent"], left) << "no time given";
    EXPECT_TRUE(visible(st, "buyMoreRubyPanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], true) << "paused behind the panel until it closes";
    click("rubiesPanelCloseBtn");
    EXPECT_EQ(state()["level"]["isPausingGame"], false);
}

}  // namespace
}  // namespace tw
