/*
 * Builds an engine around a null renderer and a recording audio and steps it by hand, so a test
 * decides when a frame happens. Probe controllers write their lifecycle calls and the clicks they
 * receive as strings into the static lists of ProbeLog. Those lists outlive a single test, so
 * SetUp empties them before it makes the engine. A test usually loads a scene first, then feeds
 * input or changes nodes, and steps frames to see the effect.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Controller.h"
#include "engine/Engine.h"
#include "engine/SingleInstance.h"
#include "platform/resources/FileAssetSource.h"

namespace tw {

// Records what the engine called, for the scene tests.
struct ProbeLog {
    static inline std::vector<std::string> calls;
    static inline std::vector<std::string> clicks;
};

class ProbeController : public Controller {
public:
    void awake() override {
        ProbeLog::calls.push_back("awake:" + node().name());
        seenHud = scene().find("btnClose") != nullptr;
        // Builds handlers that log a line such as "A:btnA:7:seven": the label, the sender's name,
        // integer argument 0 and string argument 1. Absent arguments show as -1 and an empty
        // string.
        auto rec = [](const std::string& what) {
            return [what](const ClickEvent& e) {
                ProbeLog::clicks.push_back(what + ":" + (e.sender ? e.sender->name() : "") + ":" +
                                           std::to_string(e.intArg(0, -1)) + ":" + e.stringArg(1, ""));
            };
        };
        scene().bindHandler("ClickA", rec("A"));
        scene().bindHandler("ClickClose", rec("Close"));
        scene().bindHandler("ClickToggle", rec("Toggle"));
        scene().bindHandler("SubmitName", rec("Submit"));
    }
    void start() override { ProbeLog::calls.push_back("start:" + node().name()); }
    void update(float) override { ++updates; }
    void onDestroy() override { ProbeLog::calls.push_back("destroy:" + node().name()); }
    int updates = 0;
    bool seenHud = false;
};

class ProbeChild : public Controller {
public:
    void awake() override {
        ProbeLog::calls.push_back("awake-child:" + std::to_string(node().children().size()));
    }
};

class OnlyOne : public SingleInstance<OnlyOne> {
public:
    void awake() override { ProbeLog::calls.push_back("awake-single:" + node().name()); }
};

struct EngineFixture : ::testing::Test {
    NullRenderer renderer;
    RecordingAudio audio;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        ProbeLog::calls.clear();
        ProbeLog::clicks.clear();
        EngineConfig cfg;
        cfg.scenes = std::make_shared<FileAssetSource>(std::string(TWINLINE_SOURCE_DIR) + "/tests/engine/scenes");
        engine = std::make_unique<Engine>(cfg, renderer, audio);
    }
    void TearDown() override { engine.reset(); }

    // A failed assertion leaves only this helper; the calling test records the failure but still
    // runs on.
    void load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow(name, error)) << error;
    }
    // Each step is 1/60 s, so frames(15) passes 0.25 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->step(1.0f / 60);
    }
    Node* find(const std::string& name) { return engine->scene().find(name); }
    // Presses and releases at a screen point, then runs one frame.
    void tap(Vec2 px) {
        engine->input().pointerDown(px);
        engine->input().pointerUp(px);
        frames(1);
    }
};

}  // namespace tw
