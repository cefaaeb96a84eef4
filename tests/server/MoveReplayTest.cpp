// A record's moves played again on its seeded deal: what the server accepts and what it refuses.
#include <gtest/gtest.h>

#include <random>

#include "account/wire/ReplayMoves.h"
#include "account/wire/ReplayString.h"
#include "board/rules/BoardSceneData.h"
#include "data/BoardDataFile.h"
#include "seed/BotPlayer.h"
#include "server/BarList.h"
#include "service/BoardLimits.h"
#include "service/MoveReplay.h"

namespace tw::test {
namespace {

struct Played {
    BattleDealSpec deal;
    uint64_t seed = 0;
    std::string replay, moves;
};

Played play(int board, uint64_t seed) {
    std::string error;
    auto scene = loadBoardSceneData(boardSceneDataPath(), error);
    auto limits = server::BoardLimits::load(error);
    EXPECT_TRUE(scene && limits) << error;
    std::mt19937_64 rng(board);
    server::BotStyle style;
    style.stallChance = 0;
    auto rec = server::playChallengeBoard(*scene, board, style, rng, seed);
    return {limits->of(board)->deal, seed, rec.replay, rec.moves};
}

TEST(MoveReplay, TrueRecordsPassAndAlteredOnesAreRefused) {
    // Board 16 reshuffles after every pair, board 5 shifts tiles: both draw from the seeded stream.
    for (int board : {2, 5, 16, 22}) {
        const Played p = play(board, 1234567 + board);
        ASSERT_EQ(server::moveMismatch(p.deal, p.seed, p.replay, p.moves), "") << board;
        auto moves = splitBars(p.moves);
        auto samples = splitBars(p.replay);
        ASSERT_GE(moves.size(), 3u) << board;

        // The samples claim one pair more than the moves made.
        auto more = samples;
        auto last = *wire::parseReplayMoves(moves.back());
        more.insert(more.end() - 1, wire::replaySample(last[0].tenths, static_cast<int>(moves.size()) + 1, 30));
        // A pair of two different tiles, or of a tile with an empty cell.
        auto illegal = moves;
        auto first = (*wire::parseReplayMoves(moves[0]))[0];
        auto second = (*wire::parseReplayMoves(moves[1]))[0];
        illegal[0] = wire::replayMove({first.tenths, first.x1, first.y1, second.x1, second.y1});
        // The last pair first (each pair keeps its place in time): the board it needs is not there yet.
        auto swapped = moves;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            auto cells = (*wire::parseReplayMoves(moves[(i + moves.size() - 1) % moves.size()]))[0];
            cells.tenths = (*wire::parseReplayMoves(moves[i]))[0].tenths;
            swapped[i] = wire::replayMove(cells);
        }
        // A pair at another time than its sample.
        auto late = moves;
        auto m = (*wire::parseReplayMoves(moves[1]))[0];
        m.tenths += 1;
        late[1] = wire::replayMove(m);

        struct Case {
            const char* what;
            uint64_t seed;
            std::string replay, moves;
        };
        const std::vector<Case> cases = {
            {"one pair more in the samples", p.seed, joinBars(more), p.moves},
            {"one move fewer", p.seed, p.replay, joinBars({moves.begin(), moves.end() - 1})},
            {"an illegal pair", p.seed, p.replay, joinBars(illegal)},
            {"pairs out of order", p.seed, p.replay, joinBars(swapped)},
            {"a pair off its sample's time", p.seed, p.replay, joinBars(late)},
            {"the moves of another deal", p.seed + 1, p.replay, p.moves},
            {"malformed moves", p.seed, p.replay, p.moves + "|x"},
        };
        for (const Case& c : cases)
            EXPECT_NE(server::moveMismatch(p.deal, c.seed, c.replay, c.moves), "") << board << ": " << c.what;
    }
}

TEST(MoveReplay, NoPairNoMoves) {
    const Played p = play(3, 99);
    EXPECT_EQ(server::moveMismatch(p.deal, 99, "0.0,0,5|12.0,END,END", ""), "");
    EXPECT_NE(server::moveMismatch(p.deal, 99, "0.0,0,5|12.0,END,END", splitBars(p.moves)[0]), "");
}

TEST(ReplayMoves, WrittenAndReadBack) {
    const std::vector<wire::ReplayMove> moves = {{0, 1, 2, 3, 4}, {25, 8, 14, 1, 1}, {1234, 0, 0, 9, 15}};
    std::string text;
    for (const auto& m : moves) text += (text.empty() ? "" : "|") + wire::replayMove(m);
    EXPECT_EQ(text, "0.0,1,2,3,4|2.5,8,14,1,1|123.4,0,0,9,15");
    EXPECT_EQ(wire::parseReplayMoves(text), moves);
    EXPECT_EQ(wire::parseReplayMoves("")->size(), 0u);
    for (const char* bad : {"1.0,1,2,3", "1.0,1,2,3,4,5", "1,1,2,3,4", "01.0,1,2,3,4", "1.0,01,2,3,4",
                            "1.0,100,2,3,4", "2.0,1,2,3,4|1.0,1,2,3,4", "1.0,1,2,3,4|", "1.0,-1,2,3,4"})
        EXPECT_FALSE(wire::parseReplayMoves(bad)) << bad;
}

}  // namespace
}  // namespace tw::test
