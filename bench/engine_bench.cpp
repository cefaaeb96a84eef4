// Engine benchmarks: game logic per frame in the headless backend with a full board, the
// software renderer's CPU per frame of a full board at 1280 x 720, and the cost of an idle frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameHost.h"
#include "engine/Engine.h"
#include "engine/MemoryStore.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/resources/FileAssetSource.h"

namespace {

using namespace tw;

// The engine test scenes live beside the assets in the source tree.
std::string benchScenes() { return std::string(TWINLINE_ASSET_DIR) + "/../tests/engine/scenes"; }

// A 10 x 16 board of tiles with the pitch of the wide layout, 35 kinds.
void fillBoard(Engine& e) {
    Node* board = e.scene().find("board");
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 16; ++c) {
            Node* t = e.scene().instantiate("Tile", {-416.0f + 64 * c, 185.0f - 60 * r}, board);
            t->setSprite("pics/animal2/" + std::to_string(1 + (r * 16 + c) % 35));
        }
}

struct World {
    std::unique_ptr<ResourceLibrary> library;
    std::unique_ptr<Renderer> renderer;
    RecordingAudio audio;
    MemoryStore store;
    std::unique_ptr<Engine> engine;

    explicit World(bool withLibrary) {
        if (withLibrary) library = std::make_unique<ResourceLibrary>(TWINLINE_ASSET_DIR);
        renderer = std::make_unique<HeadlessRenderer>(library.get());
        EngineConfig cfg;
        cfg.scenes = std::make_shared<FileAssetSource>(benchScenes());
        engine = std::make_unique<Engine>(cfg, *renderer, audio);
        std::string error;
        if (!engine->loadSceneNow("BenchBoard", error)) std::abort();
        fillBoard(*engine);
        engine->step(1.0f / 60);
    }
};

// One frame of the main loop with a full board and one tile pulsing (selected).
void BM_HeadlessLogicFrame(benchmark::State& state) {
    World w(false);
    w.engine->scene().findByTag("picitem").front()->playState("PicSelected");
    for (auto _ : state) w.engine->step(1.0f / 60);  // the headless backend draws nothing
}
BENCHMARK(BM_HeadlessLogicFrame);

// One frame with a tap on a tile: input dispatch, the hit test by tag and a state change.
void BM_HeadlessFrameWithTap(benchmark::State& state) {
    World w(false);
    Vec2 px = w.engine->camera().worldToScreen({-416 + 64 * 7, 185 - 60 * 4});
    for (auto _ : state) {
        w.engine->input().pointerDown(px);
        w.engine->input().pointerUp(px);
        w.engine->step(1.0f / 60);
        Vec2 wp = w.engine->camera().screenToWorld(w.engine->input().pointerScreen());
        Node* hit = w.engine->scene().hitTest(wp, "picitem");
        if (hit) hit->playState(hit->currentState() == "PicSelected" ? "PicIdle" : "PicSelected");
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_HeadlessFrameWithTap);

// CPU of drawing a full board at 1280 x 720 with the software renderer (a changed frame).
void BM_SoftwareDrawFullBoard(benchmark::State& state) {
    World w(true);
    std::string error;
    auto r = SdlRenderer::offscreen(1280, 720, *w.library, error);
    if (!r) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrawList list;
    w.engine->buildDrawList(list);
    r->draw(list);  // warm the picture and text caches
    for (auto _ : state) {
        w.engine->scene().find("timeSecondTxt")->setText("4:58");
        w.engine->step(1.0f / 60);
        w.engine->buildDrawList(list);
        r->draw(list);
    }
    state.counters["commands"] = double(list.cmds.size());
}
BENCHMARK(BM_SoftwareDrawFullBoard)->Unit(benchmark::kMillisecond);

// CPU of drawing one of the game's own scenes at 1280 x 720 (whatever it holds today) after
// two seconds of play; Main holds a full board then.
void drawGameScene(benchmark::State& state, const char* scene) {
    ResourceLibrary library(TWINLINE_ASSET_DIR);
    HeadlessRenderer headless(&library);
    RecordingAudio audio;
    GameHost host;
    HostConfig cfg;
    cfg.memoryStore = true;
    cfg.seed = 1;
    std::string error;
    if (!host.open(cfg, headless, audio, error) || !host.loadScene(scene, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) host.engine().step(1.0f / 60);
    auto r = SdlRenderer::offscreen(1280, 720, library, error);
    DrawList list;
    host.engine().buildDrawList(list);
    r->draw(list);
    for (auto _ : state) {
        host.engine().buildDrawList(list);
        r->draw(list);
    }
    state.counters["commands"] = double(list.cmds.size());
}
void BM_SoftwareDrawTitle(benchmark::State& state) { drawGameScene(state, "Title"); }
void BM_SoftwareDrawMain(benchmark::State& state) { drawGameScene(state, "Main"); }
BENCHMARK(BM_SoftwareDrawTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwareDrawMain)->Unit(benchmark::kMillisecond);

// Game logic of the real play scene with a full board, headless: one frame of the main loop.
void BM_HeadlessMainFrame(benchmark::State& state) {
    HeadlessRenderer headless(nullptr);
    RecordingAudio audio;
    GameHost host;
    HostConfig cfg;
    cfg.memoryStore = true;
    cfg.seed = 1;
    std::string error;
    if (!host.open(cfg, headless, audio, error) || !host.loadScene("Main", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) host.engine().step(1.0f / 60);
    for (auto _ : state) host.engine().step(1.0f / 60);
}
BENCHMARK(BM_HeadlessMainFrame);

// A frame in which nothing changed: no layout, no draw list, no drawing.
void BM_IdleFrame(benchmark::State& state) {
    World w(false);
    w.engine->render();
    uint64_t before = w.engine->drawCount();
    for (auto _ : state) {
        w.engine->step(1.0f / 60);
        benchmark::DoNotOptimize(w.engine->render());
    }
    state.counters["draws"] = double(w.engine->drawCount() - before);
}
BENCHMARK(BM_IdleFrame);

}  // namespace

BENCHMARK_MAIN();
