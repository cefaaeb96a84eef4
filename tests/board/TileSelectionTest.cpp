/*
 * Taps cells on a small hand-made grid and checks the results in the board's grid, the tile
 * objects' pictures and animations, the lit lines and the ordered events recorded by the fake
 * host. SetUp gives each test the same grid and an empty event list; tests that load another grid
 * clear the list again where they compare it whole. Comparing the full list also proves that a tap
 * reported nothing extra.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeBoardHost.h"
#include "board/BoardSolver.h"
#include "board/PicBoard.h"

namespace tw {
namespace {

using test::FakeBoardHost;
using test::FakeLook;
using Events = std::vector<std::string>;

// Kind 1: straight pair in row 2. Kind 2: a two-corner pair. Kinds 5 and 6: a 2 x 2 block
// "5 6 / 6 5" in which no pair can ever be joined.
BoardGrid fixture() {
    BoardGrid g(10, 16);
    g(2, 2) = 1;
    g(2, 5) = 1;
    g(4, 2) = 2;
    g(6, 5) = 2;
    // Going round the block from (5, 10) to (6, 11) turns at (4, 10), (4, 12) and (6, 12): three
    // corners, one more than a path of three lines can have.
    g(5, 10) = 5;
    g(5, 11) = 6;
    g(6, 10) = 6;
    g(6, 11) = 5;
    return g;
}

// The board is built from host and rng, so both stand before it: members are constructed in
// declaration order and destroyed in reverse.
struct Selection : testing::Test {
    FakeBoardHost host;
    Random rng{4};
    PicBoard board{test::testTemplate(10, 16), host, rng};

    void SetUp() override {
        board.start();
        board.loadPicInfos(fixture());
        host.events.clear();
    }
    void tap(int x, int y) { host.tapCell(board, x, y); }
    FakeLook* look(int x, int y) { return host.lookAt(board, x, y); }
};

TEST_F(Selection, TappingTheSelectedTileAgainKeepsIt) {
    tap(2, 2);
    tap(2, 2);
    EXPECT_EQ(host.events, Events{"touch"});
    EXPECT_EQ(look(2, 2)->animation, "PicSelected");
    EXPECT_EQ(board._previousPic, board.picAt(2, 2));
}

TEST_F(Selection, AMissCancelsTheSelectionWithoutSelectingTheSecondTile) {
    struct Miss {
        const char* name;
        int ax, ay, bx, by;
    };
    for (const Miss& m : {Miss{"other kind", 2, 2, 4, 2}, Miss{"equal but not joinable", 5, 10, 6, 11}}) {
        SCOPED_TRACE(m.name);
        // The case before this one ends with a tile selected. The expected "touch" for the first
        // tap holds only if loading drops that selection; otherwise that tap would count as the
        // second of a pair.
        board.loadPicInfos(fixture());
        host.events.clear();
        tap(m.ax, m.ay);
        tap(m.bx, m.by);
        EXPECT_EQ(host.events, (Events{"touch", "clickOut"}));
        // Both flash as a miss; neither stays selected.
        EXPECT_EQ(look(m.ax, m.ay)->animation, "PicWrong");
        EXPECT_EQ(look(m.bx, m.by)->animation, "PicWrong");
        EXPECT_EQ(board._previousPic, nullptr);
        EXPECT_EQ(board._picInfos, fixture());
        tap(m.bx, m.by);  // the next tap starts a new selection
        EXPECT_EQ(host.events.back(), "touch");
    }
}

TEST_F(Selection, TapsOnNothingOrWhilePausedChangeNothing) {
    tap(3, 3);  // empty cell
    EXPECT_TRUE(host.events.empty());
    tap(2, 2);
    tap(3, 3);
    tap(0, 0);  // ring
    EXPECT_EQ(host.events, Events{"touch"});
    EXPECT_EQ(board._previousPic, board.picAt(2, 2));

    // The selection at (2, 2) outlives the pause: the tap made meanwhile leaves no event and no
    // change, and the same tap afterwards completes the pair.
    host.pausing = true;
    tap(2, 5);
    EXPECT_EQ(host.events, Events{"touch"});
    EXPECT_EQ(board._picInfos, fixture());
    host.pausing = false;
    tap(2, 5);
    EXPECT_EQ(board._picInfos(2, 2), 0);
}

TEST_F(Selection, StraightMatchLightsOneLineForHalfASecond) {
    tap(2, 2);
    tap(2, 5);
    // Cell (x, y) sits at world (y - 1, 1 - x) in the test template.
    EXPECT_EQ(host.events,
              (Events{"touch", "effect(1,-1)", "effect(4,-1)", "catchedGold", "exp", "scoreUp"}));
    // All three line objects exist even when a straight path lights one. The assert stops the test
    // before lines[0] could be read from an empty list.
    ASSERT_EQ(host.lines.size(), 3u);
    EXPECT_EQ(host.visibleLines(), 1);
    EXPECT_TRUE(host.lines[0]->visible);
    // Cell (2, 2) gives (2 - 1, 1 - 2) = (1, -1), and cell (2, 5) gives (5 - 1, 1 - 2) = (4, -1).
    EXPECT_EQ(host.lines[0]->from, (WorldPoint{1, -1, 0}));
    EXPECT_EQ(host.lines[0]->to, (WorldPoint{4, -1, 0}));
    // Classic play on rule 1: both objects hidden at once, nothing else moves.
    EXPECT_FALSE(look(2, 2)->visible);
    EXPECT_FALSE(look(2, 5)->visible);
    BoardGrid expected = fixture();
    expected(2, 2) = expected(2, 5) = 0;
    EXPECT_EQ(board._picInfos, expected);
    EXPECT_EQ(board._previousPic, nullptr);

    // The two advances add up to 0.5, so the line is checked just before its time is up and again
    // when it is.
    host.advance(0.49);
    EXPECT_EQ(host.visibleLines(), 1);
    host.advance(0.01);
    EXPECT_EQ(host.visibleLines(), 0);
    EXPECT_EQ(look(2, 2)->animation, "PicIdle");
}

TEST_F(Selection, TwoCornerMatchLightsAllThreeLines) {
    tap(4, 2);
    tap(6, 5);
    // Path (4, 2) (3, 2) (3, 5) (6, 5); _maps itself already holds the next hint's path.
    EXPECT_EQ(host.visibleLines(), 3);
    EXPECT_EQ(host.lines[0]->from, board._convertXYtoPos(4, 2));
    EXPECT_EQ(host.lines[0]->to, board._convertXYtoPos(3, 2));
    EXPECT_EQ(host.lines[1]->from, board._convertXYtoPos(3, 2));
    EXPECT_EQ(host.lines[1]->to, board._convertXYtoPos(3, 5));
    EXPECT_EQ(host.lines[2]->to, board._convertXYtoPos(6, 5));
    host.advance(0.5);
    EXPECT_EQ(host.visibleLines(), 0);
}

TEST_F(Selection, AMatchLeavingNoMoveReshufflesAndStillScores) {
    BoardGrid g = fixture();
    // Without kind 2 the pair of kind 1 is the only move, so matching it leaves just the
    // unjoinable block and forces the reshuffle.
    g(4, 2) = g(6, 5) = 0;
    board.loadPicInfos(g);
    host.events.clear();
    tap(2, 2);
    tap(2, 5);
    EXPECT_EQ(host.events, (Events{"touch", "effect(1,-1)", "effect(4,-1)", "catchedGold", "exp", "scoreUp",
                                   "collectDiamond"}));
    EXPECT_TRUE(findJoinablePair(board._picInfos));
    // Tiles swap kinds but keep their places, so the same four cells must stay filled. Naming
    // std::pair on the first element fixes the type of the whole list.
    for (auto [x, y] : {std::pair{5, 10}, {5, 11}, {6, 10}, {6, 11}}) {
        EXPECT_NE(board._picInfos(x, y), 0);
        EXPECT_EQ(look(x, y)->picture, "pics/animal2/" + std::to_string(board._picInfos(x, y)));
    }
}

TEST_F(Selection, TheLastPairEndsTheLevelOnceOrTheBattle) {
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        BoardGrid g(10, 16);
        g(2, 2) = g(2, 5) = 1;
        board.loadPicInfos(g);
        host.mode = mode;
        host.events.clear();
        tap(2, 2);
        tap(2, 5);
        const std::string end = mode == 3 ? "processEndBattle" : "outOfTime(1,1)";
        const Events tail(host.events.end() - 2, host.events.end());
        EXPECT_EQ(tail, (Events{"scoreUp", end}));
        tap(2, 5);  // nothing is left to tap
        EXPECT_EQ(host.events.back(), end);
        // The extra tap on the emptied board must not end the level a second time, and the other
        // mode's ending must not appear at all.
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), end), 1);
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(),
                             mode == 3 ? "outOfTime(1,1)" : "processEndBattle"),
                  0);
    }
}

TEST_F(Selection, ClassicRuleLeavesTheFirstTileToTheShiftingStep) {
    // Rule 3 (tiles come from the left): the tile left of the first cell slides into it, and that
    // cell's object, never hidden, shows the new kind.
    BoardGrid g = fixture();
    // Column 1 is the first one inside the ring, so this tile is the only one that can slide into
    // (2, 2) from the left.
    g(2, 1) = 7;
    board.loadPicInfos(g);
    board.levelIndex = 3;
    tap(2, 2);
    tap(2, 5);
    EXPECT_EQ(board._picInfos(2, 2), 7);
    EXPECT_EQ(board._picInfos(2, 1), 0);
    EXPECT_TRUE(look(2, 2)->visible);
    EXPECT_EQ(look(2, 2)->picture, "pics/animal2/7");
    EXPECT_FALSE(look(2, 1)->visible);
    EXPECT_FALSE(look(2, 5)->visible);
}

}  // namespace
}  // namespace tw
