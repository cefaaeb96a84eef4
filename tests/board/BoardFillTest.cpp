/*
 * Checks how PicBoard deals, searches, hints, reshuffles and redraws by looking straight at its
 * grid and stored pair. Each test builds a host, a seeded Random and a board in that order, then
 * start() deals the tiles; some then put a known position in place with loadPicInfos().
 * NullBoardHost serves where the grid is enough, FakeBoardHost where animations, pictures or the
 * game clock are read. The pair in _availableMatch and the flag _isLastHelpSearchShown link
 * search, hint and match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FakeBoardHost.h"
#include "board/BoardSolver.h"
#include "board/NullBoardHost.h"
#include "board/PicBoard.h"

namespace tw {
namespace {

using test::FakeBoardHost;
using test::FakeLook;
using test::testTemplate;

// Empty cells (0) are left out and absent kinds get no entry, so size() is the number of kinds in
// play.
std::map<int, int> kindCounts(const BoardGrid& g) {
    std::map<int, int> counts;
    for (int32_t k : g.cells())
        if (k != 0) ++counts[k];
    return counts;
}

bool ringEmpty(const BoardGrid& g) {
    for (int x = 0; x < g.rows(); ++x)
        for (int y = 0; y < g.cols(); ++y)
            if ((x == 0 || y == 0 || x == g.rows() - 1 || y == g.cols() - 1) && g(x, y) != 0) return false;
    return true;
}

TEST(BoardFill, ClassicDealIsPairsOfCyclingKindsWithAMove) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        NullBoardHost host;
        host.maxPic = 20;
        Random rng(seed);
        PicBoard board(testTemplate(10, 16), host, rng);
        board.start();
        auto counts = kindCounts(board._picInfos);
        ASSERT_EQ(counts.size(), 20u);
        // The inner area is 8 x 14 = 112 cells, or 56 pairs. Dealt in turn to 20 kinds, that is
        // two full rounds of 20 and 16 pairs over, so kinds 1 to 16 have three pairs and kinds 17
        // to 20 have two.
        for (int k = 1; k <= 20; ++k) EXPECT_EQ(counts[k], k <= 16 ? 6 : 4) << "kind " << k;
        EXPECT_TRUE(ringEmpty(board._picInfos));
        EXPECT_EQ(board._availableMatch.size(), 2u);
        EXPECT_TRUE(findJoinablePair(board._picInfos));
    }
}

TEST(BoardFill, MoreKindsThanPairsDealsOnePairOfTheFirstKinds) {
    NullBoardHost host;
    host.maxPic = 20;
    Random rng(7);
    PicBoard board(testTemplate(6, 6), host, rng);  // 16 inner cells, 8 pairs
    board.start();
    auto counts = kindCounts(board._picInfos);
    ASSERT_EQ(counts.size(), 8u);
    for (auto [k, n] : counts) {
        // With 8 kinds present, none above 8 and two tiles each, the kinds must be exactly 1 to 8.
        EXPECT_LE(k, 8);
        EXPECT_EQ(n, 2);
    }
}

TEST(BoardFill, ChallengeShapeWithAnOddCountTakesTheFirstEmptyInnerCell) {
    NullBoardHost host;
    host.gameMode = 2;
    host.currentLevel = 4;
    host.maxPic = 10;
    ChallengeTables tables;
    PicBoardChallenge shapes(tables, host);
    host.challenge = &shapes;
    Random rng(3);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    // Generated a second time to compare with, which relies on the shape being the same at every
    // call for this mode and level.
    const BoardGrid shape = shapes.generatePicInfos(10, 16);
    EXPECT_EQ(shape(1, 1), 0);
    int tiles = 0;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 16; ++y) {
            const bool tileCell = shape(x, y) > 0 || (x == 1 && y == 1);
            EXPECT_EQ(board._picInfos(x, y) != 0, tileCell) << x << "," << y;
            tiles += board._picInfos(x, y) != 0;
        }
    // The shape itself has 49 tiles; the added cell (1, 1) makes 50, so the tiles can form 25
    // pairs.
    EXPECT_EQ(tiles, 50);
    EXPECT_TRUE(findJoinablePair(board._picInfos));
}

// On a 2 x 2 inner area a third of all deals ("1 2 / 2 1" and "2 1 / 1 2") have no move, so a
// kept moveless deal would show within a few seeds.
TEST(BoardFill, ADealWithoutAMoveIsDealtAgain) {
    struct CountingHost : NullBoardHost {
        int shapes = 0;
        BoardGrid generateChallengePicInfos(int rows, int cols) override {
            // A board asks for its shape once per deal, so a count above 1 shows that the first
            // deal was thrown away.
            ++shapes;
            return NullBoardHost::generateChallengePicInfos(rows, cols);
        }
    };
    for (int mode : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        int dealtAgain = 0;
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(seed);
            CountingHost host;
            host.gameMode = mode;
            host.maxPic = 2;
            Random rng(seed);
            PicBoard board(testTemplate(4, 4), host, rng);
            board.start();
            EXPECT_EQ(kindCounts(board._picInfos), (std::map<int, int>{{1, 2}, {2, 2}}));
            EXPECT_TRUE(findJoinablePair(board._picInfos));
            EXPECT_EQ(board._availableMatch.size(), 2u);
            dealtAgain += host.shapes > 1;
        }
        // Challenge play asks for the shape again with every new deal.
        if (mode == 2) {
            // If a third of the deals are moveless, 30 seeds without a single new deal have a
            // chance of about (2/3)^30, or 5 in a million, so a zero points to a missing check
            // rather than luck.
            EXPECT_GT(dealtAgain, 0);
        }
    }
}

TEST(BoardFill, AnyMoveSearchOnAnEmptyBoardKeepsTheStoredPair) {
    NullBoardHost host;
    Random rng(1);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    const auto stored = board._availableMatch;
    // Sets the shown flag first; otherwise the last check could not tell a flag that was kept from
    // one that was never set.
    board.showHelpSearch();
    board.loadPicInfos(BoardGrid(10, 16));
    EXPECT_FALSE(board._checkAvailable());
    EXPECT_EQ(board._availableMatch, stored);
    EXPECT_TRUE(board._isLastHelpSearchShown);
}

TEST(BoardFill, HintChargesAPairOnceAndANewSearchRenewsIt) {
    FakeBoardHost host;
    Random rng(11);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    ASSERT_EQ(board._availableMatch.size(), 2u);
    const GridPoint a = board._availableMatch[0], b = board._availableMatch[1];

    EXPECT_TRUE(board.showHelpSearch());
    EXPECT_EQ(host.lookAt(board, int(a.x), int(a.y))->animation, "PicHinted");
    EXPECT_EQ(host.lookAt(board, int(b.x), int(b.y))->animation, "PicHinted");
    // Cleared so that the next check proves the second call plays the hint again, although it
    // returns false because this pair was already charged.
    host.lookAt(board, int(a.x), int(a.y))->animation.clear();
    EXPECT_FALSE(board.showHelpSearch());
    EXPECT_EQ(host.lookAt(board, int(a.x), int(a.y))->animation, "PicHinted");

    // The same pair found again still counts as new.
    ASSERT_TRUE(board._checkAvailable());
    EXPECT_FALSE(board._isLastHelpSearchShown);
    EXPECT_TRUE(board.showHelpSearch());

    // A match replaces the stored pair.
    ASSERT_TRUE(board.tryMatch(int(a.x), int(a.y), int(b.x), int(b.y)));
    EXPECT_FALSE(board._isLastHelpSearchShown);
    ASSERT_EQ(board._availableMatch.size(), 2u);
    // The matched cells may be empty now, so the new pair must point at a tile that is still
    // there.
    EXPECT_NE(board._picInfos(int(board._availableMatch[0].x), int(board._availableMatch[0].y)), 0);
}

TEST(BoardFill, AMatchStoresThePairAfreshEvenWhenItIsTheSameOne) {
    FakeBoardHost host;
    Random rng(3);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    BoardGrid g(10, 16);
    g(1, 1) = g(1, 2) = 1;  // found first: kind 1 has the first cell
    g(3, 1) = g(3, 2) = 2;
    board.loadPicInfos(g);
    const std::vector<GridPoint> pair = {{1, 1}, {1, 2}};
    ASSERT_EQ(board._availableMatch, pair);
    EXPECT_TRUE(board.showHelpSearch());
    EXPECT_FALSE(board.showHelpSearch());

    // Removes the pair of kind 2, so the search that follows finds the kind 1 pair again. The flag
    // must drop even though the stored cells are equal.
    ASSERT_TRUE(board.tryMatch(3, 1, 3, 2));
    EXPECT_EQ(board._availableMatch, pair);
    EXPECT_FALSE(board._isLastHelpSearchShown);
    EXPECT_TRUE(board.showHelpSearch()) << "a new search is a new hint";
}

TEST(BoardFill, ReshuffleMovesOnlyKindsAndEndsWithAMove) {
    NullBoardHost host;
    Random rng(5);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    // A half-empty board: clear every other column.
    BoardGrid g = board._picInfos;
    // Leaves the seven even columns, 8 x 7 = 56 tiles, with gaps between them that the reshuffle
    // has to respect.
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 14; y += 2) g(x, y) = 0;
    board.loadPicInfos(g);
    const auto before = board._picInfos;
    board._refreshPicInfo();
    EXPECT_EQ(kindCounts(board._picInfos), kindCounts(before));
    // Runs over all 10 x 16 cells, ring included: a tile may change its kind, but no cell may
    // become filled or empty.
    for (int i = 0; i < 160; ++i) EXPECT_EQ(board._picInfos.cell(i) != 0, before.cell(i) != 0);
    EXPECT_TRUE(findJoinablePair(board._picInfos));
    EXPECT_NE(board._picInfos, before);
}

TEST(BoardFill, ReloadSweepsTenMillisecondsApartAndReadsTheCollectionLate) {
    FakeBoardHost host;
    Random rng(2);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    FakeLook* first = host.lookAt(board, 1, 1);
    FakeLook* last = host.lookAt(board, 8, 14);
    EXPECT_EQ(first->picture, "pics/animal2/" + std::to_string(board._picInfos(1, 1)));

    board.reloadPics();
    host.collection = "fruit";  // changed before the sweep runs: the sweep shows the new one
    host.advance(0.0);
    EXPECT_EQ(first->picture, "pics/fruit/" + std::to_string(board._picInfos(1, 1)));
    // The 112 inner tiles have delays of 0 to 111 steps of 10 ms. At 1.10 s the sweep has reached
    // the step before the last, so (8, 14) still shows the old collection.
    host.advance(1.10);
    EXPECT_EQ(last->picture.rfind("pics/animal2/", 0), 0u);
    host.advance(0.01);  // 111 x 10 ms after the call
    EXPECT_EQ(last->picture, "pics/fruit/" + std::to_string(board._picInfos(8, 14)));
}

}  // namespace
}  // namespace tw
