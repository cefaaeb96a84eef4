// The back key and the stacking of panels on the title and play screens: a panel that opens
// lies above every open one, and the back key closes the topmost first.
#include "LevelEndFixture.h"
#include "TitleFixture.h"
#include "engine/Engine.h"
#include "menus/TitleCanvasHandler.h"
#include "play/GameManager.h"

namespace tw {
namespace {

using nlohmann::json;

// True when the UI hit test at the screen's centre lands in `panel` (or one of its objects).
bool takesTheCentre(Engine& engine, const std::string& panel) {
    Scene& s = engine.scene();
    Node* hit = s.uiHitTest({float(s.camera().screenWidth()) / 2, float(s.camera().screenHeight()) / 2});
    for (Node* n = hit; n; n = n->parent())
        if (n->name() == panel) return true;
    return false;
}

TEST_F(TitleFixture, BackKeyClosesHelpAndTheLevelPickerBeforeAskingToQuit) {
    startTitle();
    const std::pair<const char*, const char*> cases[] = {
        {"helpButton", "helpPanel"},
        {"classicLevels", "levelPickerPanel"},
    };
    for (auto [button, panel] : cases) {
        click(button);
        ASSERT_TRUE(visible(panel)) << panel;
        back();
        EXPECT_FALSE(visible(panel)) << panel;
        EXPECT_FALSE(visible("quitPanel")) << panel;
        // With nothing open the back key asks to quit, as before.
        back();
        EXPECT_TRUE(visible("quitPanel")) << panel;
        back();
        EXPECT_FALSE(visible("quitPanel")) << panel;
    }
}

TEST_F(TitleFixture, BackKeyClosesTheLanguageListBeforeTheSettings) {
    startTitle();
    click("settingButton");
    click("langButton");
    ASSERT_TRUE(visible("langOptionPanel"));
    back();
    EXPECT_FALSE(visible("langOptionPanel"));
    EXPECT_TRUE(visible("settingPanel"));
    back();
    EXPECT_FALSE(visible("settingPanel"));
}

TEST_F(TitleFixture, RewardPanelIsClosedByTheBackKeyAndAQuitPanelOpensAboveIt) {
    startTitle();
    ASSERT_NE(TitleCanvasHandler::instance, nullptr);
    TitleCanvasHandler::instance->showRewardNotificationPanel();
    ASSERT_TRUE(visible("rewardNotificationPanel"));
    back();
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    EXPECT_FALSE(visible("quitPanel"));

    // Opened in either order, the later panel takes the pointer.
    Engine& engine = session->host().engine();
    TitleCanvasHandler::instance->showRewardNotificationPanel();
    click("quitButton");
    EXPECT_TRUE(takesTheCentre(engine, "quitPanel"));
    back();  // the reward card is still open: the quit panel above it is not the first to go
    EXPECT_FALSE(visible("rewardNotificationPanel"));
    EXPECT_TRUE(visible("quitPanel"));
    back();
    EXPECT_FALSE(visible("quitPanel"));

    click("quitButton");
    TitleCanvasHandler::instance->showRewardNotificationPanel();
    EXPECT_TRUE(takesTheCentre(engine, "rewardNotificationPanel"));
    EXPECT_FALSE(takesTheCentre(engine, "quitPanel"));
}

struct PlayPanels : PlayFixture {};

TEST_F(PlayPanels, BackKeyClosesTheCollectionPanelWithoutPausing) {
    startPlay({});
    click("collectionIconBtn");
    json st = state();
    ASSERT_TRUE(visible(st, "collectionPanel"));
    send({{"cmd", "back"}});
    st = state();
    EXPECT_FALSE(visible(st, "collectionPanel"));
    EXPECT_FALSE(visible(st, "pausedPanel"));
    send({{"cmd", "back"}});
    EXPECT_TRUE(visible(state(), "pausedPanel"));
}

TEST_F(PlayPanels, PlusFifteenSecondsHidesBehindTheSaveMeOfferAndTheEndPanels) {
    const struct {
        const char* panel;
        bool win;
    } cases[] = {{"saveMePanel", false}, {"winPanel", true}};
    for (const auto& c : cases) {
        startPlay({.rubies = 0});
        advance(31);
        ASSERT_TRUE(visible(state(), "reward15sBtn")) << c.panel;
        if (c.win) {
            clearBoard();
            advance(1);
        } else {
            runDownTo(0);
            advance(0);
        }
        json st = state();
        ASSERT_TRUE(visible(st, c.panel));
        EXPECT_FALSE(visible(st, "reward15sBtn")) << c.panel;
        // The availability check runs on while the panel is open (real-time videos stay ready).
        send({{"cmd", "advance"}, {"seconds", 5}});
        EXPECT_FALSE(visible(state(), "reward15sBtn")) << c.panel;
    }
}

TEST_F(PlayPanels, TimeBarTurnsAmberThenRedAndPulsing) {
    startPlay({});
    GameManager& gm = *GameManager::instance;
    Node* bar = session->host().engine().scene().find("timeLineBar");
    ASSERT_NE(bar, nullptr);
    const Color green{0x66, 0xBB, 0x6A, 0xFF}, amber{0xFF, 0xB3, 0x00, 0xFF}, red{0xE5, 0x39, 0x35, 0xFF};
    const struct {
        int left;
        Color color;
        const char* state;
    } cases[] = {{120, green, "TimeCalm"}, {30, green, "TimeCalm"},    {29, amber, "TimeCalm"},
                 {10, amber, "TimeCalm"},  {9, red, "TimeRunningOut"}, {1, red, "TimeRunningOut"},
                 {45, green, "TimeCalm"}};
    for (const auto& c : cases) {
        gm.timeLineCurrent = c.left;
        gm.updateUITimeLine();
        EXPECT_EQ(bar->color(), c.color) << c.left;
        EXPECT_EQ(bar->parent()->currentState(), c.state) << c.left;
    }
    EXPECT_EQ(text(state(), "timeSecondTxt"), "0:45");
}

}  // namespace
}  // namespace tw
