/*
 * Sends pointer, text and key input through the engine and checks who receives it: a control, a
 * modal panel or the world. After sending events the tests step a frame before they read the
 * outcome; tap() does press, release and frame in one call. A press taken by the UI leaves
 * pointerWentDown() false, so game code sees only presses that reach the world. Bound handlers
 * report through ProbeLog, and tiles are found with the scene's hitTest().
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/DrawList.h"

namespace tw {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(EngineFixture, ButtonClickPassesSenderAndArgsAndKeepsThePressFromTheWorld) {
    load("Basic");
    frames(1);
    // On a screen 1280 px wide btnA is 100 px wide and 10 px in from the right, so it spans x from
    // 1170 to 1270 and 1220 is its middle.
    tap({1220, 35});
    EXPECT_THAT(ProbeLog::clicks, ElementsAre("A:btnA:7:seven"));
    EXPECT_FALSE(engine->input().pointerWentDown());
}

TEST_F(EngineFixture, DisabledHiddenAndCoveredControlsDoNotClick) {
    load("Basic");
    frames(1);
    Rect off = find("btnOff")->screenRect();
    tap(off.center());
    EXPECT_THAT(ProbeLog::clicks, IsEmpty()) << "disabled";
    EXPECT_FALSE(engine->input().pointerWentDown()) << "a disabled button still takes the press";

    find("btnA")->setActive(false);
    tap({1220, 35});
    EXPECT_THAT(ProbeLog::clicks, IsEmpty()) << "hidden";
    EXPECT_TRUE(engine->input().pointerWentDown()) << "a hidden button lets the press through";

    // The button is shown again so that the panel alone can stop the next tap at the same point.
    find("btnA")->setActive(true);
    find("pausePanel")->setActive(true);
    tap({1220, 35});
    EXPECT_THAT(ProbeLog::clicks, IsEmpty()) << "under a modal panel";
    Vec2 tilePx = engine->camera().worldToScreen(find("tile")->worldPosition());
    tap(tilePx);
    EXPECT_FALSE(engine->input().pointerWentDown()) << "the modal panel blocks the world too";
    tap(find("btnClose")->screenRect().center());
    // The whole list is compared, so this also shows that none of the earlier taps left a click.
    // The -1 and the empty end mean that this button passes no arguments.
    EXPECT_THAT(ProbeLog::clicks, ElementsAre("Close:btnClose:-1:"));
}

TEST_F(EngineFixture, PressThatLeavesTheButtonDoesNotClick) {
    load("Basic");
    frames(1);
    engine->input().pointerDown({1220, 35});
    engine->input().pointerUp({600, 400});
    frames(1);
    EXPECT_THAT(ProbeLog::clicks, IsEmpty());
    // The release belongs to a press that the button took, so the world does not see it even
    // though it happens away from the button.
    EXPECT_FALSE(engine->input().pointerWentUp());
}

TEST_F(EngineFixture, WorldTapReachesTheGameAndTheHitTestFindsTheTaggedTile) {
    load("Basic");
    frames(1);
    Vec2 px = engine->camera().worldToScreen({2.3f, 1.2f});
    tap(px);
    ASSERT_TRUE(engine->input().pointerWentDown());
    EXPECT_TRUE(engine->input().pointerWentUp());
    Vec2 w = engine->camera().screenToWorld(engine->input().pointerScreen());
    EXPECT_NEAR(w.x, 2.3f, 1e-3);
    EXPECT_NEAR(w.y, 1.2f, 1e-3);
    EXPECT_EQ(engine->scene().hitTest(w, "picitem"), find("tile"));
    // Same point, other tag: the tile lies there, but the tag filter leaves it out.
    EXPECT_EQ(engine->scene().hitTest(w, "other"), nullptr);
    EXPECT_EQ(engine->scene().hitTest({-3, -3}, "picitem"), nullptr);
    find("tile")->setActive(false);
    EXPECT_EQ(engine->scene().hitTest(w, "picitem"), nullptr) << "hidden tiles are not hit";
    frames(1);
    EXPECT_FALSE(engine->input().pointerWentDown()) << "the flag lasts one frame";
}

TEST_F(EngineFixture, HitTestPicksTheTopmostOfOverlappingTiles) {
    load("Basic");
    Node* a = engine->scene().instantiate("Tile", {5, 0});
    Node* b = engine->scene().instantiate("Tile", {5.4f, 0});
    // The point is 0.2 from the centre of each tile and inside both. Both come from one template
    // with the same order, so the later one wins; raising the order of the first then outweighs
    // that.
    EXPECT_EQ(engine->scene().hitTest({5.2f, 0}, "picitem"), b);
    a->setOrder(3);
    EXPECT_EQ(engine->scene().hitTest({5.2f, 0}, "picitem"), a);
}

TEST_F(EngineFixture, ToggleFlipsBeforeItsHandlerRuns) {
    load("Basic");
    frames(1);
    Node* t = find("tgl");
    EXPECT_FALSE(t->isOn());
    bool seenOn = false;
    // This callback runs beside the scene's ClickToggle handler and does not replace it: the log
    // below still gets its entry.
    t->setOnClick([&](Node& n) { seenOn = n.isOn(); });
    tap(t->screenRect().center());
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(seenOn);
    EXPECT_THAT(ProbeLog::clicks, ElementsAre("Toggle:tgl:-1:"));
    t->setIsOn(false);  // from code, no handler
    EXPECT_EQ(ProbeLog::clicks.size(), 1u);
}

TEST_F(EngineFixture, TextInputTypesInCodePointsUpToItsLimitAndSubmits) {
    load("Basic");
    frames(1);
    Node* in = find("nameInput");
    tap(in->screenRect().center());
    ASSERT_EQ(engine->input().focusedInput(), in);
    EXPECT_TRUE(engine->input().wantsTextInput());
    engine->input().text("한국어");
    engine->input().text("ab");
    engine->input().text("cdef");
    frames(1);
    // The limit is five code points. The three Korean syllables take nine bytes in UTF-8 but count
    // as three, so "ab" fills the field and "cdef" is dropped.
    EXPECT_EQ(in->text(), "한국어ab");
    engine->input().backspace();
    engine->input().backspace();
    engine->input().text("ế");
    frames(1);
    EXPECT_EQ(in->text(), "한국어ế");
    engine->input().enter();
    frames(1);
    EXPECT_THAT(ProbeLog::clicks, ElementsAre("Submit:nameInput:-1:"));
    // A press in the world drops the focus.
    tap(engine->camera().worldToScreen({-4, -4}));
    EXPECT_EQ(engine->input().focusedInput(), nullptr);
    engine->input().text("zz");
    frames(1);
    EXPECT_EQ(in->text(), "한국어ế");
}

// What an input method is composing shows in the focused input, is no part of its text until
// committed, and does not follow the focus elsewhere.
TEST_F(EngineFixture, TextInputShowsWhatTheInputMethodComposes) {
    load("Basic");
    frames(1);
    Node* in = find("nameInput");
    tap(in->screenRect().center());
    // Joins the spans of the input's text command, so the result holds whatever is on screen,
    // including the caret "|" while the field has the focus.
    auto drawn = [&] {
        DrawList list;
        engine->buildDrawList(list);
        for (const auto& c : list.cmds)
            if (c.nodeId == in->id() && c.type == DrawCmd::Type::Text) {
                std::string t;
                for (const auto& s : c.spans) t += s.text;
                return t;
            }
        return std::string();
    };
    engine->input().text("한");
    frames(1);
    engine->input().composing("ㄱ");
    frames(1);
    // Committed text comes first, then the composition, then the caret.
    EXPECT_EQ(drawn(), "한ㄱ|");
    EXPECT_EQ(in->text(), "한");
    // The composition is emptied before the finished syllable is sent; otherwise both would show
    // side by side.
    engine->input().composing("");
    engine->input().text("국");
    frames(1);
    EXPECT_EQ(drawn(), "한국|");
    EXPECT_EQ(in->text(), "한국");
    engine->input().composing("ㅇ");
    tap(engine->camera().worldToScreen({-4, -4}));  // the focus goes, and the composition with it
    EXPECT_EQ(engine->input().composition(), "");
    // The caret has gone with the focus, and the uncommitted letter was not added to the text.
    EXPECT_EQ(drawn(), "한국");
}

TEST_F(EngineFixture, BackKeyLastsOneFrame) {
    load("Basic");
    engine->input().back();
    // A key sent before a step can be read after it; the next step, with no new key, clears the
    // flag.
    frames(1);
    EXPECT_TRUE(engine->input().backPressed());
    frames(1);
    EXPECT_FALSE(engine->input().backPressed());
}

}  // namespace tw
