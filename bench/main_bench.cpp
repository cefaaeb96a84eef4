// The play scene "Main" with a full board: CPU of a changed frame in the software renderer at
// 1280 x 720, how many frames draw while nothing but the countdown changes, game logic per
// frame in the headless backend, the cost of an idle title second, and the peak memory of playing a whole
// level with the renderer on.
//
//   build/bench/main_bench
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "app/GameHost.h"
#include "board/BoardObject.h"
#include "board/PicBoard.h"
#include "engine/Engine.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

using namespace tw;

constexpr float kFrame = 1.0f / 60;

struct PlayScene {
    std::unique_ptr<ResourceLibrary> library;
    std::unique_ptr<HeadlessRenderer> headless;
    std::unique_ptr<SdlRenderer> software;
    RecordingAudio audio;
    GameHost host;
    std::string error;

    // withRenderer: the software renderer draws every frame that changed.
    bool open(bool withRenderer, const char* scene = "Main") {
        library = std::make_unique<ResourceLibrary>(TWINLINE_ASSET_DIR);
        headless = std::make_unique<HeadlessRenderer>(withRenderer ? library.get() : nullptr);
        HostConfig cfg;
        cfg.memoryStore = true;
        cfg.seed = 1;
        if (!host.open(cfg, *headless, audio, error) || !host.loadScene(scene, error)) return false;
        if (withRenderer) {
            software = SdlRenderer::offscreen(1280, 720, *library, error);
            if (!software) return false;
            engine().setRenderer(*software);
        }
        for (int i = 0; i < 30; ++i) frame();
        if (std::string(scene) != "Main") return true;
        if (!BoardObject::instance || !BoardObject::instance->board()) {
            error = "no board in Main";
            return false;
        }
        return true;
    }
    Engine& engine() { return host.engine(); }
    PicBoard& board() { return *BoardObject::instance->board(); }
    bool frame() {
        engine().step(kFrame);
        audio.played.clear();
        return engine().render();
    }
    // A tap through the pointer path and one frame (drawn, unless logic only).
    void tapCell(int x, int y, bool draw = true) {
        auto w = BoardObject::instance->tilePosition(x, y);
        if (!w) return;
        Vec2 px = engine().camera().worldToScreen(*w);
        engine().input().pointerDown(px);
        engine().input().pointerUp(px);
        if (draw)
            frame();
        else
            engine().step(kFrame);
    }
    // Two tiles of different kinds, for taps that select and deselect without a match.
    std::pair<GridPoint, GridPoint> twoKinds() {
        PicBoard& b = board();
        GridPoint first{1, 1};
        for (int y = 2; y < b._cols - 1; ++y)
            if (b._picInfos(1, y) != b._picInfos(1, 1)) return {first, GridPoint{1, float(y)}};
        return {first, first};
    }
};

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// A changed frame: one frame of the loop, a tile selected or released (so the frame differs
// from the last), the draw list built and drawn by the software renderer.
void BM_MainSoftwareChangedFrame(benchmark::State& state) {
    PlayScene s;
    if (!s.open(true)) return state.SkipWithError(s.error.c_str());
    auto [a, b] = s.twoKinds();
    bool onA = false;
    uint64_t drawn = 0;
    for (auto _ : state) {
        PicItem* p = s.board().picAt(int(a.x), int(onA ? a.y : b.y));
        if (p) p->look()->playAnimation(onA ? "PicSelected" : "PicIdle");
        onA = !onA;
        drawn += s.frame();
    }
    state.counters["drawnShare"] = double(drawn) / double(state.iterations());
    DrawList list;
    s.engine().buildDrawList(list);
    state.counters["commands"] = double(list.cmds.size());
}
BENCHMARK(BM_MainSoftwareChangedFrame)->Unit(benchmark::kMillisecond);

// A second of play with no input: only the countdown tick changes the screen, so one frame in
// sixty draws.
void BM_MainIdleSecond(benchmark::State& state) {
    PlayScene s;
    if (!s.open(true)) return state.SkipWithError(s.error.c_str());
    for (int i = 0; i < 60; ++i) s.frame();  // the selection ease and the first ticks settle
    uint64_t draws = 0, seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) draws += s.frame();
        ++seconds;
    }
    state.counters["drawsPerSecond"] = double(draws) / double(seconds);
}
BENCHMARK(BM_MainIdleSecond)->Unit(benchmark::kMillisecond);

// A second of the title with no input, drawn by the software renderer: only what moves on it
// may draw, at a low rate.
void BM_TitleIdleSecond(benchmark::State& state) {
    PlayScene s;
    if (!s.open(true, "Title")) return state.SkipWithError(s.error.c_str());
    for (int i = 0; i < 180; ++i) s.frame();  // the video check and its button settle
    uint64_t draws = 0, seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) draws += s.frame();
        ++seconds;
    }
    state.counters["drawsPerSecond"] = double(draws) / double(seconds);
}
BENCHMARK(BM_TitleIdleSecond)->Unit(benchmark::kMillisecond);

// Game logic of one frame with a full board, headless (nothing is drawn).
void BM_MainLogicFrame(benchmark::State& state) {
    PlayScene s;
    if (!s.open(false)) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) s.engine().step(kFrame);
}
BENCHMARK(BM_MainLogicFrame)->Unit(benchmark::kMicrosecond);

// The same with a tap each frame (select, then a miss on another kind): input, the
// screen-to-world conversion, the hit test by tag and the board's tap handling.
void BM_MainLogicFrameWithTap(benchmark::State& state) {
    PlayScene s;
    if (!s.open(false)) return state.SkipWithError(s.error.c_str());
    auto [a, b] = s.twoKinds();
    bool onA = true;
    for (auto _ : state) {
        s.tapCell(int(a.x), int(onA ? a.y : b.y), false);
        onA = !onA;
    }
}
BENCHMARK(BM_MainLogicFrameWithTap)->Unit(benchmark::kMicrosecond);

// A whole classic level played to the empty board through the pointer path, with the
// software renderer drawing every changed frame and 0.6 s between pairs (the line, effects
// and reshuffles all show). Reports the process's peak resident memory.
void BM_MainPlayLevelPeakMemory(benchmark::State& state) {
    PlayScene s;
    if (!s.open(true)) return state.SkipWithError(s.error.c_str());
    int pairs = 0;
    for (auto _ : state) {
        for (int guard = 0; guard < 200; ++guard) {
            PicBoard& b = s.board();
            if (!b._isRemainPics() || b._availableMatch.size() != 2) break;
            GridPoint p = b._availableMatch[0], q = b._availableMatch[1];
            s.tapCell(int(p.x), int(p.y));
            s.tapCell(int(q.x), int(q.y));
            ++pairs;
            for (int i = 0; i < 36; ++i) s.frame();
        }
    }
    state.counters["pairs"] = pairs;
    state.counters["tilesLeft"] = s.board()._isRemainPics() ? 1 : 0;
    state.counters["peakRssMB"] = peakRssMb();
}
BENCHMARK(BM_MainPlayLevelPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
