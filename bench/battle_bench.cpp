// A battle frame's game logic against a solo frame, headless: the play scene "Main" on the same
// challenge board, with the opponent's record of 3,000 samples replaying on game-time timers;
// and the heap each of the two holds while it plays.
//
//   build/default/bench/battle_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "account/AccountManager.h"
#include "app/GameHost.h"
#include "battle/GameRecorder.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "platform/headless/HeadlessRenderer.h"
#include "play/GameManager.h"

namespace {

using namespace tw;

constexpr float kFrame = 1.0f / 60;
constexpr int kSamples = 3000;
constexpr int kBoard = 3;

// 3,000 samples a tenth of a second apart, then the end mark: 300 s of play.
std::string longRecord() {
    // Appended piece by piece: g++ 12 at -O3 reports a false overlap in chained temporaries.
    std::string s = "0.0,0,7";
    for (int i = 1; i < kSamples; ++i) {
        s += '|';
        s += std::to_string(i / 10);
        s += '.';
        s += std::to_string(i % 10);
        s += ',';
        s += std::to_string(i);
        s += ",7";
    }
    s += '|';
    s += std::to_string(kSamples / 10);
    s += ".0,END,END";
    return s;
}

struct Play {
    std::unique_ptr<HeadlessRenderer> renderer = std::make_unique<HeadlessRenderer>(nullptr);
    RecordingAudio audio;
    GameHost host;

    bool open(int mode) {
        HostConfig cfg;
        cfg.memoryStore = true;
        cfg.seed = 1;
        std::string error;
        if (!host.open(cfg, *renderer, audio, error)) return false;
        host.store().setInt("game_mode", mode);
        host.store().setInt("game_difficulty", 1);
        host.store().setInt("mode_" + std::to_string(mode) + "_1_current_level", kBoard);
        if (!host.loadScene("Main", error)) return false;
        if (mode == 3) {
            if (!AccountManager::instance) return false;
            AccountManager::instance->_opponent.replay_data = longRecord();
            AccountManager::instance->_opponent.chall_index = std::to_string(kBoard);
        }
        for (int i = 0; i < 3; ++i) step();
        if (!GameManager::instance) return false;
        if (mode == 3) GameManager::instance->initBattle();
        // The level must outlast the measurement.
        GameManager::instance->timeLineCurrent = 1'000'000;
        return true;
    }
    void step() {
        host.engine().step(kFrame);
        audio.played.clear();
    }
};

void runFrames(benchmark::State& state, int mode) {
    Play p;
    if (!p.open(mode)) {
        state.SkipWithError("the play scene did not open");
        return;
    }
    for (auto _ : state) p.step();
    if (mode == 3 && GameRecorder::instance) {
        state.counters["samplesPlayed"] = double(GameRecorder::instance->_replayIndex);
        state.counters["battleEnded"] = GameRecorder::instance->isBattleEnded();
    }
}

// 6,000 frames are 100 s of game time: a third of the record plays, the rest stays pending.
void BM_SoloChallengeFrame(benchmark::State& state) { runFrames(state, 2); }
BENCHMARK(BM_SoloChallengeFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);

void BM_BattleFrame3000Samples(benchmark::State& state) { runFrames(state, 3); }
BENCHMARK(BM_BattleFrame3000Samples)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// Heap in use (bytes) and resident size (kB) of this process now.
double heapBytes() { return double(mallinfo2().uordblks); }
double rssKB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// What a level holds after 10 s of play (the game opened, the scene built, 600 frames), over
// the heap before the game opened; solo and battle in turn, each in a game of its own.
void BM_HeapWhilePlaying(benchmark::State& state) {
    double solo = 0, battle = 0, rssSolo = 0, rssBattle = 0;
    for (auto _ : state) {
        for (int mode : {2, 3}) {
            const double before = heapBytes();
            Play p;
            if (!p.open(mode)) {
                state.SkipWithError("the play scene did not open");
                return;
            }
            for (int i = 0; i < 600; ++i) p.step();
            (mode == 2 ? solo : battle) = heapBytes() - before;
            (mode == 2 ? rssSolo : rssBattle) = rssKB();
        }
    }
    state.counters["soloHeapMB"] = solo / 1e6;
    state.counters["battleHeapMB"] = battle / 1e6;
    state.counters["battleOverSoloMB"] = (battle - solo) / 1e6;
    state.counters["rssAfterSoloMB"] = rssSolo / 1024.0;
    state.counters["rssAfterBattleMB"] = rssBattle / 1024.0;
}
BENCHMARK(BM_HeapWhilePlaying)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
