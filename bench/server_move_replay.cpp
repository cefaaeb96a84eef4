// The replay check of a verified battle upload: the moves of a record played again on its seeded
// deal (dealing, the connection check of each pair, shifting and reshuffles), per upload. The
// records are the seeding bots' own, on a short board, a shifting one, the reshuffling one and the
// largest, played to the end of the board's time line.
#include <benchmark/benchmark.h>

#include <random>

#include "board/rules/BoardSceneData.h"
#include "data/BoardDataFile.h"
#include "seed/BotPlayer.h"
#include "service/BoardLimits.h"
#include "service/MoveReplay.h"
#include "service/ReplayCheck.h"

using namespace tw;
using namespace tw::server;

namespace {

struct Record {
    BattleDealSpec deal;
    BoardLimit limit;
    uint64_t seed = 0;
    std::string replay, moves;
    int pairs = 0;
};

Record botRecord(int board) {
    std::string error;
    static auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    static auto limits = BoardLimits::load(error);
    if (!scene || !limits) throw std::runtime_error(error);
    std::mt19937_64 rng(static_cast<uint64_t>(board));
    BotStyle style;
    style.secondsPerPair = 1.6;  // a quick bot: most pairs of the board
    Record r;
    r.deal = limits->of(board)->deal;
    r.limit = *limits->of(board);
    r.seed = 12345 + static_cast<uint64_t>(board);
    BotRecord played = playChallengeBoard(*scene, board, style, rng, r.seed);
    r.replay = played.replay;
    r.moves = played.moves;
    r.pairs = played.score;
    return r;
}

void BM_MoveReplay(benchmark::State& state) {
    const Record r = botRecord(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string wrong = moveMismatch(r.deal, r.seed, r.replay, r.moves);
        if (!wrong.empty()) state.SkipWithError(wrong.c_str());
        benchmark::DoNotOptimize(wrong);
    }
    state.counters["pairs"] = r.pairs;
}
BENCHMARK(BM_MoveReplay)->Arg(2)->Arg(5)->Arg(16)->Arg(22)->Unit(benchmark::kMicrosecond);

// The checks every upload had before (form, pace, count), for comparison.
void BM_PlausibilityOnly(benchmark::State& state) {
    const Record r = botRecord(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(implausibility(r.limit, r.replay));
    state.counters["pairs"] = r.pairs;
}
BENCHMARK(BM_PlausibilityOnly)->Arg(22)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
