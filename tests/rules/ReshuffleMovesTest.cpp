// The moves a reshuffle reports are exactly what it did to the grid, and asking for them does
// not change what it does.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "board/rules/BoardDeal.h"
#include "board/rules/MatchStep.h"

namespace tw {
namespace {

int cellOf(const BoardGrid& g, GridPoint p) { return int(p.x) * g.cols() + int(p.y); }

// Moving every listed tile from its old cell onto its new one turns before into after, and each
// occupied cell is left and filled at most once.
void expectMovesReplay(const BoardGrid& before, const BoardGrid& after, const std::vector<Slide>& moves,
                       const std::string& what) {
    BoardGrid replay = before;
    std::set<int> from, to;
    for (const Slide& m : moves) {
        EXPECT_NE(m.from, m.to) << what;
        EXPECT_EQ(before.cell(cellOf(before, m.from)), m.kind) << what;
        EXPECT_NE(m.kind, 0) << what;
        EXPECT_TRUE(from.insert(cellOf(before, m.from)).second) << what << ": a cell left twice";
        EXPECT_TRUE(to.insert(cellOf(before, m.to)).second) << what << ": a cell filled twice";
        replay.cell(cellOf(before, m.to)) = m.kind;
    }
    EXPECT_EQ(from, to) << what << ": tiles left cells that no tile filled";
    EXPECT_EQ(replay, after) << what;
}

TEST(ReshuffleMoves, TheMovesReplayToTheShuffledGridAndChangeNothingElse) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Pcg32 dealRandom(seed);
        BoardGrid g;
        ASSERT_TRUE(dealUntilMove(g, 10, 18, 16, nullptr, dealRandom));
        // Some holes, so that empty cells are in the way as in a game under way.
        for (int idx = 0; idx < g.rows() * g.cols(); idx += 7) g.cell(idx) = 0;
        if (allKindsSingle(g)) continue;

        BoardGrid plain = g, listed = g;
        Pcg32 a(seed * 31), b(seed * 31);
        std::vector<Slide> moves = {Slide{}};  // the call clears what was there
        const auto pairPlain = reshuffleUntilMove(plain, a);
        const auto pairListed = reshuffleUntilMove(listed, b, &moves);
        const std::string what = "seed " + std::to_string(seed);
        EXPECT_EQ(plain, listed) << what;
        EXPECT_EQ(a, b) << what << ": the moves cost random draws";
        ASSERT_TRUE(pairPlain && pairListed) << what;
        EXPECT_EQ(pairPlain->first, pairListed->first) << what;
        EXPECT_EQ(pairPlain->second, pairListed->second) << what;
        EXPECT_FALSE(moves.empty()) << what;
        expectMovesReplay(g, listed, moves, what);
    }
}

TEST(ReshuffleMoves, NothingToShuffleListsNoMoves) {
    BoardGrid g = BoardGrid::fromRows({{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 0, 0, 0}});
    Pcg32 random(1u);
    std::vector<Slide> moves = {Slide{}};
    EXPECT_FALSE(reshuffleUntilMove(g, random, &moves));
    EXPECT_TRUE(moves.empty());
}

TEST(ReshuffleMoves, AMatchStepReportsTheMovesOfItsReshuffle) {
    // After the 9s go only "1 2 / 2 1" is left, with no move: the step reshuffles.
    const BoardGrid start =
        BoardGrid::fromRows({{0, 0, 0, 0, 0, 0}, {0, 1, 2, 9, 9, 0}, {0, 2, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    BoardGrid afterPair = start;
    afterPair(1, 3) = afterPair(1, 4) = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        BoardGrid g = start;
        Pcg32 random(seed);
        const MatchResult r = matchStep(g, GameMode::classic, 1, 1, 3, 1, 4, random);
        ASSERT_TRUE(r.reshuffled);
        expectMovesReplay(afterPair, g, r.shuffled, "seed " + std::to_string(seed));
        EXPECT_FALSE(r.shuffled.empty());
    }
}

TEST(ReshuffleMoves, TheMixingRuleReportsItsMovesAndAStepWithoutShuffleNone) {
    BoardGrid g(10, 16);
    Pcg32 random(5u);
    ASSERT_TRUE(dealUntilMove(g, 10, 16, 20, nullptr, random));
    MatchResult r;
    for (int rule : {kReshuffleRule, 1}) {
        auto pair = findJoinablePair(g);
        ASSERT_TRUE(pair);
        BoardGrid afterPair = g;
        afterPair(int(pair->first.x), int(pair->first.y)) = 0;
        afterPair(int(pair->second.x), int(pair->second.y)) = 0;
        // One result reused across steps, as the board does: a later step must not keep old moves.
        matchStep(g, GameMode::classic, rule, int(pair->first.x), int(pair->first.y), int(pair->second.x),
                  int(pair->second.y), random, r);
        ASSERT_TRUE(r.matched);
        if (rule == kReshuffleRule) {
            EXPECT_TRUE(r.mixed);
            EXPECT_FALSE(r.shuffled.empty());
            expectMovesReplay(afterPair, g, r.shuffled, "mixing rule");
        } else if (!r.reshuffled) {
            EXPECT_TRUE(r.shuffled.empty());
        }
    }
}

}  // namespace
}  // namespace tw
