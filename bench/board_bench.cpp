// Board model timings: any-move search, one match step, dealing and reshuffling.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "board/BoardSolver.h"
#include "board/NullBoardHost.h"
#include "board/PicBoard.h"

namespace {

using namespace tw;

BoardTemplate layout() { return BoardTemplate{}; }  // 10 x 16

// Fifteen 2 x 2 blocks "a b / b a", each with kinds of its own, spread over the board: 60 tiles,
// 30 kinds, lots of empty space for the scans, and not a single joinable pair.
BoardGrid sparseNoMoveBoard() {
    BoardGrid g(10, 16);
    int kind = 1;
    for (int bx : {1, 4, 7})
        for (int by : {1, 4, 7, 10, 13}) {
            g(bx, by) = g(bx + 1, by + 1) = kind;
            g(bx, by + 1) = g(bx + 1, by) = kind + 1;
            kind += 2;
        }
    return g;
}

void BM_CheckAvailableFreshFullBoard(benchmark::State& state) {
    NullBoardHost host;
    Random rng(42);
    PicBoard board(layout(), host, rng);
    board.start();
    for (auto _ : state) benchmark::DoNotOptimize(board._checkAvailable());
}
BENCHMARK(BM_CheckAvailableFreshFullBoard);

// The same over 64 fresh boards of different seeds: the cost of a search, not of one deal.
void BM_CheckAvailableFreshBoards(benchmark::State& state) {
    NullBoardHost host;
    std::vector<std::unique_ptr<Random>> rngs;
    std::vector<std::unique_ptr<PicBoard>> boards;
    for (int s = 0; s < 64; ++s) {
        rngs.push_back(std::make_unique<Random>(1000 + s));
        boards.push_back(std::make_unique<PicBoard>(layout(), host, *rngs.back()));
        boards.back()->start();
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boards[i]->_checkAvailable());
        i = (i + 1) % boards.size();
    }
}
BENCHMARK(BM_CheckAvailableFreshBoards);

void BM_CheckAvailableSparseNoMove(benchmark::State& state) {
    NullBoardHost host;
    Random rng(42);
    PicBoard board(layout(), host, rng);
    board.loadPicInfos(sparseNoMoveBoard());
    if (board._checkAvailable()) state.SkipWithError("the sparse board has a move");
    for (auto _ : state) benchmark::DoNotOptimize(board._checkAvailable());
}
BENCHMARK(BM_CheckAvailableSparseNoMove);

// One match as a tap would make it: search of the pair, both cells emptied, shifting under
// rule 13, the any-move search (and a reshuffle when it fails). A fresh deal when the board runs
// empty, outside the timing.
void BM_MatchStepRule13(benchmark::State& state) {
    NullBoardHost host;
    host.currentLevel = 13;
    host.maxPic = 20;
    Random rng(42);
    PicBoard board(layout(), host, rng);
    board.start();
    for (auto _ : state) {
        if (!board._isRemainPics()) {
            state.PauseTiming();
            board.setUpBoardGUI();
            state.ResumeTiming();
        }
        const GridPoint a = board._availableMatch[0], b = board._availableMatch[1];
        benchmark::DoNotOptimize(board.tryMatch(int(a.x), int(a.y), int(b.x), int(b.y)));
    }
}
BENCHMARK(BM_MatchStepRule13);

void BM_ClassicDealUntilMove(benchmark::State& state) {
    NullBoardHost host;
    host.maxPic = 30;
    Random rng(42);
    PicBoard board(layout(), host, rng);
    board.start();
    for (auto _ : state) {
        board._initPicInfo();
        benchmark::DoNotOptimize(board._picInfos.cells().data());
    }
}
BENCHMARK(BM_ClassicDealUntilMove);

void BM_ReshuffleHalfEmptyUntilMove(benchmark::State& state) {
    NullBoardHost host;
    host.maxPic = 30;
    Random rng(42);
    PicBoard board(layout(), host, rng);
    board.start();
    BoardGrid half = board._picInfos;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1 + x % 2; y <= 14; y += 2) half(x, y) = 0;  // a checkerboard of holes
    board.loadPicInfos(half);
    for (auto _ : state) {
        board._refreshPicInfo();
        benchmark::DoNotOptimize(board._picInfos.cells().data());
    }
}
BENCHMARK(BM_ReshuffleHalfEmptyUntilMove);

}  // namespace

BENCHMARK_MAIN();
