// The battle lobby on the real scene files: the history rows, the intro, the online text, the
// back key's order, the rewarded video once per visit and the avatar tween.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "battle/BattleBox.h"
#include "engine/Math.h"

namespace tw {
namespace {

// Plays the lobby through clicks, the back key and stored values, and reads the outcome from the
// driver's state, the scene's nodes and the sounds. What the history rows and the first totals
// show is written to the store before loadLobby, because the lobby reads it when it opens. Delays
// are tested by advancing the game by seconds or frames. Where a test calls sounds() and ignores
// the result, it does so to set aside earlier sounds before the action it checks.
struct LobbyTest : LobbyFixture {};

// The id is made from the name, so "winner" gets "id_winner" and the entries of a test differ
// without naming ids.
BattleItem item(const std::string& name, const std::string& avatar, bool win, int cups) {
    BattleItem b;
    b.user_id = "id_" + name;
    b.username = name;
    b.avatar_url = avatar;
    b.isWin = win;
    b.rewardCups = cups;
    return b;
}

TEST_F(LobbyTest, AnEmptyHistoryShowsTheIntroAndNoRow) {
    startWith({{"online", true}});
    storeSet("weekly_cups", 57);
    storeSet("ruby_total", 41);
    loadLobby();
    nlohmann::json l = lobby();
    EXPECT_TRUE(l["intro"]);
    // The ten rows exist even without history and are merely hidden. The size is asserted first,
    // because the loop below would pass on an empty list without checking anything.
    ASSERT_EQ(l["rows"].size(), 10u);
    for (auto& r : l["rows"]) EXPECT_FALSE(r["visible"]) << r;
    EXPECT_EQ(l["cups"], "57");
    EXPECT_EQ(l["rubies"], "41");
    EXPECT_TRUE(visible("introText"));
    EXPECT_TRUE(contains(sounds(), "bgBattle"));
}

TEST_F(LobbyTest, RowsShowEachBattleInItsVerdictsColour) {
    startWith();
    // Names and avatars come from other players: markup stays text, addresses are not fetched.
    const std::vector<BattleItem> history = {
        item("winner", "3", true, 7),
        item("<color=#FF0000FF>red</color>", "12", false, -2),
        item("far_away", "http://example.com/a.png", true, 1),
        item("letters", "ab", false, -2),
    };
    // Row i shows history entry i, so the order of this vector is the order on the screen.
    for (size_t i = 0; i < history.size(); ++i) addHistory(static_cast<int>(i), history[i]);
    loadLobby();
    nlohmann::json l = lobby();
    EXPECT_FALSE(l["intro"]);
    // The two colours come from the row's own component, so the test follows a change of them in
    // the scene.
    const std::string win = formatColor(node("battleBox0")->controller<BattleBox>()->winColor);
    const std::string lose = formatColor(node("battleBox0")->controller<BattleBox>()->loseColor);
    struct Expect {
        const char* username;
        const char* avatar;
        const char* status;
        const char* cups;
        // A reference to win or lose above, which both outlive the table.
        const std::string& color;
    };
    // An avatar given as a number is used as it is, while an address or letters fall back to
    // avatar 0. A gain carries a plus sign, and a loss brings its own minus.
    const Expect expected[] = {
        {"winner", "avatar/3", "YOU WON!", "+7", win},
        {"<color=#FF0000FF>red</color>", "avatar/12", "YOU LOST!", "-2", lose},
        {"far_away", "avatar/0", "YOU WON!", "+1", win},
        {"letters", "avatar/0", "YOU LOST!", "-2", lose},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json& r = l["rows"][i];
        EXPECT_TRUE(r["visible"]);
        EXPECT_EQ(r["username"], expected[i].username);
        EXPECT_EQ(r["avatar"], expected[i].avatar);
        EXPECT_EQ(r["status"]["text"], expected[i].status);
        EXPECT_EQ(r["status"]["color"], expected[i].color);
        EXPECT_EQ(r["cups"]["text"], expected[i].cups);
        EXPECT_EQ(r["cups"]["color"], expected[i].color);
    }
    for (size_t i = history.size(); i < 10; ++i) EXPECT_FALSE(l["rows"][i]["visible"]) << i;
    // If both colours were equal, the colour checks above could not tell a win from a loss.
    EXPECT_NE(win, lose);
}

TEST_F(LobbyTest, TheOnlineTextFollowsTheDevicesNetwork) {
    struct Case {
        bool online;
        const char* text;
        const char* color;
    };
    for (const Case& c : {Case{true, "Online", "#00FF00FF"}, Case{false, "Offline", "#FF0000FF"}}) {
        SCOPED_TRACE(c.text);
        // The game is started again for each case, since the network state is given with the start
        // command.
        startWith({{"online", c.online}});
        loadLobby();
        nlohmann::json l = lobby();
        EXPECT_EQ(l["online"]["text"], c.text);
        EXPECT_EQ(l["online"]["color"], c.color);
    }
}

TEST_F(LobbyTest, TheBackKeyClosesTheLobbysPanelsInItsFixedOrder) {
    startWith();
    loadLobby();
    // Opened last, the legendary list is on top; the fixed order still closes the weekly
    // reward panel first.
    click("btnWeeklyReward");
    click("btnLegends");
    EXPECT_EQ(lobby()["openPanels"], nlohmann::json({"weeklyRewardPanel", "legendaryPanel"}));
    sounds();
    back();
    EXPECT_EQ(lobby()["openPanels"], nlohmann::json({"legendaryPanel"}));
    EXPECT_TRUE(contains(sounds(), "touch"));
    back();
    EXPECT_EQ(lobby()["openPanels"], nlohmann::json::array());

    // All seven at once: one a press, in the order, then the title.
    const std::vector<std::string> order = {"weekcupPanel", "rewardInfoPanel", "weeklyRewardPanel",
                                            "legendaryPanel", "rewardValuePanel", "mycupsPanel",
                                            "previousTopCupsPanel"};
    // The panels are switched on directly, not through their buttons, so that all seven are open
    // together.
    for (auto it = order.rbegin(); it != order.rend(); ++it) node(*it)->setActive(true);
    // Press i has to close order[i] and nothing else: six panels are left after the first press
    // and none after the seventh. Only the eighth press, below, leaves for the title.
    for (size_t i = 0; i < order.size(); ++i) {
        back();
        nlohmann::json open = lobby()["openPanels"];
        EXPECT_EQ(open.size(), order.size() - i - 1);
        EXPECT_FALSE(contains(open, order[i])) << order[i];
    }
    EXPECT_EQ(scene(), "Battle");
    back();
    EXPECT_EQ(scene(), "Title");
}

TEST_F(LobbyTest, EveryPanelButtonOpensItsPanelAndTheCloseButtonsCloseThem) {
    startWith();
    loadLobby();
    struct Case {
        const char* button;
        const char* panel;
        const char* closeButton;  // nullptr: the panel closes itself (or by the back key)
    };
    const Case cases[] = {
        {"btnWeeklyReward", "weeklyRewardPanel", "weeklyRewardCloseBtn"},
        {"btnRewardInfo", "rewardInfoPanel", "rewardInfoCloseBtn"},
        {"btnLegends", "legendaryPanel", nullptr},
        {"btnMyCups", "mycupsPanel", nullptr},
        {"btnPreviousTop", "previousTopCupsPanel", nullptr},
        {"btnWeeklyCups", "weekcupPanel", nullptr},
        {"cupsBox", "weekcupPanel", nullptr},
        {"rubyBox", "buyMoreRubyPanel", "rubiesPanelCloseBtn"},
    };
    // Each case closes its own panel again, so the next button is pressed with that panel out of
    // the way. weekcupPanel is tested twice because two controls open it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        sounds();
        click(c.button);
        EXPECT_TRUE(visible(c.panel));
        EXPECT_TRUE(contains(sounds(), "touch"));
        if (c.closeButton)
            click(c.closeButton);
        else
            back();
        EXPECT_FALSE(visible(c.panel));
    }
    // Five of the cases closed their panel with the back key, and none of those presses may have
    // left the lobby.
    EXPECT_EQ(scene(), "Battle");
}

TEST_F(LobbyTest, TheVideoButtonShowsOncePerVisit) {
    startWith();
    // These lengths set the waits below: a video takes 1 s to load and 1 s to play. No primary
    // provider is set.
    send({{"cmd", "ads"}, {"primary", "none"}, {"videoSeconds", 1}, {"loadSeconds", 1}});
    storeSet("ruby_total", 10);
    loadLobby();
    // Nothing has loaded yet, so the button is still hidden at the start of the visit.
    EXPECT_FALSE(lobby()["videoButton"]);
    advanceSeconds(2.5);  // the provider's load, then the lobby's check
    ASSERT_TRUE(lobby()["videoButton"]);
    click("rewardedVideoButton");
    EXPECT_FALSE(lobby()["videoButton"]);
    advanceSeconds(1.5);  // the sponsor card's second, then the reward
    // The reward is 2 rubies on top of the stored 10, and the lobby's own text has to follow the
    // store.
    EXPECT_EQ(storeInt("ruby_total"), 12);
    EXPECT_EQ(lobby()["rubies"], "12");
    EXPECT_TRUE(visible("rewardNotificationPanel"));
    EXPECT_EQ(text("rewardedTxt"), "+2");
    click("rewardCloseBtn");
    // The next video loads, but this visit has had its button.
    advanceSeconds(3);
    // A loaded video proves that the button stays hidden because of this visit, not for want of a
    // video.
    EXPECT_TRUE(state()["rewards"]["anyReady"]);
    EXPECT_FALSE(lobby()["videoButton"]);
    // A new visit offers it again.
    loadLobby();
    advanceSeconds(1.5);  // the first check finds the loaded video
    EXPECT_TRUE(lobby()["videoButton"]);
}

TEST_F(LobbyTest, ARowsAvatarShrinksAndGrowsBackWhenTapped) {
    startWith();
    addHistory(0, item("tapme", "4", true, 3));
    loadLobby();
    Node* avatar = node("battleBox0Avatar");
    ASSERT_NE(avatar, nullptr);
    sounds();
    click("battleBox0");
    EXPECT_TRUE(contains(sounds(), "touch"));
    // Frame by frame: down to 0.2 by 0.1 s, back to full size 0.2 s later.
    float smallest = 1;
    int smallestFrame = 0;
    // At 60 frames a second the turn at 0.1 s falls on frame 6 and the end at 0.3 s on frame 18.
    // The 24 frames leave some room after it, so the last scale checked is the resting one.
    for (int frame = 1; frame <= 24; ++frame) {
        advance(1);
        // The strict comparison keeps the first frame that reached the smallest scale, even if
        // later frames hold it.
        if (avatar->scale().x < smallest) {
            smallest = avatar->scale().x;
            smallestFrame = frame;
        }
    }
    EXPECT_NEAR(smallest, BattleBox::kPressedScale, 0.07);  // within a frame of the turn
    EXPECT_NEAR(smallestFrame, 6, 1);
    EXPECT_NEAR(avatar->scale().x, 1.0f, 1e-3);
    EXPECT_NEAR(avatar->scale().y, 1.0f, 1e-3);
}

TEST_F(LobbyTest, AReminderAnnouncesItsRubiesOnTheLobbysRewardPanel) {
    startWith();
    storeSet("ruby_total", 30);
    loadLobby();
    const int before = 30;
    nlohmann::json a = send({{"cmd", "foreground"}, {"id", 9}, {"data", "free_rubies_10"}});
    ASSERT_EQ(a["ok"], true) << a;
    EXPECT_EQ(storeInt("ruby_total"), before + 10);
    // The rubies are in the store at once, 30 + 10 = 40, but the panel comes after a delay: still
    // hidden right after the command, shown by 0.6 s.
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    advanceSeconds(0.6);
    EXPECT_TRUE(visible("rewardNotificationPanel"));
    EXPECT_EQ(text("rewardedTxt"), "+10");
    EXPECT_EQ(lobby()["rubies"], std::to_string(before + 10));
    // The back key closes the panel before it leaves the lobby.
    back();
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    EXPECT_EQ(scene(), "Battle");
}

TEST_F(LobbyTest, TheBattleButtonMatchesAndTheBackKeyLeavesTheMatchingPanelFirst) {
    startWith({{"online", false}});
    // Without the login flag the lobby's battle button would do nothing, and no matching panel
    // would open.
    storeSet("account_logined", 1);
    loadLobby();
    sounds();
    click("btnBattle");
    EXPECT_TRUE(contains(sounds(), "touch"));
    nlohmann::json m = state()["matching"];
    ASSERT_TRUE(m["open"]) << m;
    // Being offline ends the matching before a request, so the text and the close button can be
    // checked without waiting.
    EXPECT_EQ(m["infoText"], "Network not found");
    EXPECT_TRUE(m["closeButton"]);
    back();
    // The first press only closes the matching panel, and the scene stays the lobby.
    EXPECT_FALSE(state()["matching"]["open"]);
    EXPECT_EQ(scene(), "Battle");
}

}  // namespace
}  // namespace tw
