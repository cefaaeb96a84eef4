/*
 * Drives the engine through loads, scene changes, instantiation and destruction, and checks which
 * objects and controllers exist at each point. The tests load scenes by name, step with frames()
 * and read the order of controller callbacks from the shared ProbeLog::calls. A load() is complete
 * when it returns, whereas engine->loadScene() and destroy() finish their work at the end of the
 * frame, so several tests look both before and after stepping.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Persistent.h"

namespace tw {

using ::testing::ElementsAre;

TEST_F(EngineFixture, LoadBuildsObjectsIncludesAndWakesControllersWithTheWholeScene) {
    load("Basic");
    EXPECT_EQ(engine->currentSceneName(), "Basic");
    Node* probe = find("Probe");
    ASSERT_NE(probe, nullptr);
    auto* pc = probe->controller<ProbeController>();
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->seenHud) << "awake() must see objects of included files";
    EXPECT_EQ(pc->props().value("answer", 0), 42);
    // The included panel hangs under the main file's hud, and starts hidden.
    Node* panel = find("pausePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), find("hud"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(find("btnClose")->isVisible());
    EXPECT_EQ(find("label")->strKey(), "hello");
    EXPECT_EQ(find("label")->plainText(), "Hi there");
    EXPECT_EQ(find("tile")->tag(), "picitem");
    EXPECT_EQ(find("tile")->space(), Space::World);
    EXPECT_EQ(find("btnA")->space(), Space::UI);

    // ElementsAre compares the whole log, so this also proves that start() hasn't run yet; it
    // waits for the first frame and then runs once.
    EXPECT_THAT(ProbeLog::calls, ElementsAre("awake:Probe"));
    frames(3);
    EXPECT_THAT(ProbeLog::calls, ElementsAre("awake:Probe", "start:Probe"));
    EXPECT_EQ(pc->updates, 3);
}

TEST_F(EngineFixture, SceneChangeDestroysOldObjectsAfterTheFrameAndKeepsPersistentOnes) {
    load("Basic");
    // Created in code and not by a scene file, so keepAcrossScenes() alone decides whether it
    // outlives the change.
    Node* keep = engine->scene().createNode("Account", NodeKind::Empty);
    auto* kc = keep->addController<ProbeController>();
    engine->keepAcrossScenes(keep);
    struct Service {
        int value = 5;
    };
    // A newly made Service would hold 5, so reading 9 after the change proves that the same object
    // survived.
    Persistent::getOrCreate<Service>().value = 9;
    frames(1);

    engine->loadScene("Second");
    EXPECT_EQ(engine->currentSceneName(), "Basic") << "the change waits for the end of the frame";
    // Emptied so that front() below is the first callback logged during the change: the old
    // scene's controller is destroyed before the new one wakes.
    ProbeLog::calls.clear();
    frames(1);
    EXPECT_EQ(engine->currentSceneName(), "Second");
    EXPECT_EQ(find("Probe"), nullptr);
    ASSERT_FALSE(ProbeLog::calls.empty());
    EXPECT_EQ(ProbeLog::calls.front(), "destroy:Probe");
    EXPECT_NE(std::find(ProbeLog::calls.begin(), ProbeLog::calls.end(), "awake:Probe2"),
              ProbeLog::calls.end());
    // The persistent object still runs.
    int before = kc->updates;
    frames(2);
    EXPECT_EQ(kc->updates, before + 2);
    EXPECT_EQ(Persistent::getOrCreate<Service>().value, 9);
    // The entry outlives scene changes, so the test has to remove it itself.
    Persistent::destroy<Service>();
}

TEST_F(EngineFixture, SecondSingleInstanceDestroysItsOwnObject) {
    load("Second");
    ASSERT_NE(OnlyOne::instance, nullptr);
    EXPECT_EQ(&OnlyOne::instance->node(), find("Single1"));
    // No frames are stepped in between: the duplicate has already gone when load() returns.
    EXPECT_EQ(find("Single2"), nullptr) << "the second copy's object is gone";
    EXPECT_EQ(std::count(ProbeLog::calls.begin(), ProbeLog::calls.end(), "awake-single:Single2"), 0);
    // A fresh scene creates the controller afresh.
    load("Basic");
    // The instance pointer must be cleared with its scene; otherwise Single1 would meet a stale
    // instance on the next load.
    EXPECT_EQ(OnlyOne::instance, nullptr);
    load("Second");
    EXPECT_EQ(&OnlyOne::instance->node(), find("Single1"));
}

TEST_F(EngineFixture, TemplatesInstantiateWithChildrenControllersAndLifetime) {
    load("Basic");
    Node* tile = engine->scene().instantiate("Tile", {3, -2});
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->worldPosition(), (Vec2{3, -2}));
    ASSERT_NE(tile->child("face"), nullptr);
    EXPECT_EQ(ProbeLog::calls.back(), "awake-child:1") << "awake runs after the children exist";
    EXPECT_EQ(engine->scene().instantiate("NoSuchTemplate", {0, 0}), nullptr);

    Node* spark = engine->scene().instantiate("Spark", {0, 0});
    // Ids are kept because the pointers become invalid once the objects are destroyed, while
    // looking up an old id just gives null.
    NodeId sparkId = spark->id();
    // This Tile gets its 0.25 s from the call, whereas Spark is created without a time and brings
    // its own lifetime.
    Node* held = engine->scene().instantiateFor("Tile", {0, 0}, 0.25f);
    NodeId heldId = held->id();
    frames(10);
    EXPECT_NE(engine->scene().findById(sparkId), nullptr);
    frames(10);  // 20 frames > 0.25 s
    EXPECT_EQ(engine->scene().findById(heldId), nullptr);
    // Spark has now lived 10 + 10 + 45 = 65 frames.
    frames(45);  // > 1 s lifetime
    EXPECT_EQ(engine->scene().findById(sparkId), nullptr);
}

TEST_F(EngineFixture, DestroyRemovesSubtreeAtFrameEnd) {
    load("Basic");
    Node* hud = find("hud");
    hud->destroy();
    EXPECT_FALSE(find("btnA")->isVisible()) << "gone from view at once";
    EXPECT_NE(find("btnA"), nullptr) << "pointers stay valid until the frame ends";
    frames(1);
    EXPECT_EQ(find("btnA"), nullptr);
    // A hidden object below hud is removed as well, not only the visible ones.
    EXPECT_EQ(find("btnClose"), nullptr);
}

TEST_F(EngineFixture, FailedDeferredLoadStopsTheLoopWithTheReason) {
    load("Basic");
    // The call itself reports nothing. The failure shows after the frame, through the quit flag,
    // the exit code and the stored message.
    engine->loadScene("Missing");
    frames(1);
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_NE(engine->exitCode(), 0);
    EXPECT_NE(engine->loadError().find("Missing.json"), std::string::npos) << engine->loadError();
}

}  // namespace tw
