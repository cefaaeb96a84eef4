/*
 * Checks the search that joins two equal tiles by a line of at most two turns through empty cells.
 * Hand-made boards pin the exact path and the order in which routes are tried, and random boards
 * compare the yes or no answer with a separate search. The points are (row, column), and row 0,
 * column 0 and the last row and column form an empty ring that a path may use. A path lists its
 * two ends and the corners between them, so it has two to four points.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "board/rules/ConnectionSearch.h"

namespace tw {
namespace {

struct Tile {
    int x, y, kind;
};

BoardGrid grid6(std::initializer_list<Tile> tiles) {
    BoardGrid g(6, 6);
    for (const Tile& t : tiles) g(t.x, t.y) = t.kind;
    return g;
}

using Path = std::vector<GridPoint>;

// The path is expected from a to b. Swapping the ends may give another route and not just the
// reverse, as the first two cases show with the same tiles.
struct SearchCase {
    const char* name;
    std::vector<Tile> tiles;
    GridPoint a, b;
    Path expected;
};

TEST(ConnectionSearch, RecordsThePathOfTheFixedSearchOrder) {
    const std::vector<SearchCase> cases = {
        {"two turns near A beat one turn far away",
         {{3, 1, 5}, {1, 3, 5}},
         {3, 1},
         {1, 3},
         {{3, 1}, {2, 1}, {2, 3}, {1, 3}}},
        {"same tiles from the other end use the ring row",
         {{3, 1, 5}, {1, 3, 5}},
         {1, 3},
         {3, 1},
         {{1, 3}, {0, 3}, {0, 1}, {3, 1}}},
        {"upward scan reaches the ring before the one-turn corner",
         {{1, 1, 4}, {3, 3, 4}, {2, 1, 8}},
         {1, 1},
         {3, 3},
         {{1, 1}, {0, 1}, {0, 3}, {3, 3}}},
        {"blocked column goes round through ring column 0",
         {{4, 2, 6}, {1, 2, 6}, {2, 2, 9}, {3, 1, 9}, {3, 3, 9}},
         {4, 2},
         {1, 2},
         {{4, 2}, {4, 0}, {1, 0}, {1, 2}}},
        {"blocked row goes over the top",
         {{1, 1, 2}, {1, 3, 2}, {1, 2, 7}, {2, 1, 9}, {2, 2, 9}, {2, 3, 9}},
         {1, 1},
         {1, 3},
         {{1, 1}, {0, 1}, {0, 3}, {1, 3}}},
        {"neighbours in a row", {{2, 2, 3}, {2, 3, 3}}, {2, 2}, {2, 3}, {{2, 2}, {2, 3}}},
        {"neighbours in a column", {{2, 2, 3}, {3, 2, 3}}, {3, 2}, {2, 2}, {{3, 2}, {2, 2}}},
        {"straight along a column", {{1, 4, 3}, {4, 4, 3}}, {1, 4}, {4, 4}, {{1, 4}, {4, 4}}},
        {"open board: over the ring row first",
         {{1, 1, 3}, {3, 4, 3}},
         {1, 1},
         {3, 4},
         {{1, 1}, {0, 1}, {0, 4}, {3, 4}}},
        {"one turn when the ring route is closed",
         {{2, 2, 3}, {4, 4, 3}, {1, 2, 9}, {3, 3, 9}},
         {2, 2},
         {4, 4},
         {{2, 2}, {4, 2}, {4, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardGrid g(6, 6);
        for (const Tile& t : c.tiles) g(t.x, t.y) = t.kind;
        Path maps;
        // A failed ASSERT ends the whole test, so the later cases do not run; the trace above
        // names the case that stopped it.
        ASSERT_TRUE(checkPicMatch(g, int(c.a.x), int(c.a.y), int(c.b.x), int(c.b.y), &maps));
        EXPECT_EQ(maps, c.expected);
    }
}

TEST(ConnectionSearch, FailureLeavesThePreviousPath) {
    // These points lie outside the 6 x 6 boards, so no search could have produced them and any
    // write to the path shows.
    const Path previous = {{9, 9}, {8, 8}};
    struct Fail {
        const char* name;
        BoardGrid g;
        GridPoint a, b;
    };
    const std::vector<Fail> fails = {
        {"different kinds", grid6({{1, 1, 2}, {1, 2, 3}}), {1, 1}, {1, 2}},
        {"empty end", grid6({{1, 1, 2}}), {1, 1}, {1, 2}},
        {"both ends empty", grid6({}), {1, 1}, {1, 2}},
        // 1 2 / 2 1 in a block: every route needs three turns.
        {"three turns needed", grid6({{1, 1, 1}, {1, 2, 2}, {2, 1, 2}, {2, 2, 1}}), {1, 1}, {2, 2}},
    };
    for (const auto& f : fails) {
        SCOPED_TRACE(f.name);
        Path maps = previous;
        EXPECT_FALSE(checkPicMatch(f.g, int(f.a.x), int(f.a.y), int(f.b.x), int(f.b.y), &maps));
        EXPECT_EQ(maps, previous);
    }
}

TEST(ConnectionSearch, LineHelpersReadTheCellsTheyName) {
    // The X helpers take a row and two columns, the Y helpers a column and two rows. The tiles at
    // (2, 1) and (2, 4) serve as ends of the lines tested.
    BoardGrid g(6, 6);
    g(2, 1) = 1;
    g(2, 4) = 1;
    EXPECT_TRUE(checkPicMatchX(g, 2, 1, 4));  // ends are not read
    EXPECT_TRUE(checkPicMatchX(g, 2, 3, 3));  // no cell strictly between
    g(2, 3) = 5;
    EXPECT_FALSE(checkPicMatchX(g, 2, 1, 4));
    EXPECT_TRUE(checkPicMatchX(g, 2, 3, 4));  // neighbours
    EXPECT_TRUE(checkNoPicInLineX(g, 2, 3, 3));
    EXPECT_FALSE(checkNoPicInLineX(g, 2, 1, 4));  // the far end is read
    EXPECT_TRUE(checkNoPicInLineX(g, 2, 4, 5));   // the start is not
    // (2, 3) is the only tile in column 3. As the far end of rows 0 to 2 it blocks the line; as
    // the start of rows 2 to 5 it is skipped.
    EXPECT_FALSE(checkNoPicInLineY(g, 3, 0, 2));
    EXPECT_TRUE(checkNoPicInLineY(g, 3, 2, 5));
    EXPECT_TRUE(checkPicMatchY(g, 1, 2, 2));
}

// Independent oracle: fewest turns between two cells through empty cells, by breadth-first
// search over (cell, direction) states, allowed anywhere inside the array.
int fewestTurns(const BoardGrid& g, int x1, int y1, int x2, int y2) {
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    const int R = g.rows(), C = g.cols();
    // One entry per cell and direction, because arriving at a cell with the same number of turns
    // but another heading can lead to a different total. The start value 1 << 20 stands for not
    // reached and fails the caller's test for at most 2 turns.
    std::vector<int> best(static_cast<size_t>(R * C * 4), 1 << 20);
    std::deque<std::tuple<int, int, int, int>> q;  // x, y, dir, turns
    // The first heading is free, so all four directions start with 0 turns.
    for (int d = 0; d < 4; ++d) q.emplace_back(x1, y1, d, 0);
    int answer = 1 << 20;
    while (!q.empty()) {
        auto [x, y, d, t] = q.front();
        q.pop_front();
        const int nx = x + dx[d], ny = y + dy[d];
        if (!g.inside(nx, ny)) continue;
        // The target holds a tile, so it has to be recognised before the test for empty cells,
        // which would otherwise reject it.
        if (nx == x2 && ny == y2) {
            answer = std::min(answer, t);
            continue;
        }
        if (g(nx, ny) != 0) continue;
        for (int nd = 0; nd < 4; ++nd) {
            // Going straight on costs nothing and goes to the front of the queue; a turn costs 1
            // and goes to the back. That keeps the queue ordered by turns, so states with fewer
            // turns are expanded first.
            const int nt = t + (nd != d);
            size_t key = static_cast<size_t>((nx * C + ny) * 4 + nd);
            if (nt < best[key]) {
                best[key] = nt;
                if (nd == d)
                    q.emplace_front(nx, ny, nd, nt);
                else
                    q.emplace_back(nx, ny, nd, nt);
            }
        }
    }
    return answer;
}

// Checks a path by its rules and not against one expected route, since several routes may be
// valid: right ends, straight segments, empty cells along the way and empty corners.
void expectValidPath(const BoardGrid& g, const Path& p, int x1, int y1, int x2, int y2) {
    ASSERT_GE(p.size(), 2u);
    ASSERT_LE(p.size(), 4u);
    EXPECT_EQ(p.front(), (GridPoint{float(x1), float(y1)}));
    EXPECT_EQ(p.back(), (GridPoint{float(x2), float(y2)}));
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const int ax = int(p[k].x), ay = int(p[k].y), bx = int(p[k + 1].x), by = int(p[k + 1].y);
        // The walk below stops only when both coordinates reach the next point. On a slanted
        // segment such as (1, 1) to (3, 2) that would never happen, so this has to be an ASSERT.
        ASSERT_TRUE(ax == bx || ay == by) << "segment " << k << " is not straight";
        const int sx = (bx > ax) - (bx < ax), sy = (by > ay) - (by < ay);
        for (int x = ax + sx, y = ay + sy; x != bx || y != by; x += sx, y += sy)
            EXPECT_EQ(g(x, y), 0) << "segment " << k << " crosses a tile at " << x << "," << y;
        // The walk leaves out both ends of a segment. Inner points must be empty and are tested
        // here; the last point is the target tile and is exempt.
        if (k + 1 < p.size() - 1) {
            EXPECT_EQ(g(bx, by), 0) << "corner on a tile";
        }
    }
}

TEST(ConnectionSearch, AgreesWithAnIndependentSearchOnRandomBoards) {
    std::mt19937 rng(12345);
    int joinable = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        BoardGrid g(7, 9);
        // Between 20 and 79 percent of the inner cells get a tile, so both open and crowded boards
        // occur. The loops leave the ring empty.
        const int density = 20 + static_cast<int>(rng() % 60);
        for (int x = 1; x <= 5; ++x)
            for (int y = 1; y <= 7; ++y)
                if (static_cast<int>(rng() % 100) < density) g(x, y) = 1 + static_cast<int>(rng() % 3);
        const int x1 = 1 + rng() % 5, y1 = 1 + rng() % 7, x2 = 1 + rng() % 5, y2 = 1 + rng() % 7;
        if (x1 == x2 && y1 == y2) continue;
        // Kind 4 is not among the random kinds 1 to 3, so these two cells are the only pair of
        // their kind and are never empty.
        g(x1, y1) = g(x2, y2) = 4;
        const bool oracle = fewestTurns(g, x1, y1, x2, y2) <= 2;
        Path ab, ba;
        const bool fwd = checkPicMatch(g, x1, y1, x2, y2, &ab);
        // The route may depend on the starting end, but whether one exists may not, so both
        // directions must agree with the oracle.
        const bool back = checkPicMatch(g, x2, y2, x1, y1, &ba);
        ASSERT_EQ(fwd, oracle) << "trial " << trial;
        ASSERT_EQ(back, oracle) << "trial " << trial;
        if (fwd) {
            ++joinable;
            expectValidPath(g, ab, x1, y1, x2, y2);
            expectValidPath(g, ba, x2, y2, x1, y1);
        }
    }
    // Guards against a run in which hardly any pair can be joined and the path checks would prove
    // little.
    EXPECT_GT(joinable, 500);
}

TEST(ConnectionSearch, AnyMoveSearchTakesKindsInOrderOfTheirFirstCell) {
    // Kind 7 appears first (row 1), so its pair is reported although kind 3's pair comes
    // earlier inside row 2.
    BoardGrid g(6, 6);
    g(1, 4) = 7;
    g(2, 1) = 3;
    g(2, 2) = 3;
    g(4, 4) = 7;
    auto pair = findJoinablePair(g);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, (GridPoint{1, 4}));
    EXPECT_EQ(pair->second, (GridPoint{4, 4}));
    // Column 4 is empty in rows 2 and 3, so the path is one straight segment.
    EXPECT_EQ(pair->path, (Path{{1, 4}, {4, 4}}));

    EXPECT_FALSE(findJoinablePair(BoardGrid(6, 6)));
}

}  // namespace
}  // namespace tw
