/*
 * Checks what comes out of an engine frame: the draw list, the decision to redraw, the timing of
 * animations and tweens, posted tasks and audio playback. Each test loads the Basic scene, changes
 * nodes or input and steps fixed 1/60 s frames, so elapsed time can be worked out from the frame
 * count. The drawing checks read either the result of render() or a list filled by
 * buildDrawList(), in which commands are found by node id and type.
 */
#include <gtest/gtest.h>

#include <thread>

#include "EngineFixture.h"

namespace tw {

namespace {
// Reports every path that begins with pics/ as absent. Searching backwards from position 0 can
// match only at the start of the string, so pics/ further inside a path does not count.
struct MissingPictures : NullRenderer {
    bool hasPicture(const std::string& path) override { return path.rfind("pics/", 0) != 0; }
};

// Gives the first command of this type for the node, or null when there is none. The pointer leads
// into l.cmds, so after the list is built again it must be looked up afresh.
const DrawCmd* cmdFor(const DrawList& l, const Node* n, DrawCmd::Type t) {
    for (auto& c : l.cmds)
        if (c.nodeId == n->id() && c.type == t) return &c;
    return nullptr;
}
}  // namespace

TEST_F(EngineFixture, IdleFramesDrawNothingAndAnyChangeRedraws) {
    load("Basic");
    frames(2);
    EXPECT_TRUE(engine->render());
    // Counted after the first draw, so the later comparison shows that none of the 30 idle frames
    // reached the renderer.
    uint64_t drawn = renderer.frames;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_FALSE(engine->render()) << "frame " << i;
    }
    EXPECT_EQ(renderer.frames, drawn);
    find("label")->setText("changed");
    EXPECT_TRUE(engine->render());
    find("label")->setText("changed");  // the same value again is no change
    EXPECT_FALSE(engine->render());
}

TEST_F(EngineFixture, DrawListShowsLooksInOrderAndLeavesOutMissingPictures) {
    load("Basic");
    frames(1);
    DrawList list;
    engine->buildDrawList(list);
    EXPECT_EQ(list.clear, (Color{16, 32, 48, 255}));
    const DrawCmd* tile = cmdFor(list, find("tile"), DrawCmd::Type::Picture);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->sprite, "pics/animal2/1");
    EXPECT_NEAR(tile->rect.w, 72, 0.01);  // 1 world unit at 720 px / 10 units
    const DrawCmd* label = cmdFor(list, find("label"), DrawCmd::Type::Text);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->spans.size(), 2u);
    EXPECT_EQ(label->spans[1].color, (Color{255, 0, 0, 255}));
    const DrawCmd* line = cmdFor(list, find("line0"), DrawCmd::Type::Line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points.size(), 2u);
    // World first, then UI in scene order.
    size_t tileAt = tile - list.cmds.data(), labelAt = label - list.cmds.data();
    // Both commands sit in one vector, so the offset from its start is the place in the drawing
    // order.
    EXPECT_LT(tileAt, labelAt);
    // Hidden objects are not drawn.
    EXPECT_EQ(cmdFor(list, find("btnClose"), DrawCmd::Type::Shape), nullptr);

    MissingPictures missing;
    engine->setRenderer(missing);
    engine->buildDrawList(list);
    EXPECT_EQ(cmdFor(list, find("tile"), DrawCmd::Type::Picture), nullptr);
    // The replacement is a local of this test, so the engine has to return to the fixture's
    // renderer before that local goes out of scope.
    engine->setRenderer(renderer);
}

TEST_F(EngineFixture, AnimationStatesChangeScaleTintAndTweenInGameTime) {
    load("Basic");
    Node* tile = find("tile");
    tile->playState("PicSelected");
    EXPECT_EQ(tile->currentState(), "PicSelected");
    DrawList list;
    engine->buildDrawList(list);
    const DrawCmd* c = cmdFor(list, tile, DrawCmd::Type::Picture);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->rect.w, 72 * 1.2, 0.01);
    EXPECT_EQ(c->color, (Color{255, 255, 0, 255}));
    EXPECT_NEAR(tile->worldBounds().w, 1.2, 1e-4) << "the hit test sees the selected size";
    tile->playState("PicIdle");
    engine->buildDrawList(list);
    c = cmdFor(list, tile, DrawCmd::Type::Picture);
    EXPECT_NEAR(c->rect.w, 72, 0.01);
    EXPECT_EQ(c->color, Color::white());
    tile->playState("NoSuchState");  // logs, changes nothing
    EXPECT_EQ(tile->currentState(), "PicIdle");

    // A timed state fades in game time and stands still at time scale 0.
    Node* spark = engine->scene().instantiate("Spark", {0, 0});
    frames(15);  // 0.25 s of 0.5 s
    engine->buildDrawList(list);
    c = cmdFor(list, spark, DrawCmd::Type::Shape);
    ASSERT_NE(c, nullptr);
    // Half of the fade has passed, which leaves about 255 / 2. One frame changes alpha by about
    // 255 / 30 = 8.5, so a tolerance of 3 would show a single frame too many.
    EXPECT_NEAR(c->color.a, 127, 3);
    engine->setTimeScale(0);
    frames(30);
    engine->buildDrawList(list);
    EXPECT_NEAR(cmdFor(list, spark, DrawCmd::Type::Shape)->color.a, 127, 3);
    engine->setTimeScale(1);

    Node* btn = find("btnA");
    btn->tweenScale({0, 0}, {1, 1}, 0.5f, true);
    engine->setTimeScale(0);
    frames(15);
    EXPECT_NEAR(btn->scale().x, 0.5, 0.02) << "unscaled tweens run while paused";
    // The tween ends after 30 frames and this makes 45. The exact comparison that follows shows
    // that the scale stops on its target instead of running past it.
    frames(30);
    EXPECT_EQ(btn->scale(), (Vec2{1, 1}));
}

// Frames skip the animation walk while nothing moves; whatever starts or shows a state ends that.
TEST_F(EngineFixture, AnimationsStartAndResumeAfterFramesWithNothingMoving) {
    load("Basic");
    DrawList list;
    // Builds a fresh list on each call. The -1 for a node that is not drawn lies outside the alpha
    // range, so it fails the comparison instead of passing for a faded colour.
    const auto alphaOf = [&](Node* n) {
        engine->buildDrawList(list);
        const DrawCmd* c = cmdFor(list, n, DrawCmd::Type::Shape);
        return c ? c->color.a : -1;
    };
    Node* tile = find("tile");
    Node* hidden = engine->scene().instantiate("Spark", {0, 0}, tile);
    tile->setActive(false);
    frames(20);  // nothing visible moves
    tile->setActive(true);
    frames(15);
    // Had the fade run on while its parent was hidden, 20 + 15 frames would exceed its 30 and
    // alpha would not be near 127.
    EXPECT_NEAR(alphaOf(hidden), 127, 3) << "a state under a hidden parent goes on once shown";
    frames(45);  // it ends and goes (lifetime 1 s)
    Node* spark = engine->scene().instantiate("Spark", {0, 0});
    frames(15);
    EXPECT_NEAR(alphaOf(spark), 127, 3) << "a state played after still frames";
    engine->setTimeScale(0);
    frames(30);
    engine->setTimeScale(1);
    frames(6);
    // 15 + 6 = 21 of the 30 frames count, and 255 * (1 - 21 / 30) is about 76. The 30 paused
    // frames add nothing.
    EXPECT_NEAR(alphaOf(spark), 76, 3) << "a state goes on after a pause";
    frames(30);
    Node* btn = find("btnA");
    btn->tweenScale({0, 0}, {1, 1}, 0.5f);
    frames(15);
    EXPECT_NEAR(btn->scale().x, 0.5, 0.02) << "a tween after still frames";
}

TEST_F(EngineFixture, DisabledButtonLooksDifferent) {
    load("Basic");
    DrawList list;
    engine->buildDrawList(list);
    Color on = cmdFor(list, find("btnA"), DrawCmd::Type::Shape)->color;
    Color off = cmdFor(list, find("btnOff"), DrawCmd::Type::Shape)->color;
    EXPECT_NE(on, off);
}

TEST_F(EngineFixture, TasksPostedFromAnotherThreadRunOnTheMainLoopInOrder) {
    load("Basic");
    std::vector<int> seen;
    std::thread::id mainId = std::this_thread::get_id();
    bool onMain = true;
    // The tasks hold seen and onMain by reference but i by value, since i has moved on by the time
    // they run. No lock guards the two variables because the tasks are expected to run in
    // frames(1) on this thread.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            engine->tasks().post([&, i] {
                seen.push_back(i);
                onMain = onMain && std::this_thread::get_id() == mainId;
            });
    });
    worker.join();
    // After join() all 100 posts have been made, so an empty list shows that post() queues a task
    // without running it.
    EXPECT_TRUE(seen.empty());
    frames(1);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(onMain);
}

TEST_F(EngineFixture, AudioSourcesPlayBySlotAndStopWithTheirObject) {
    load("Basic");
    Node* sfx = find("sfx");
    sfx->play();
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_EQ(audio.takePlayed(), std::vector<std::string>{"touch"});
    Node* music = engine->scene().createNode("music", NodeKind::Audio);
    music->setAudio({"bgMusic", 0.5f, true});
    music->play();
    frames(30);
    EXPECT_TRUE(music->isPlaying()) << "loops until stopped";
    EXPECT_FALSE(sfx->isPlaying());
    // The id is copied first because the node must not be touched once its destruction has gone
    // through; the audio is asked by id alone.
    NodeId id = music->id();
    music->destroy();
    frames(1);
    EXPECT_FALSE(audio.isPlaying(id));
}

}  // namespace tw

namespace tw {

TEST_F(EngineFixture, PointerMovesOverAnIdleScreenDrawNothing) {
    load("Basic");
    frames(2);
    // Uses up the redraw that loading calls for, so a true result in the loop could come only from
    // the pointer moves.
    engine->render();
    for (int i = 0; i < 20; ++i) {
        engine->input().pointerMove({float(100 + i * 10), 300});
        frames(1);
        EXPECT_FALSE(engine->render()) << i;
    }
    // Focusing an input shows its caret: that is a change.
    tap(find("nameInput")->screenRect().center());
    EXPECT_TRUE(engine->render());
}

}  // namespace tw
