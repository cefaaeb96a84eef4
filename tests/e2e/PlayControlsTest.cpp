// The play screen's controls through the driver: the hint and its refund, the back key's
// order, the +15 s button, the collections, the pause panel's switches, battle play.
#include <gmock/gmock.h>

#include "LevelEndFixture.h"
#include "engine/Engine.h"
#include "play/PlayCanvasHandler.h"
#include "state/Config.h"

namespace tw {
namespace {

using nlohmann::json;

// Fixture helpers shared by the tests below: a small board with known cells, a polling wait, and a
// look at which picture a node shows.
struct PlayControls : PlayFixture {
    // Two pairs, so a hint and a match leave a level running.
    void twoPairBoard() {
        // The outer ring of zeros is the empty border, so cells count from 0 with the border
        // included: the pair of 1s lies at (1,1) and (1,2), the pair of 2s at (2,1) and (2,2).
        // Tests that tap fixed cells rely on this layout.
        json a = send(
            {{"cmd", "setBoard"}, {"picInfos", {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 2, 2, 0}, {0, 0, 0, 0}}}});
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_EQ(a["ok"], true) << a;
    }
    // Runs frames until a condition on the state holds (at most `seconds`).
    template <class F>
    json waitFor(F ok, double seconds) {
        // The condition is tested before the first step and then after each tenth of a second, so
        // 20 seconds means at most 200 steps. The last state comes back even when the condition
        // never held, so the caller has to check it.
        json st = state();
        for (int i = 0; i < int(seconds * 10) && !ok(st); ++i) {
            advance(0.1);
            st = state();
        }
        return st;
    }
    static std::string sprite(const std::string& name) {
        Node* n = Engine::get().scene().find(name);
        return n ? n->sprite() : "<none>";
    }
};

TEST_F(PlayControls, TheHintIsPaidOncePerPair) {
    // A hint costs 5 rubies, so 14 pays for exactly two: 14 to 9 to 4.
    startPlay({.rubies = 14});
    twoPairBoard();
    EXPECT_EQ(text(state(), "remainTxt"), "2");

    click("searchBtn");
    json st = state();
    EXPECT_EQ(rubies(), 9);
    EXPECT_EQ(text(st, "remainTxt"), "1");
    EXPECT_EQ(text(st, "rubyTotalTxt"), "9");
    EXPECT_EQ(count(st, "catchedGold"), 1);
    // A copy, because st is overwritten before these cells are tapped. Each entry is a row and a
    // column.
    const json shown = st["board"]["availableMatch"];
    // Both entries are indexed below, so the test must stop here if the hint shows no pair.
    ASSERT_EQ(shown.size(), 2u);

    // The same pair again is free.
    click("searchBtn");
    st = state();
    EXPECT_EQ(rubies(), 9);
    EXPECT_EQ(text(st, "remainTxt"), "1");
    EXPECT_EQ(count(st, "catchedGold"), 0);

    // After the pair goes, the next one is paid.
    send({{"cmd", "tapCell"}, {"row", shown[0][0]}, {"col", shown[0][1]}});
    send({{"cmd", "tapCell"}, {"row", shown[1][0]}, {"col", shown[1][1]}});
    advance(1);
    click("searchBtn");
    EXPECT_EQ(rubies(), 4);
    EXPECT_EQ(text(state(), "remainTxt"), "0");
}

TEST_F(PlayControls, HintWithoutRubiesPausesBehindTheRubiesPanel) {
    // One ruby short of the price of a hint.
    startPlay({.rubies = 4});
    advance(3);
    click("searchBtn");
    json st = state();
    EXPECT_EQ(rubies(), 4);
    EXPECT_TRUE(visible(st, "buyMoreRubyPanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], true);
    // Read while the panel holds play; five more seconds must leave it unchanged, and only closing
    // the panel lets it fall again.
    const int left = st["level"]["timeLineCurrent"];
    advance(5);
    EXPECT_EQ(state()["level"]["timeLineCurrent"], left);

    click("rubiesPanelCloseBtn");
    // The remaining time is a whole number, so play gets two seconds to bring it strictly below
    // the held value.
    advance(2);
    st = state();
    EXPECT_FALSE(visible(st, "buyMoreRubyPanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], false);
    EXPECT_LT(st["level"]["timeLineCurrent"].get<int>(), left);
}

TEST_F(PlayControls, BackKeyClosesTheTopmostPanelThenPausesAndContinues) {
    // Too few rubies for a hint, so the search button opens the first panel and its free button
    // stacks a second above it. The back key then has two panels to close before it pauses.
    startPlay({.rubies = 4, .plays = 6});
    click("searchBtn");  // the rubies panel, from the hint
    click("rubiesPanelFreeBtn");
    json st = state();
    ASSERT_TRUE(visible(st, "freeRubyPanel"));

    send({{"cmd", "back"}});
    st = state();
    EXPECT_FALSE(visible(st, "freeRubyPanel"));
    EXPECT_TRUE(visible(st, "buyMoreRubyPanel"));

    send({{"cmd", "back"}});
    st = state();
    EXPECT_FALSE(visible(st, "buyMoreRubyPanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], false) << "from the hint, play continues";

    send({{"cmd", "back"}});
    st = state();
    EXPECT_TRUE(visible(st, "pausedPanel"));
    // The pause is checked through the time scale as well as the panel: 0 while paused, 1 again
    // after the second back.
    EXPECT_EQ(st["timeScale"], 0.0);
    EXPECT_EQ(text(st, "pausedTxtLevel0"), "Level 1");

    send({{"cmd", "back"}});
    st = state();
    EXPECT_FALSE(visible(st, "pausedPanel"));
    EXPECT_EQ(st["timeScale"], 1.0);
    EXPECT_EQ(st["level"]["isPausingGame"], false);
}

// Out of sight (the page hidden, the window minimised or unfocused) a running level pauses as
// the back key pauses it, and back in sight it waits for the player; a level already held by a
// panel keeps that panel.
TEST_F(PlayControls, HiddenTheLevelPausesAndStaysPausedWhenShown) {
    startPlay({.rubies = 4});
    advance(3);
    Engine& engine = Engine::get();
    const int left = state()["level"]["timeLineCurrent"];
    engine.setHidden(true);
    json st = state();
    EXPECT_TRUE(visible(st, "pausedPanel"));
    EXPECT_EQ(st["timeScale"], 0.0);
    // Five seconds pass hidden and five more after showing; the time left must equal the value
    // read before hiding, so neither stretch may count.
    advance(5);
    engine.setHidden(false);
    advance(5);
    st = state();
    EXPECT_TRUE(visible(st, "pausedPanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], true);
    EXPECT_EQ(st["level"]["timeLineCurrent"], left);
    click("pausedContinueBtn");
    EXPECT_EQ(state()["level"]["isPausingGame"], false);

    click("searchBtn");  // too few rubies: play waits behind the rubies panel
    engine.setHidden(true);
    engine.setHidden(false);
    st = state();
    EXPECT_TRUE(visible(st, "buyMoreRubyPanel"));
    EXPECT_FALSE(visible(st, "pausedPanel"));
}

TEST_F(PlayControls, PlusFifteenSecondsOnceAfterThirtySecondsOfTimedPlay) {
    startPlay({});
    // 29 seconds and then 2 more put the two checks on either side of the 30th second.
    advance(29);
    EXPECT_FALSE(visible(state(), "reward15sBtn")) << "no check before the 30th second";
    advance(2);
    ASSERT_TRUE(visible(state(), "reward15sBtn"));

    click("reward15sBtn");
    json st = state();
    EXPECT_FALSE(visible(st, "reward15sBtn"));
    EXPECT_EQ(st["level"]["isPausingGame"], true);
    // Taken while the clock is held, so the bonus can be checked exactly: waitFor stops within a
    // tenth of a second of play resuming, before the clock has run on noticeably.
    const int left = st["level"]["timeLineCurrent"];
    st = waitFor([](const json& s) { return s["level"]["isPausingGame"] == false; }, 20);
    EXPECT_EQ(st["level"]["timeLineCurrent"], left + 15);
    EXPECT_EQ(st["timeScale"], 1.0);
    advance(10);
    EXPECT_FALSE(visible(state(), "reward15sBtn")) << "once per level";
}

TEST_F(PlayControls, PlusFifteenSecondsNeverInComfortableOrBattlePlay) {
    startPlay({.mode = 1});
    // 40 seconds is well past the point where the button appears in timed play, so its absence
    // here comes from the mode.
    advance(40);
    EXPECT_FALSE(visible(state(), "reward15sBtn"));
    EXPECT_TRUE(visible(state(), "pauseBtn"));

    startPlay({.mode = 3});
    advance(40);
    json st = state();
    EXPECT_FALSE(visible(st, "reward15sBtn"));
    EXPECT_FALSE(visible(st, "pauseBtn"));
    EXPECT_TRUE(visible(st, "closeBtn"));
    // The back key pauses battle play too.
    send({{"cmd", "back"}});
    EXPECT_TRUE(visible(state(), "pausedPanel"));
    send({{"cmd", "back"}});
    // The close button leaves the battle: it ends as if its time had run out, the result panel
    // says why, and its own button returns to the battle lobby.
    click("closeBtn");
    advance(0);
    st = state();
    // The battle is over but its result shows on the play scene; the lobby loads only after the
    // panel's own button is clicked.
    EXPECT_EQ(st["scene"], "Main");
    EXPECT_EQ(st["battle"]["ended"], true);
    EXPECT_EQ(st["battle"]["endReason"], "left");
    EXPECT_TRUE(visible(st, "BattleEndUI"));
    EXPECT_TRUE(visible(st, "battleEndReasonTxt"));
    click("battleEndBackBtn");
    advance(0);
    st = state();
    EXPECT_EQ(st["scene"], "Battle");
    // Normal speed must be restored on the way out, or the lobby would start with time stopped.
    EXPECT_EQ(st["timeScale"], 1.0);
}

TEST_F(PlayControls, WithoutAVideoTheVideoButtonsOnlyRefuse) {
    startPlay({.mode = 0, .difficulty = 4, .level = 19, .rubies = 0});
    // Both sources are emptied, so neither can stand in for the other.
    ASSERT_EQ(send({{"cmd", "ads"}, {"primary", "none"}, {"secondary", "none"}})["ok"], true);
    advance(40);
    json st = state();
    EXPECT_FALSE(visible(st, "reward15sBtn")) << "shown only while a video is ready";
    const int left = st["level"]["timeLineCurrent"];
    ASSERT_NE(PlayCanvasHandler::instance, nullptr);
    // Called directly because the button is hidden; this checks that the handler itself refuses
    // when no video is ready.
    PlayCanvasHandler::instance->ClickReward15s();
    st = state();
    EXPECT_EQ(st["sounds"], json::array({"catchedRock"}));
    EXPECT_EQ(st["level"]["isPausingGame"], false);
    EXPECT_EQ(st["level"]["timeLineCurrent"], left);

    // The save-me offer stays open and play stays paused.
    advance(left);
    ASSERT_TRUE(visible(state(), "saveMePanel"));
    click("saveMeVideoBtn");
    st = state();
    EXPECT_EQ(st["sounds"], json::array({"catchedRock"}));
    EXPECT_TRUE(visible(st, "saveMePanel"));
    EXPECT_EQ(st["level"]["isPausingGame"], true);
    EXPECT_EQ(st["timeScale"], 0.0);
}

TEST_F(PlayControls, ChoosingACollectionStoresItAndRedrawsTheSamePairs) {
    startPlay({});
    twoPairBoard();
    json st = state();
    EXPECT_EQ(sprite("collectionIconBtn"), "pics/animal2/1");
    EXPECT_FALSE(st["controls"]["collectionBtn0"]["enabled"].get<bool>());
    // Kept to show that a new collection changes only the pictures drawn, not the pair numbers on
    // the board.
    const json before = st["board"]["picInfos"];

    click("collectionIconBtn");
    EXPECT_TRUE(visible(state(), "collectionPanel"));
    click("collectionBtn2");
    advance(1);
    st = state();
    EXPECT_EQ(storeString("current_collection"), "sea");
    EXPECT_FALSE(visible(st, "collectionPanel"));
    EXPECT_TRUE(st["controls"]["collectionBtn0"]["enabled"].get<bool>());
    EXPECT_FALSE(st["controls"]["collectionBtn2"]["enabled"].get<bool>());
    EXPECT_EQ(sprite("collectionIconBtn"), "pics/sea/1");
    EXPECT_EQ(st["board"]["picInfos"], before);
    // Every tile now shows a picture of the new collection.
    int sea = 0, other = 0;
    // Counts only sprites under "pics/" whose parent is tagged picitem, which leaves out the
    // collection icon and other parts of the screen. rfind with position 0 is a prefix test.
    Engine::get().scene().forEach([&](Node& n) {
        if (!n.parent() || n.parent()->tag() != "picitem" || n.sprite().rfind("pics/", 0) != 0) return;
        if (n.sprite().rfind("pics/sea/", 0) == 0)
            ++sea;
        else
            ++other;
    });
    // Two pairs make four tiles.
    EXPECT_EQ(sea, 4);
    EXPECT_EQ(other, 0);

    // The next level starts with it.
    startPlay({});
    EXPECT_EQ(sprite("collectionIconBtn"), "pics/sea/1");
    EXPECT_FALSE(state()["controls"]["collectionBtn2"]["enabled"].get<bool>());
}

TEST_F(PlayControls, AnUnknownStoredCollectionLeavesBlankTilesThatStillPlay) {
    startPlay({});
    Config::setCurrentCollection("nosuch");  // through Config: it caches the collection
    // Main is loaded again after the name changes, so the play screen is set up with the unknown
    // collection from the start.
    ASSERT_EQ(send({{"cmd", "load"}, {"scene", "Main"}})["ok"], true);
    advance(0);
    twoPairBoard();
    json st = state();
    for (int i = 0; i < 4; ++i) {
        const std::string b = "collectionBtn" + std::to_string(i);
        EXPECT_TRUE(st["controls"][b]["enabled"].get<bool>()) << b << ": none is the current one";
    }
    EXPECT_EQ(sprite("collectionIconBtn"), "");
    int blank = 0, other = 0;
    Engine::get().scene().forEach([&](Node& n) {
        if (!n.parent() || n.parent()->tag() != "picitem" || n.sprite().rfind("pics/", 0) != 0) return;
        ++(n.sprite().rfind("pics/nosuch/", 0) == 0 ? blank : other);
    });
    EXPECT_GE(blank, 4) << "tiles name pictures that do not exist and are drawn blank";
    EXPECT_EQ(other, 0);
    // The pair of 1s from twoPairBoard; matching goes by the board's numbers, so a missing picture
    // must not stop it.
    ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 1}, {"col", 1}})["ok"], true);
    ASSERT_EQ(send({{"cmd", "tapCell"}, {"row", 1}, {"col", 2}})["ok"], true);
    EXPECT_EQ(state()["level"]["scoreCount"], 1) << "blank tiles still match";

    // Picking a known collection must recover from the bad stored name.
    click("collectionIconBtn");
    click("collectionBtn0");
    advance(1);
    EXPECT_EQ(storeString("current_collection"), "animal2");
    EXPECT_EQ(sprite("collectionIconBtn"), "pics/animal2/1");
}

TEST_F(PlayControls, PauseSwitchesFollowAndChangeTheSoundController) {
    startPlay({});
    click("pauseBtn");
    json st = state();
    EXPECT_EQ(st["controls"]["tgSound"]["on"], true);
    EXPECT_EQ(st["controls"]["tgMusic"]["on"], true);
    click("tgSound");
    click("tgMusic");
    EXPECT_EQ(storeString("sound_on"), "off");
    EXPECT_EQ(storeString("music_on"), "off");
    click("pausedContinueBtn");

    // A second start checks that the switches show the stored "off" values instead of returning to
    // on.
    startPlay({});
    click("pauseBtn");
    st = state();
    EXPECT_EQ(st["controls"]["tgSound"]["on"], false);
    EXPECT_EQ(st["controls"]["tgMusic"]["on"], false);
    // Only the sound is switched back, which shows that a switch starting in the off position
    // still toggles and stores "on".
    click("tgSound");
    EXPECT_EQ(storeString("sound_on"), "on");
}

}  // namespace
}  // namespace tw
