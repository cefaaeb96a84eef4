/*
 * Plays single steps on a board: a pair is removed, the remaining tiles slide by the rule of the
 * level or are mixed, and the result names the next move. matchStep changes the grid and the
 * random generator it is given, so the tests compare both with their state before the call. Longer
 * games feed the move of one result into the next step. The last test covers the choice of a rule
 * from the level number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/rules/BoardDeal.h"
#include "board/rules/MatchStep.h"
#include "board/rules/TileShifting.h"

namespace tw {
namespace {

GridPoint pt(int x, int y) { return GridPoint{static_cast<float>(x), static_cast<float>(y)}; }

// A 4 x 8 board (ring included): row 1 holds "1 2 3 1 4 5", row 2 "2 3 4 5 6 6".
BoardGrid smallBoard() {
    return BoardGrid::fromRows({{0, 0, 0, 0, 0, 0, 0, 0},
                                {0, 1, 2, 3, 1, 4, 5, 0},
                                {0, 2, 3, 4, 5, 6, 6, 0},
                                {0, 0, 0, 0, 0, 0, 0, 0}});
}

TEST(MatchStep, RefusesPairsThatCannotBeJoinedAndChangesNothing) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
    };
    // The blocked pair holds two 2s that touch only at a corner. Both cells between them are
    // taken, and the way round through the ring needs three turns.
    for (Case c :
         {Case{"different kinds", 1, 1, 1, 2}, Case{"the same cell", 1, 1, 1, 1}, Case{"outside", 1, 1, 9, 9},
          Case{"blocked", 1, 2, 2, 1}, Case{"empty cells", 0, 0, 0, 1}}) {
        BoardGrid g = smallBoard();
        Pcg32 random(1u);
        const MatchResult r = matchStep(g, GameMode::classic, 2, c.x1, c.y1, c.x2, c.y2, random);
        EXPECT_FALSE(r.matched) << c.name;
        EXPECT_EQ(g, smallBoard()) << c.name;
        // A refused pair must not draw a number either, or a wrong tap would change every later
        // shuffle.
        EXPECT_EQ(random, Pcg32(1u)) << c.name;
    }
}

TEST(MatchStep, ReportsTheSlidesOfTheRuleInTheOrderItMovesThem) {
    // Rule 2 (tiles come from the right), the pair (1,1)-(1,4) in one row: the right cell is
    // filled first, then the left one.
    BoardGrid g = smallBoard();
    Pcg32 random(1u);
    const MatchResult r = matchStep(g, GameMode::classic, 2, 1, 1, 1, 4, random);
    ASSERT_TRUE(r.matched);
    EXPECT_EQ(r.first, pt(1, 1));
    EXPECT_EQ(r.second, pt(1, 4));
    // Filling column 4 first moves 4 and 5 one cell left; filling column 1 then moves 2, 3, 4 and
    // 5. The 4 therefore goes from column 5 to 4 and later to 3, and its second slide is valid
    // only after its first.
    const std::vector<Slide> expected = {
        {pt(1, 5), pt(1, 4), 4, ShiftMove::fromRight}, {pt(1, 6), pt(1, 5), 5, ShiftMove::fromRight},
        {pt(1, 2), pt(1, 1), 2, ShiftMove::fromRight}, {pt(1, 3), pt(1, 2), 3, ShiftMove::fromRight},
        {pt(1, 4), pt(1, 3), 4, ShiftMove::fromRight}, {pt(1, 5), pt(1, 4), 5, ShiftMove::fromRight},
    };
    EXPECT_EQ(r.slides, expected);
    EXPECT_EQ(g, BoardGrid::fromRows({{0, 0, 0, 0, 0, 0, 0, 0},
                                      {0, 2, 3, 4, 5, 0, 0, 0},
                                      {0, 2, 3, 4, 5, 6, 6, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_FALSE(r.boardEmpty);
    ASSERT_TRUE(r.move);
    EXPECT_EQ(r.move->first, pt(1, 1));  // the 2s, now one above the other
}

TEST(MatchStep, ChallengePlayNeverSlidesAndTheLastPairEmptiesTheBoard) {
    BoardGrid g = BoardGrid::fromRows({{0, 0, 0, 0}, {0, 7, 7, 0}, {0, 0, 0, 0}});
    Pcg32 random(1u);
    const MatchResult r = matchStep(g, GameMode::challenge, 2, 1, 1, 1, 2, random);
    EXPECT_TRUE(r.matched);
    EXPECT_TRUE(r.slides.empty());
    // With no tile left there is no next move, but an empty board is not a stuck one and must not
    // be reshuffled.
    EXPECT_TRUE(r.boardEmpty);
    EXPECT_FALSE(r.move);
    EXPECT_FALSE(r.reshuffled);
}

TEST(MatchStep, ReshufflesWhenTilesButNoMoveRemain) {
    // After the 9s go, "1 2 / 2 1" is left: no move until the kinds are swapped.
    BoardGrid g =
        BoardGrid::fromRows({{0, 0, 0, 0, 0, 0}, {0, 1, 2, 9, 9, 0}, {0, 2, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    // Builds the board as it is once the 9s are gone, to make sure that it really has no move.
    // Otherwise the step would have no reason to reshuffle.
    BoardGrid noMove = g;
    noMove(1, 3) = noMove(1, 4) = 0;
    ASSERT_FALSE(findJoinablePair(noMove));
    Pcg32 random(3u);
    const MatchResult r = matchStep(g, GameMode::classic, 1, 1, 3, 1, 4, random);
    ASSERT_TRUE(r.matched);
    EXPECT_TRUE(r.reshuffled);
    ASSERT_TRUE(r.move);
    EXPECT_TRUE(findJoinablePair(g));
    // The reshuffle swaps kinds among the occupied cells only, so the two cells just emptied stay
    // empty.
    EXPECT_EQ(g(1, 3), 0);
    EXPECT_EQ(g(1, 4), 0);
}

TEST(MatchStep, TheReshufflingRuleMixesTheRestAfterEveryPair) {
    BoardGrid g(10, 16);
    Pcg32 random(5u);
    ASSERT_TRUE(dealUntilMove(g, 10, 16, 20, nullptr, random));
    auto pair = findJoinablePair(g);
    ASSERT_TRUE(pair);
    const MatchResult r = matchStep(g, GameMode::classic, kReshuffleRule, int(pair->first.x),
                                    int(pair->first.y), int(pair->second.x), int(pair->second.y), random);
    EXPECT_TRUE(r.mixed);
    // Mixed tiles do not travel cell by cell, so there are no slides to report, and the next move
    // must be one found on the board after mixing.
    EXPECT_TRUE(r.slides.empty());
    ASSERT_TRUE(r.move);
    EXPECT_TRUE(checkPicMatch(g, int(r.move->first.x), int(r.move->first.y), int(r.move->second.x),
                              int(r.move->second.y), nullptr));
}

// Replaying the slides on the grid as it was after the pair went must give the grid the step
// left: what a view animates from the list is exactly what the rule did.
TEST(MatchStep, TheSlidesReplayToTheNewGridUnderEveryRule) {
    for (int rule = 1; rule <= 15; ++rule) {
        Pcg32 random(static_cast<uint64_t>(rule));
        BoardGrid g;
        auto move = dealUntilMove(g, 10, 16, 12, nullptr, random);
        int pairs = 0;
        // Each step removes two tiles and the grid has 10 x 16 = 160 cells, so 80 pairs is the
        // most a game could hold. The limit ends the loop even if a move kept coming back.
        while (move && pairs < 80) {
            // The copy has to be taken before the step, which changes g in place.
            BoardGrid replay = g;
            const int x1 = int(move->first.x), y1 = int(move->first.y);
            const int x2 = int(move->second.x), y2 = int(move->second.y);
            const MatchResult r = matchStep(g, GameMode::classic, rule, x1, y1, x2, y2, random);
            ASSERT_TRUE(r.matched);
            replay(x1, y1) = replay(x2, y2) = 0;
            for (const Slide& s : r.slides) {
                // The source must hold this kind at this point of the replay, so a list in the
                // wrong order fails here even if its slides are the right ones.
                ASSERT_EQ(replay(int(s.from.x), int(s.from.y)), s.kind) << "rule " << rule;
                // A slide covers exactly one cell, along a row or a column; longer ways appear as
                // several slides.
                ASSERT_EQ(std::abs(s.from.x - s.to.x) + std::abs(s.from.y - s.to.y), 1.0f) << "rule " << rule;
                replay(int(s.to.x), int(s.to.y)) = s.kind;
                replay(int(s.from.x), int(s.from.y)) = 0;
            }
            // A reshuffle moves tiles again after the slides, so the slides alone no longer lead
            // to the final grid.
            if (!r.reshuffled) {
                ASSERT_EQ(replay, g) << "rule " << rule << " pair " << pairs;
            }
            if (r.boardEmpty) break;
            move = r.move;
            ++pairs;
        }
    }
}

TEST(TileShiftingRule, TheRuleOfALevel) {
    struct Case {
        int level, rule;
    };
    // Levels below 1 use rule 1, and level 16 keeps its own rule. Above 16 the remainder by 16
    // counts: 18 gives 2 and 47 gives 15. Level 32 leaves 0, which becomes rule 1 and not 16.
    for (Case c : {Case{-4, 1}, Case{0, 1}, Case{1, 1}, Case{13, 13}, Case{16, 16}, Case{17, 1}, Case{18, 2},
                   Case{32, 1}, Case{47, 15}})
        EXPECT_EQ(shiftRuleForLevel(c.level), c.rule) << c.level;
}

}  // namespace
}  // namespace tw
