/*
 * Draws the pictures of the 22 challenge shapes and checks their cells, then the drawing of single
 * segments, the wrap of level numbers, and the kinds and seconds of a level. One generator reads
 * its level through a shared FixedLevel, so a test sets the level fields first and calls the
 * generator afterwards. Cells are addressed as (row, column) on a 10 x 16 grid whose outer edge
 * must stay empty.
 */
#include <gtest/gtest.h>

#include "board/rules/PicBoardChallenge.h"

namespace tw {
namespace {

// The level values the generator reads, as plain fields.
struct FixedLevel : LevelInfo {
    int gameDifficulty = 1;
    int currentLevel = 1;
    GameMode getGameMode() const override { return GameMode::challenge; }
    int getGameDifficulty() const override { return gameDifficulty; }
    int getCurrentLevel() const override { return currentLevel; }
};

// Sums the cell values, which equals the number of drawn cells only while a drawn cell holds 1; a
// cell holding 2 would count twice.
int cellCount(const BoardGrid& g) {
    int n = 0;
    for (int32_t v : g.cells()) n += v;
    return n;
}

struct Shapes : testing::Test {
    // Members are built in declaration order, so level and tables must stay above gen, which is
    // constructed from them.
    FixedLevel level;
    ChallengeTables tables;
    PicBoardChallenge gen{tables, level};
    BoardGrid shape(int s) {
        level.currentLevel = s;
        return gen.generatePicInfos(10, 16);
    }
    // Steps one column per row from x0 up to x1; y1 only gives the direction. With x0 > x1 the
    // loop is skipped and the result is true.
    bool diagonal(const BoardGrid& g, int x0, int y0, int x1, int y1) {
        const int dy = y1 > y0 ? 1 : -1;
        for (int x = x0, y = y0; x <= x1; ++x, y += dy)
            if (g(x, y) != 1) return false;
        return true;
    }
};

TEST_F(Shapes, EachShapeHasItsCellCountInsideRowsOneToEightColumnsOneToFourteen) {
    // Entry 0 is filler, so a shape number is its own index. Shape 22 is 8 x 14 = 112 cells less
    // the 12 holes listed further down, 100; shape 20 is 4 full rows of 14, 56.
    const int cells[23] = {0,  56, 34, 44, 49, 72, 58, 48, 64, 64, 76, 40,
                           40, 42, 58, 42, 56, 44, 60, 56, 56, 56, 100};
    for (int s = 1; s <= 22; ++s) {
        SCOPED_TRACE(s);
        const BoardGrid g = shape(s);
        EXPECT_EQ(cellCount(g), cells[s]);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 16; ++y)
                if (x < 1 || x > 8 || y < 1 || y > 14) {
                    EXPECT_EQ(g(x, y), 0) << x << "," << y;
                }
        // The same gen draws all the shapes, so points left in the list could leak into the next
        // picture.
        EXPECT_TRUE(gen._lineList.empty());
    }
}

TEST_F(Shapes, JumpsDrawWhenTheyAreStraightOrDiagonal) {
    EXPECT_EQ(shape(4)(3, 3), 1);  // (2, 2) -> (4, 4)
    EXPECT_EQ(shape(4)(1, 1), 0);
    EXPECT_TRUE(diagonal(shape(15), 2, 2, 8, 8));
    for (int s : {13, 14, 15}) EXPECT_TRUE(diagonal(shape(s), 1, 7, 8, 14)) << s;
    const BoardGrid s14 = shape(14);
    EXPECT_EQ(s14(3, 3) + s14(2, 4) + s14(1, 5), 3);

    const BoardGrid s20 = shape(20);
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 14; ++y) EXPECT_EQ(s20(x, y), x % 2 == 1 ? 1 : 0) << x << "," << y;

    const BoardGrid s22 = shape(22);
    for (auto [x, y] : {std::pair{2, 4},
                        {2, 5},
                        {2, 10},
                        {2, 11},
                        {3, 4},
                        {3, 5},
                        {3, 10},
                        {3, 11},
                        {6, 6},
                        {6, 7},
                        {6, 8},
                        {6, 9}})
        EXPECT_EQ(s22(x, y), 0);
}

TEST_F(Shapes, SegmentDrawingRules) {
    gen._picInfos = BoardGrid(10, 16);
    gen._updatePointToMatrix({5, 5}, {5, 5});
    EXPECT_EQ(cellCount(gen._picInfos), 1);
    gen._updatePointToMatrix({2.9f, 1}, {2, 3});  // truncated to (2, 1) - (2, 3)
    EXPECT_EQ(cellCount(gen._picInfos), 4);
    gen._updatePointToMatrix({8, 1}, {6, 3});  // anti-diagonal, started from the smaller row
    EXPECT_EQ(gen._picInfos(6, 3) + gen._picInfos(7, 2) + gen._picInfos(8, 1), 3);
    gen._updatePointToMatrix({1, 1}, {3, 6});  // neither: nothing
    // The segments share no cell, so the totals add up: 1, then 3 more, then the 3 of the
    // anti-diagonal. Still 7 means the last call drew nothing.
    EXPECT_EQ(cellCount(gen._picInfos), 7);
    gen._lineList = {{4, 4}};
    gen._updateLineToMatrix();  // one point draws nothing
    EXPECT_EQ(gen._picInfos(4, 4), 0);
    EXPECT_TRUE(gen._lineList.empty());
}

TEST_F(Shapes, LevelNumbersWrapOntoShapes) {
    // The shape is the remainder of the level by 22, with 0 read as 22: 100 gives 12, while 44 and
    // 0 give 22.
    for (auto [level, s] : {std::pair{1, 1}, {22, 22}, {23, 1}, {44, 22}, {100, 12}, {0, 22}})
        EXPECT_EQ(PicBoardChallenge::shapeNumber(level), s) << level;
}

TEST_F(Shapes, KindsAndTimeFollowLevelAndDifficulty) {
    // Fixed bases of 10 kinds and 200 seconds keep the expected rows independent of the tables'
    // own values.
    for (int s = 1; s <= 22; ++s) {
        gen.levelMaxPics[size_t(s)] = 10;
        gen.levelNumberOfSeconds[size_t(s)] = 200;
    }
    struct Row {
        int level, difficulty, kinds, seconds;
    };
    // A difficulty step adds 2 kinds and takes 5 s, and the shape number is taken off the seconds.
    // Level 100 on difficulty 4: 10 + 10 + 8 = 28 kinds, 200 - 12 - 40 - 20 = 128 s.
    const std::vector<Row> rows = {
        {1, 0, 10, 199},   {1, 2, 14, 189},   {22, 1, 12, 173},  // 200 - 22 - 5
        {23, 0, 12, 198},                                        // shape 1; +2 kinds, -1 s for the level
        {100, 0, 20, 148},                                       // shape 12; +10 kinds, -40 s
        {100, 4, 28, 128}, {1000, 4, 35, 60},                    // clamps
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        level.currentLevel = r.level;
        level.gameDifficulty = r.difficulty;
        EXPECT_EQ(gen.getMaxPic(), r.kinds);
        EXPECT_EQ(gen.getNumberOfSeconds(), r.seconds);
        // The getters leave the raw level here, 23 and not its shape number 1.
        EXPECT_EQ(gen._level, r.level);
    }
}

}  // namespace
}  // namespace tw
