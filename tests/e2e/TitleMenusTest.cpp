/*
 * Drives the title scene through its menus by sending driver commands, then checks the control
 * states, stored values and sounds that come back. Most tests start the scene, write store keys,
 * and load the scene again, because stored values are picked up when the title is built or a panel
 * closes. Reading any control also collects the sounds played so far, and sounds() hands them over
 * and empties the list. A bare sounds() call therefore discards earlier noise so that the next
 * check sees just what follows it. Loading a scene is followed by one frame before anything is
 * read.
 */
#include <set>

#include "TitleFixture.h"
#include "engine/Node.h"
#include "menus/GUISound.h"
#include "menus/TitleCanvasHandler.h"

namespace tw {

using nlohmann::json;

TEST_F(TitleFixture, FreshInstallShowsThirtyRubiesLevelOneAndNormal) {
    startTitle();
    EXPECT_EQ(text("rubyTotalTxt"), "30");
    EXPECT_EQ(text("rubyTotalTxt1"), "30");
    for (const char* l : {"scoreLevel0", "scoreLevel1", "scoreLevel2"}) EXPECT_EQ(text(l), "1/1000") << l;
    // Exactly one difficulty toggle is on, and a fresh store selects number 1.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(on("toggle" + std::to_string(i)), i == 1) << i;
    EXPECT_TRUE(on("tgSound"));
    EXPECT_TRUE(on("tgMusic"));
    EXPECT_FALSE(visible("giftBoxButton"));
    EXPECT_FALSE(visible("settingPanel"));
    EXPECT_FALSE(visible("quitPanel"));
    EXPECT_EQ(text("classicName"), "CLASSIC");
    EXPECT_TRUE(contains(sounds(), "bgMusic"));
}

TEST_F(TitleFixture, StoredProgressAndSwitchesShowOnTheFirstFrame) {
    startTitle();
    storeSet("ruby_total", 57);
    storeSet("game_difficulty", 3);
    storeSet("mode_1_3_current_level", 42);
    storeSet("music_on", "off");
    storeSet("rate_for_gift", 1);
    // Drops the bgMusic of the first start. Without this the check at the end would find it and
    // fail although the second visit was silent.
    sounds();
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    EXPECT_EQ(text("rubyTotalTxt"), "57");
    EXPECT_EQ(text("scoreLevel0"), "1/1000");
    // The key reads mode_<mode>_<difficulty>_current_level, so mode_1_3 shows on label 1 once
    // difficulty 3 is stored. Mode 0 has no entry for that difficulty and falls back to level 1.
    EXPECT_EQ(text("scoreLevel1"), "42/1000");
    EXPECT_TRUE(on("toggle3"));
    EXPECT_FALSE(on("toggle1"));
    EXPECT_TRUE(on("tgSound"));
    EXPECT_FALSE(on("tgMusic"));
    EXPECT_TRUE(visible("giftBoxButton"));
    json heard = sounds();
    EXPECT_FALSE(contains(heard, "bgMusic")) << heard;
}

TEST_F(TitleFixture, DifficultyChosenInSettingsUpdatesTheLevelsOnClose) {
    startTitle();
    // Three different levels, one for each mode at difficulty 4, so that a label showing the wrong
    // mode's counter is caught.
    storeSet("mode_0_4_current_level", 7);
    storeSet("mode_1_4_current_level", 3);
    storeSet("mode_2_4_current_level", 12);
    click("settingButton");
    EXPECT_TRUE(visible("settingPanel"));
    EXPECT_TRUE(contains(sounds(), "touch"));
    click("toggle4");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(on("toggle" + std::to_string(i)), i == 4) << i;
    EXPECT_TRUE(contains(sounds(), "timeTick"));
    // The choice is stored at the tap, before the panel closes; only the level labels wait for the
    // close.
    EXPECT_EQ(storeInt("game_difficulty"), 4);
    EXPECT_EQ(text("scoreLevel0"), "1/1000");  // refreshed when the panel closes
    // Tapping the toggle that is on leaves it on.
    click("toggle4");
    EXPECT_TRUE(on("toggle4"));
    click("btnSettingClose");
    EXPECT_FALSE(visible("settingPanel"));
    EXPECT_EQ(text("scoreLevel0"), "7/1000");
    EXPECT_EQ(text("scoreLevel1"), "3/1000");
    EXPECT_EQ(text("scoreLevel2"), "12/1000");
    // Opening the settings again shows the difficulty chosen.
    click("settingButton");
    EXPECT_TRUE(on("toggle4"));
    EXPECT_FALSE(on("toggle1"));
}

TEST_F(TitleFixture, SoundAndMusicSwitchesOfTheSettingsAreStoredAndObeyed) {
    startTitle();
    ASSERT_NE(GUISound::instance, nullptr);
    Node* music = GUISound::instance->bgMusic;
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    click("settingButton");
    click("tgSound");
    EXPECT_FALSE(on("tgSound"));
    EXPECT_EQ(storeString("sound_on"), "off");
    // Discards what was heard up to the switch, so the empty list below speaks for the toggle
    // alone.
    sounds();
    click("toggle2");
    EXPECT_EQ(sounds(), json::array()) << "effects are off";
    click("tgSound");
    EXPECT_EQ(storeString("sound_on"), "on");
    click("tgMusic");
    EXPECT_EQ(storeString("music_on"), "off");
    EXPECT_FALSE(music->isPlaying());
    click("tgMusic");
    EXPECT_EQ(storeString("music_on"), "on");
    EXPECT_TRUE(music->isPlaying());
    // Leaves music off and sound on, two different values, so the reload shows that each switch is
    // restored from its own key.
    click("tgMusic");
    // The next visit shows the stored switches and starts no music.
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    EXPECT_TRUE(on("tgSound"));
    EXPECT_FALSE(on("tgMusic"));
    // Read through the instance again, because the earlier music pointer belongs to the scene that
    // was replaced.
    EXPECT_FALSE(GUISound::instance->bgMusic->isPlaying());
}

TEST_F(TitleFixture, MenuControlsPlayTheirSounds) {
    startTitle();
    storeSet("number_of_play", 6);
    // The gift button is hidden on a fresh install; this value makes it show after the reload, so
    // the last two steps can click it.
    storeSet("rate_for_gift", 1);
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    sounds();
    const json touch = json::array({"touch"}), none = json::array();
    const std::pair<const char*, json> steps[] = {
        {"settingButton", touch},
        {"toggle3", json::array({"timeTick"})},
        {"btnSettingClose", touch},
        {"helpButton", touch},
        {"btnHelpNext", touch},
        {"btnHelpClose", touch},
        {"quitButton", json::array({"catchedRock"})},
        {"btnQuitContinue", touch},
        {"rubyBox", touch},
        {"rubiesPanelFreeBtn", touch},
        {"freeRubyCloseBtn", none},
        {"rubiesPanelCloseBtn", none},
        {"giftBoxButton", touch},
        {"giftCloseBtn", touch},
    };
    // The order matters: steps open the panels that later steps click in, and toggle3 ticks
    // because the settings are open. Whole lists are compared, so an extra sound fails as surely
    // as a missing one.
    for (const auto& [control, heard] : steps) {
        click(control);
        EXPECT_EQ(sounds(), heard) << control;
    }
    // A difficulty chosen while the settings are closed ticks nothing but still counts.
    ASSERT_NE(TitleCanvasHandler::instance, nullptr);
    // Called directly on the handler, since the settings panel that holds the toggles is closed by
    // now.
    TitleCanvasHandler::instance->ClickActivateToggle(0);
    EXPECT_EQ(sounds(), none);
    EXPECT_EQ(storeInt("game_difficulty"), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(on("toggle" + std::to_string(i)), i == 0) << i;
}

// Each press does one thing: close the settings, then open the quit question, then dismiss that
// question. The third press does not quit, and the scene is still the title.
TEST_F(TitleFixture, BackKeyClosesSettingsThenAsksToQuitThenCloses) {
    startTitle();
    click("settingButton");
    sounds();
    back();
    EXPECT_FALSE(visible("settingPanel"));
    EXPECT_FALSE(visible("quitPanel"));
    EXPECT_EQ(sounds(), json::array({"touch"}));
    back();
    EXPECT_TRUE(visible("quitPanel"));
    EXPECT_EQ(sounds(), json::array({"catchedRock"}));
    back();
    EXPECT_FALSE(visible("quitPanel"));
    EXPECT_EQ(sounds(), json::array({"touch"}));
    EXPECT_EQ(scene(), "Title");
}

TEST_F(TitleFixture, QuitPanelQuitsThroughTheDeviceOrCarriesOn) {
    startTitle();
    click("quitButton");
    EXPECT_TRUE(visible("quitPanel"));
    click("btnQuitContinue");
    EXPECT_FALSE(visible("quitPanel"));
    click("quitButton");
    click("btnQuitExit");
    // The quit flag may be absent from the state, which counts as not quitting.
    EXPECT_EQ(state().value("quit", false), true);
}

TEST_F(TitleFixture, PlayButtonsStoreTheModeAndLoadMain) {
    const std::pair<const char*, int> buttons[] = {
        {"btnClassic", 0}, {"btnComfortable", 1}, {"btnChallenge", 2}};
    for (auto [button, mode] : buttons) {
        // Started anew for each button, because the previous click left the title for Main.
        startTitle();
        click(button);
        EXPECT_EQ(scene(), "Main") << button;
        EXPECT_EQ(storeInt("game_mode"), mode) << button;
    }
}

TEST_F(TitleFixture, LevelPickerShowsLevelsReachedAndStartsTheChosenOne) {
    startTitle();
    // Mode 2 at difficulty 1, the default, has reached level 25. With 20 slots to a page, levels
    // 21 to 25 fall on page 2, so slot 4 holds 25 and slot 5 is hidden.
    storeSet("mode_2_1_current_level", 25);
    click("challengeLevels");
    EXPECT_TRUE(visible("levelPickerPanel"));
    EXPECT_EQ(text("levelPickerPage"), "2/2");  // opens on the level played next
    EXPECT_EQ(text("levelSlot4"), "25");
    EXPECT_FALSE(visible("levelSlot5"));
    EXPECT_FALSE(enabled("levelPickerNext"));
    click("levelPickerPrev");
    EXPECT_EQ(text("levelPickerPage"), "1/2");
    EXPECT_EQ(text("levelSlot0"), "1");
    EXPECT_TRUE(visible("levelSlot19"));
    EXPECT_FALSE(enabled("levelPickerPrev"));
    click("levelSlot6");
    EXPECT_EQ(scene(), "Main");
    EXPECT_EQ(storeInt("game_mode"), 2);
    // Slot 6 on page 1 is level 1 + 6 = 7. Picking it overwrites the counter of 25 with 7.
    EXPECT_EQ(storeInt("mode_2_1_current_level"), 7);
    EXPECT_EQ(storeInt("mode_0_1_current_level"), 0);  // other counters untouched (never written)
}

TEST_F(TitleFixture, LevelPickerOfAFreshModeOffersLevelOneOnly) {
    startTitle();
    click("comfortableLevels");
    EXPECT_EQ(text("levelPickerPage"), "1/1");
    EXPECT_TRUE(visible("levelSlot0"));
    EXPECT_FALSE(visible("levelSlot1"));
    click("levelPickerClose");
    EXPECT_FALSE(visible("levelPickerPanel"));
    EXPECT_EQ(scene(), "Title");
}

// There are three pages and the panel opens on the first, so two clicks reach 3/3 and one more
// wraps round to page 0.
TEST_F(TitleFixture, HelpKeepsTheLastPageWithinAVisit) {
    startTitle();
    click("helpButton");
    EXPECT_TRUE(visible("helpPage0"));
    EXPECT_FALSE(visible("helpPage1"));
    click("btnHelpNext");
    click("btnHelpNext");
    EXPECT_TRUE(visible("helpPage2"));
    EXPECT_EQ(text("helpPageText"), "3/3");
    click("btnHelpClose");
    EXPECT_FALSE(visible("helpPanel"));
    click("helpButton");
    EXPECT_TRUE(visible("helpPage2"));
    click("btnHelpNext");
    EXPECT_TRUE(visible("helpPage0"));
    // A new visit starts on the first page.
    click("btnHelpNext");
    send({{"cmd", "load"}, {"scene", "Title"}});
    advance(1);
    click("helpButton");
    EXPECT_TRUE(visible("helpPage0"));
}

TEST_F(TitleFixture, BattleBackgroundIsOneOfTheFirstTwo) {
    std::set<std::string> seen;
    // Many seeds are tried because one start shows one background. The set must end up holding
    // both pictures and no third.
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        startTitle(1280, 720, seed);
        storeSet("game_mode", 3);
        send({{"cmd", "load"}, {"scene", "Title"}});
        advance(1);
        seen.insert(node("background")->sprite());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"bg/bg0", "bg/bg1"}));
}

TEST_F(TitleFixture, SoloModesShowTheirBackground) {
    startTitle();
    for (int mode : {0, 1, 2}) {
        storeSet("game_mode", mode);
        send({{"cmd", "load"}, {"scene", "Title"}});
        advance(1);
        EXPECT_EQ(node("background")->sprite(), "bg/bg" + std::to_string(mode));
    }
}

TEST_F(TitleFixture, BattleButtonLeadsToTheLobbyAndBack) {
    startTitle();
    storeSet("account_logined", 1);  // the lobby is for players with an account
    click("btnBattle");
    EXPECT_TRUE(visible("battleModePanel"));
    click("battleLobbyBtn");
    EXPECT_EQ(scene(), "Battle");
    // The lobby gets one frame before the back key is sent to it.
    advance(1);
    back();
    EXPECT_EQ(scene(), "Title");
}

TEST_F(TitleFixture, BackKeyClosesTheBattlePanelNotTheGame) {
    startTitle();
    // Stored first, as in the lobby test, so that the battle button opens its panel.
    storeSet("account_logined", 1);
    click("btnBattle");
    ASSERT_TRUE(visible("battleModePanel"));
    back();
    EXPECT_FALSE(visible("battleModePanel"));
    EXPECT_FALSE(visible("quitPanel"));
    // With the battle panel gone, the same key now reaches the quit question.
    back();
    EXPECT_TRUE(visible("quitPanel"));
}

}  // namespace tw
