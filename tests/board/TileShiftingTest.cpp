/*
 * Checks how the board closes the gaps a matched pair leaves behind. The rule tests load a
 * hand-written grid, set the rule number, empty two cells and call the shift step directly, then
 * compare one row or column as text. Beside the grid of kinds the board keeps tile objects, and
 * further tests require the two to agree after tiles have moved. The last two tests start whole
 * boards and go through tryMatch, one playing each rule to the end and one making a single match
 * in a mode that moves nothing. Tiles stand in rows 1 to 8 and columns 1 to 14.
 */
#include <gtest/gtest.h>

#include <map>

#include "FakeBoardHost.h"
#include "GridText.h"
#include "board/BoardSolver.h"
#include "board/NullBoardHost.h"
#include "board/PicBoard.h"

namespace tw {
namespace {

using test::colText;
using test::rowText;
using test::setRowText;
using test::testTemplate;

// Members are built in the order written, so host and rng exist before board receives them; keep
// board last. The fixed seed makes every run repeat.
struct Shift {
    NullBoardHost host;
    Random rng{1};
    PicBoard board{testTemplate(10, 16), host, rng};
};

// Loads rows (letters become tiles of kind 99), then empties the lettered cells and applies the
// rule with A first-selected and B second.
struct RowCase {
    const char* name;
    int rule;
    // Pairs of row number and row text. The first token goes to column 1, "_" is an empty cell,
    // and a short text leaves the rest of the row empty.
    std::vector<std::pair<int, std::string>> rows;
    // Only this row is compared. Where B stands alone in row 6, it keeps the second removal out of
    // the row under test.
    int checkRow;
    std::string expected;
};

// Does by hand what a match does to the grid, without asking whether A and B could be joined. Both
// letters must be in marks, since at() throws for a missing key.
void removeAndShift(PicBoard& board, std::map<char, std::pair<int, int>> marks) {
    const auto [ax, ay] = marks.at('A');
    const auto [bx, by] = marks.at('B');
    // Both cells are emptied before the shift, because the second gap can stop the run that fills
    // the first.
    board._picInfos(ax, ay) = 0;
    board._picInfos(bx, by) = 0;
    board._levelRepositions(ax, ay, bx, by);
}

// Rule 2 fills a gap from the right and rule 3 from the left. Rule 6 fills from the centre and
// rule 8 from the outer side, with columns 1 to 7 and 8 to 14 as the halves. Rules 10, 12 and 14
// pick one of these moves by the row.
TEST(TileShifting, RowRulesMoveTheRunsTheirOrderDecides) {
    // A run ends at the first empty cell, so order shows in the result. In "1 2 3 4 A 5 B 6 7 8 _"
    // rule 2 closes B at column 7 first, moving 6 7 8 to columns 7 to 9, then A at column 5,
    // moving 5 6 7 8 to columns 5 to 8. With A first, the gap at B would stop the run after 5 and
    // leave "1 2 3 4 5 _ 6 7 8 _ _".
    const std::vector<RowCase> cases = {
        {"rule 2, B elsewhere",
         2,
         {{3, "3 7 7 3 A 3 3 7 4 _ 6 1 2 4"}, {6, "B"}},
         3,
         "3 7 7 3 3 3 7 4 _ _ 6 1 2 4"},
        {"rule 3, B elsewhere",
         3,
         {{3, "3 7 7 3 A 3 3 7 4 _ 6 1 2 4"}, {6, "B"}},
         3,
         "_ 3 7 7 3 3 3 7 4 _ 6 1 2 4"},
        {"rule 6 stops at the centre",
         6,
         {{3, "3 7 7 3 A 3 3 7 4 _ 6 1 2 4"}, {6, "B"}},
         3,
         "3 7 7 3 3 3 _ 7 4 _ 6 1 2 4"},
        {"rule 6, last column of the left half",
         6,
         {{3, "1 2 3 4 5 6 A 8 9 1 2 3 4 5"}, {6, "B"}},
         3,
         "1 2 3 4 5 6 _ 8 9 1 2 3 4 5"},
        {"rule 2, both in the row: B first",
         2,
         {{3, "1 2 3 4 A 5 B 6 7 8 _ 9 1 2"}},
         3,
         "1 2 3 4 5 6 7 8 _ _ _ 9 1 2"},
        {"rule 3, both in the row: smaller column first",
         3,
         {{3, "1 2 A 3 B 4"}},
         3,
         "_ _ 1 2 3 4 _ _ _ _ _ _ _ _"},
        {"rule 6, right half: smaller column first",
         6,
         {{3, "1 2 3 4 5 6 7 8 A 9 B 1 2 3"}},
         3,
         "1 2 3 4 5 6 7 _ _ 8 9 1 2 3"},
        {"rule 12, odd row spreads like rule 6: larger column first",
         12,
         {{1, "1 A 2 3 B 4 5 6 7 8 9 1 2 3"}},
         1,
         "1 2 3 4 5 _ _ 6 7 8 9 1 2 3"},
        {"rule 6, the centre column stays empty",
         6,
         {{3, "1 2 3 4 5 6 7 A 9 1 2 3 4 5"}, {6, "B"}},
         3,
         "1 2 3 4 5 6 7 _ 9 1 2 3 4 5"},
        {"rule 8, both left: like rule 3",
         8,
         {{3, "1 A 2 B 3 4 5 6 7 8 9 1 2 3"}},
         3,
         "_ _ 1 2 3 4 5 6 7 8 9 1 2 3"},
        {"rule 8, both right: like rule 2",
         8,
         {{3, "1 2 3 4 5 6 7 8 A 9 B 1 2 3"}},
         3,
         "1 2 3 4 5 6 7 8 9 1 2 3 _ _"},
        {"rule 8, one in each half: each from its own side",
         8,
         {{3, "1 2 3 4 5 A 7 8 B 9 1 2 3 4"}},
         3,
         "_ 1 2 3 4 5 7 8 9 1 2 3 4 _"},
        {"rule 10, even row: like rule 2",
         10,
         {{4, "1 2 3 4 A 5 B 6 7 8 _ 9 1 2"}},
         4,
         "1 2 3 4 5 6 7 8 _ _ _ 9 1 2"},
        {"rule 10, odd row: like rule 3", 10, {{3, "1 2 A 3 B 4"}}, 3, "_ _ 1 2 3 4 _ _ _ _ _ _ _ _"},
        {"rule 12, even row, both left: like rule 3",
         12,
         {{2, "1 A 2 B 3"}},
         2,
         "_ _ 1 2 3 _ _ _ _ _ _ _ _ _"},
        {"rule 14, top-half row: like rule 2",
         14,
         {{2, "1 2 3 4 A 5 B 6 7 8 _ 9 1 2"}},
         2,
         "1 2 3 4 5 6 7 8 _ _ _ 9 1 2"},
        {"rule 14, bottom-half row: like rule 3", 14, {{6, "1 2 A 3 B 4"}}, 6, "_ _ 1 2 3 4 _ _ _ _ _ _ _ _"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so no tiles or objects carry over from the one before.
        Shift s;
        BoardGrid g(10, 16);
        std::map<char, std::pair<int, int>> marks;
        for (const auto& [row, text] : c.rows)
            for (auto [m, col] : setRowText(g, row, text)) {
                marks[m] = {row, col};
                // The cell must be non-zero while the board loads, or it would get no tile object
                // to hide later.
                g(row, col) = 99;
            }
        s.board.loadPicInfos(g);
        // The rule is set directly, so a case depends neither on start() nor on the mapping from
        // level to rule.
        s.board.levelIndex = c.rule;
        removeAndShift(s.board, marks);
        EXPECT_EQ(rowText(s.board._picInfos, c.checkRow), c.expected);
    }
}

TEST(TileShifting, RunEndIsHiddenAndTilesBeyondTheGapStay) {
    Shift s;
    BoardGrid g(10, 16);
    setRowText(g, 3, "3 7 7 3 9 3 3 7 4 _ 6 1 2 4");
    // The partner is alone in its row, so closing its gap moves nothing and only hides its object.
    g(6, 1) = 9;
    s.board.loadPicInfos(g);
    s.board.levelIndex = 2;
    s.board._picInfos(3, 5) = 0;
    s.board._picInfos(6, 1) = 0;
    s.board._levelRepositions(3, 5, 6, 1);
    // Columns 6 to 9 moved to 5 to 8, so the freed cell is the end of the run at column 9, not the
    // gap at column 5.
    EXPECT_FALSE(s.board.picAt(3, 9)->isVisible());
    for (int y = 1; y <= 8; ++y) {
        EXPECT_TRUE(s.board.picAt(3, y)->isVisible()) << y;
        // The object must show the kind that moved in. Checking visibility alone would pass even
        // if the pictures had stayed behind.
        EXPECT_EQ(s.board.picAt(3, y)->getPicIndex(), s.board._picInfos(3, y)) << y;
    }
    EXPECT_EQ(s.board.picAt(3, 10), nullptr);  // empty at the start: never gets an object
    EXPECT_FALSE(s.board.picAt(6, 1)->isVisible());
}

struct ColCase {
    const char* name;
    int rule;
    int col;
    // Eight tokens from top to bottom, one for each of rows 1 to 8 in column col. Both letters
    // stand in that one column, so each case tests the order of the two moves.
    std::string rows1to8;  // A and B mark the removed tiles
    std::string expected;
};

// Rule 4 fills a gap from above, rule 5 from below and rule 7 from the centre, with rows 1 to 4
// and 5 to 8 as the halves. Rules 11, 13 and 15 pick a move by the column: odd or even, or left or
// right half.
TEST(TileShifting, ColumnRulesMoveTheRunsTheirOrderDecides) {
    // In the first case rule 9 fills row 3 before row 6: 1 2 move up from rows 4 and 5 to rows 3
    // and 4. Row 5 is then empty, so the gap at row 6, filled from above, has nothing to take. The
    // other order would move 1 2 down to rows 5 and 6.
    const std::vector<ColCase> cases = {
        {"rule 9, one in each half: A first, top cell from below", 9, 5, "_ _ A 1 2 B 3 4",
         "_ _ 1 2 _ _ 3 4"},
        {"rule 5: larger row first", 5, 2, "1 A 2 B 3 4 _ _", "1 2 3 4 _ _ _ _"},
        {"rule 7, both in the top half: larger row first", 7, 3, "A 1 B 2 5 6 7 8", "1 2 _ _ 5 6 7 8"},
        {"rule 13, even column, different halves", 13, 4, "1 A 2 3 4 5 B 6", "1 2 3 4 5 _ _ 6"},
        {"rule 13, even column, same half", 13, 4, "1 A 2 B 4 5 6 7", "_ _ 1 2 4 5 6 7"},
        {"rule 11, odd column from above: smaller row first", 11, 3, "1 2 A 3 B 4 5 6", "_ _ 1 2 3 4 5 6"},
        {"rule 4: smaller row first", 4, 2, "1 A 2 B 3 4 5 6", "_ _ 1 2 3 4 5 6"},
        {"rule 7, both in the bottom half: smaller row first", 7, 3, "1 2 3 4 5 A 7 B", "1 2 3 4 _ _ 5 7"},
        {"rule 7, the two centre rows stay empty", 7, 3, "1 2 3 A B 6 7 8", "1 2 3 _ _ 6 7 8"},
        {"rule 7, one in each half: the top run stops at the centre", 7, 6, "A 2 3 4 5 6 7 B",
         "2 3 4 _ _ 5 6 7"},
        {"rule 9, both in the top half: like rule 4", 9, 5, "1 A 2 B 5 6 7 8", "_ _ 1 2 5 6 7 8"},
        {"rule 9, both in the bottom half: like rule 5", 9, 5, "1 2 3 4 A 5 B 6", "1 2 3 4 5 6 _ _"},
        {"rule 11, even column from below", 11, 4, "1 A 2 B 3 4 _ _", "1 2 3 4 _ _ _ _"},
        {"rule 13, odd column: like rule 7", 13, 3, "1 2 3 4 5 A 7 B", "1 2 3 4 _ _ 5 7"},
        {"rule 15, left-half column: like rule 4", 15, 2, "1 A 2 B 3 4 5 6", "_ _ 1 2 3 4 5 6"},
        {"rule 15, right-half column: like rule 5", 15, 10, "1 A 2 B 3 4 _ _", "1 2 3 4 _ _ _ _"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shift s;
        BoardGrid g(10, 16);
        std::map<char, std::pair<int, int>> marks;
        std::istringstream in(c.rows1to8);
        std::string tok;
        for (int x = 1; in >> tok; ++x) {
            // The loop still advances x here, so an empty cell takes up its row.
            if (tok == "_") continue;
            if (std::isalpha(static_cast<unsigned char>(tok[0]))) {
                marks[tok[0]] = {x, c.col};
                g(x, c.col) = 99;
            } else {
                g(x, c.col) = std::stoi(tok);
            }
        }
        s.board.loadPicInfos(g);
        s.board.levelIndex = c.rule;
        removeAndShift(s.board, marks);
        EXPECT_EQ(colText(s.board._picInfos, c.col, 1, 8), c.expected);
    }
}

TEST(TileShifting, LevelsMapToRules) {
    // Levels 1 to 16 are their own rule. Above that the remainder by 16 decides, so 47 gives 15,
    // and a remainder of 0 gives rule 1: level 16 maps to 16 but 32, 48 and 64 map to 1. Zero and
    // negative levels fall back to 1.
    const std::vector<std::pair<int, int>> table = {{1, 1},   {2, 2},  {15, 15}, {16, 16}, {17, 1},
                                                    {31, 15}, {32, 1}, {33, 1},  {48, 1},  {64, 1},
                                                    {47, 15}, {0, 1},  {-5, 1}};
    for (auto [level, rule] : table) EXPECT_EQ(PicBoard::levelIndexForLevel(level), rule) << level;
}

// Every rule, played to the end: kinds only move (the pair's two tiles vanish), and every cell
// that holds a kind shows it on a visible object while emptied cells are hidden.
TEST(TileShifting, EveryRuleKeepsTilesAndObjectsInStep) {
    // Mode 2 is left out because it does not shift; ChallengePlayNeverShifts covers it.
    for (int mode : {0, 1, 3}) {
        for (int level = 1; level <= 16; ++level) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " level " << level);
            NullBoardHost host;
            host.gameMode = mode;
            host.currentLevel = level;
            host.maxPic = 12;
            Random rng(static_cast<uint64_t>(100 + level));
            PicBoard board(testTemplate(10, 16), host, rng);
            board.start();
            ASSERT_EQ(board.levelIndex, level);
            int pairs = 0;
            while (board._isRemainPics()) {
                // While tiles remain there must be a pair to join, so a board that gets stuck
                // fails here instead of looping forever.
                auto pair = findJoinablePair(board._picInfos);
                ASSERT_TRUE(pair);
                const int x1 = int(pair->first.x), y1 = int(pair->first.y);
                const int x2 = int(pair->second.x), y2 = int(pair->second.y);
                // The count of each kind is taken before the match. It ignores positions, so it
                // holds under any rule but catches a tile that is lost, doubled or changed by a
                // move.
                std::map<int, int> expected;
                for (int32_t k : board._picInfos.cells())
                    if (k) ++expected[k];
                expected[board._picInfos(x1, y1)] -= 2;
                ASSERT_TRUE(board.tryMatch(x1, y1, x2, y2));
                ++pairs;
                std::map<int, int> now;
                for (int32_t k : board._picInfos.cells())
                    if (k) ++now[k];
                // A kind whose last pair was just removed stands at 0 here but has no entry in
                // now, and map equality compares keys too.
                std::erase_if(expected, [](auto& kv) { return kv.second == 0; });
                ASSERT_EQ(now, expected) << "after pair " << pairs;
                for (int x = 0; x < 10; ++x)
                    for (int y = 0; y < 16; ++y) {
                        PicItem* p = board.picAt(x, y);
                        const int32_t k = board._picInfos(x, y);
                        if (k != 0) {
                            ASSERT_NE(p, nullptr);
                            ASSERT_TRUE(p->isVisible()) << x << "," << y << " after pair " << pairs;
                            ASSERT_EQ(p->getPicIndex(), k);
                            // The object's own row and column must follow it as well, not just its
                            // picture.
                            ASSERT_EQ(p->getX(), x);
                            ASSERT_EQ(p->getY(), y);
                        } else if (p) {
                            ASSERT_FALSE(p->isVisible()) << x << "," << y << " after pair " << pairs;
                        }
                    }
            }
            // 8 rows of 14 tiles make 112, which is 56 pairs.
            EXPECT_EQ(pairs, 56);
        }
    }
}

TEST(TileShifting, ChallengePlayNeverShifts) {
    NullBoardHost host;
    host.gameMode = 2;
    host.currentLevel = 5;
    Random rng(9);
    PicBoard board(testTemplate(10, 16), host, rng);
    board.start();
    // Shows that a shifting rule is in force, so an unmoved board comes from the mode and not from
    // the level. Rule 5 would otherwise fill gaps from below.
    ASSERT_EQ(board.levelIndex, 5);
    auto pair = findJoinablePair(board._picInfos);
    ASSERT_TRUE(pair);
    // A copy taken before the match, with just the pair emptied. Comparing whole grids catches a
    // move anywhere, not only beside the pair.
    BoardGrid expected = board._picInfos;
    expected(int(pair->first.x), int(pair->first.y)) = 0;
    expected(int(pair->second.x), int(pair->second.y)) = 0;
    ASSERT_TRUE(
        board.tryMatch(int(pair->first.x), int(pair->first.y), int(pair->second.x), int(pair->second.y)));
    EXPECT_EQ(board._picInfos, expected);
    EXPECT_FALSE(board.picAt(int(pair->first.x), int(pair->first.y))->isVisible());
    EXPECT_FALSE(board.picAt(int(pair->second.x), int(pair->second.y))->isVisible());
}

}  // namespace
}  // namespace tw
