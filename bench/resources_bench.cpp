// Costs of making the game's pictures and sounds: what start-up pays on a first run (no
// disk cache) and on later runs (cache warm).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/resources/DrawnPictures.h"
#include "platform/resources/Fonts.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/SoundRecipe.h"
#include "platform/resources/SoundSynth.h"

namespace {

using namespace tw;

// The static runs its lambda once per process, so the folder is wiped on the first call and then
// shared: what one benchmark stores there the later ones find. Benchmarks that want a warm cache
// therefore fill it themselves before their loop.
std::string cacheDir() {
    static std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "twinline-resources-bench";
        std::filesystem::remove_all(d);
        return d.string();
    }();
    return dir;
}

// Emoji font opened and all 35 pictures rendered, no disk cache.
void BM_CollectionCold(benchmark::State& state) {
    findFont(FontKind::Emoji);  // fontconfig start-up is shared with text; not counted here
    // The library is made inside the loop so that no picture held in memory passes from one
    // iteration to the next.
    for (auto _ : state) {
        ResourceLibrary lib(TWINLINE_ASSET_DIR, "");
        benchmark::DoNotOptimize(lib.prepareCollection("animal2"));
    }
}
BENCHMARK(BM_CollectionCold)->Unit(benchmark::kMillisecond);

void BM_CollectionFromDiskCache(benchmark::State& state) {
    // This temporary library is gone at the end of the statement. Only what it left on disk can
    // help the timed loop, which opens a new library each time.
    ResourceLibrary(TWINLINE_ASSET_DIR, cacheDir()).prepareCollection("animal2");
    for (auto _ : state) {
        ResourceLibrary lib(TWINLINE_ASSET_DIR, cacheDir());
        benchmark::DoNotOptimize(lib.prepareCollection("animal2"));
    }
}
BENCHMARK(BM_CollectionFromDiskCache)->Unit(benchmark::kMillisecond);

// 35 tile pictures scaled from the rendered glyphs.
void BM_ScaleTiles(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Opening the library and preparing the glyphs stay out of the timing. Reusing one library
        // instead could let a later iteration get pictures already scaled by an earlier one.
        state.PauseTiming();
        ResourceLibrary lib(TWINLINE_ASSET_DIR, cacheDir());
        lib.prepareCollection("animal2");
        state.ResumeTiming();
        for (int k = 1; k <= 35; ++k)
            benchmark::DoNotOptimize(lib.image("pics/animal2/" + std::to_string(k), side));
    }
}
BENCHMARK(BM_ScaleTiles)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

// The three numbers of each Args row go to drawBackground in order. The first and last rows differ
// only in size: 2400 x 1080 is 2,592,000 pixels against 921,600, about 2.8 times as many.
void BM_Background(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(drawBackground(static_cast<int>(state.range(0)),
                                                static_cast<int>(state.range(1)),
                                                static_cast<int>(state.range(2))));
}
BENCHMARK(BM_Background)
    ->Args({0, 1280, 720})
    ->Args({1, 1280, 720})
    ->Args({2, 1280, 720})
    ->Args({0, 2400, 1080})
    ->Unit(benchmark::kMillisecond);

void BM_Avatars(benchmark::State& state) {
    ResourceLibrary(TWINLINE_ASSET_DIR, cacheDir()).image("avatar/1", 8);
    for (auto _ : state) {
        ResourceLibrary lib(TWINLINE_ASSET_DIR, cacheDir());
        // The upper bound is included and the keys start at 0, so a count of 8 would ask for nine
        // pictures, avatar/0 to avatar/8.
        for (int a = 0; a <= lib.avatarCount(); ++a)
            benchmark::DoNotOptimize(lib.image("avatar/" + std::to_string(a), 96));
    }
}
BENCHMARK(BM_Avatars)->Unit(benchmark::kMillisecond);

// Reading and parsing happen once, before the loop, so only the synthesis is timed. A file that
// can't be opened just gives empty text; the skip then rests on parseSoundRecipe returning no
// recipe.
void synth(benchmark::State& state, const char* name) {
    std::ifstream in(std::string(TWINLINE_ASSET_DIR) + "/sounds/" + name + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    auto recipe = parseSoundRecipe(ss.str(), name);
    if (!recipe) {
        state.SkipWithError("no recipe");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(synthesize(*recipe));
}
// One word serves as both the benchmark's name and the recipe's file name: TW_SYNTH(touch) reads
// sounds/touch.json. The bgSounds recipes are registered by hand because a name with a slash is no
// identifier.
#define TW_SYNTH(n) BENCHMARK_CAPTURE(synth, n, #n)->Unit(benchmark::kMillisecond)
TW_SYNTH(touch);
TW_SYNTH(catchedGold);
TW_SYNTH(clickOut);
TW_SYNTH(collectDiamond);
TW_SYNTH(catchedDiamond);
TW_SYNTH(catchedRock);
TW_SYNTH(timeTick);
TW_SYNTH(gameOver);
TW_SYNTH(victory);
TW_SYNTH(bgMusic);
TW_SYNTH(bgBattle);
BENCHMARK_CAPTURE(synth, bgSounds0, "bgSounds/0")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(synth, bgSounds1, "bgSounds/1")->Unit(benchmark::kMillisecond);

void BM_MusicFromDiskCache(benchmark::State& state) {
    ResourceLibrary(TWINLINE_ASSET_DIR, cacheDir()).sound("bgMusic");
    for (auto _ : state) {
        ResourceLibrary lib(TWINLINE_ASSET_DIR, cacheDir());
        benchmark::DoNotOptimize(lib.sound("bgMusic"));
    }
}
BENCHMARK(BM_MusicFromDiskCache)->Unit(benchmark::kMillisecond);

void BM_SplitRuns(benchmark::State& state) {
    // Takes any one-time set-up out of the timing. The timed text mixes accented Latin, Hangul and
    // emoji, including a joined family and a flag, each made of several code points.
    splitRuns("warm up");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            splitRuns("Cấp độ 12 · 레벨 5 · Hi 🐶! 👩‍👩‍👧 🇻🇳"));
}
BENCHMARK(BM_SplitRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
