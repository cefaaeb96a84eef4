// Where cells stand on the screen, upright and turned a quarter, and back from a point to its cell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/BoardView.h"
#include "data/BoardDataFile.h"

namespace tw {
namespace {

const std::string kBoardScene = std::string(TWINLINE_SOURCE_DIR) + "/assets/scenes/board.json";

BoardTemplate realLayout(int layout) {
    std::string error;
    auto d = loadBoardSceneData(kBoardScene, error);
    EXPECT_TRUE(d) << error;
    return d ? d->layouts[size_t(layout - 1)] : BoardTemplate{};
}

struct ViewCase {
    const char* name;
    BoardView view;
};

std::vector<ViewCase> views() {
    const BoardTemplate l1 = realLayout(1), l3 = realLayout(3);
    // Turned: a phone's visible world (960 wide at 390 x 844) and a 3:4 tablet held upright.
    return {{"upright 16:9", BoardView::upright(l1)},
            {"upright 4:3", BoardView::upright(l3)},
            {"turned phone", BoardView::turnedToFit(l3, {0, -40}, {960, 1880})},
            {"turned 3:4", BoardView::turnedToFit(l3, {0, -40}, {960, 1100})}};
}

TEST(BoardView, EveryCellComesBackFromItsPlace) {
    for (const ViewCase& c : views()) {
        SCOPED_TRACE(c.name);
        const BoardView& v = c.view;
        const Vec2 cell = v.cellSize();
        for (int r = 0; r < v.rows; ++r)
            for (int col = 0; col < v.cols; ++col) {
                const WorldPoint w = v.cellToWorld(r, col);
                // The centre, and for a tile a point well inside it, both name the cell.
                const bool ring = r == 0 || col == 0 || r == v.rows - 1 || col == v.cols - 1;
                const float in = ring ? 0.0f : 0.4f;
                for (WorldPoint p : {w, WorldPoint{w.x + in * cell.x * v.tileScale * 0.5f,
                                                   w.y - in * cell.y * v.tileScale * 0.5f, 0}}) {
                    auto back = v.worldToCell(p);
                    ASSERT_TRUE(back) << r << "," << col;
                    EXPECT_EQ(*back, (GridPoint{float(r), float(col)})) << r << "," << col;
                }
            }
        // Beyond the ring there is no cell.
        const WorldPoint far = v.cellToWorld(0, 0);
        EXPECT_FALSE(v.worldToCell({far.x - 5 * cell.x, far.y + 5 * cell.y, 0}));
    }
}

TEST(BoardView, UprightKeepsTheStoredLayout) {
    const BoardTemplate l = realLayout(1);
    const BoardView v = BoardView::upright(l);
    for (auto [r, c] : {std::pair{0, 0}, {1, 1}, {4, 7}, {9, 15}}) {
        const WorldPoint w = v.cellToWorld(r, c);
        EXPECT_FLOAT_EQ(w.x, l.boardLeft + l.boardItemDistanceX * float(c - 1));
        EXPECT_FLOAT_EQ(w.y, l.boardTop - l.boardItemDistanceY * float(r - 1));
    }
}

TEST(BoardView, TurnedRunsColumnsDownAndRowsLeftInsideItsRectangle) {
    const BoardTemplate l = realLayout(3);
    const Vec2 centre{10, -40}, size{960, 1880};
    const BoardView v = BoardView::turnedToFit(l, centre, size);
    ASSERT_TRUE(v.turned);
    // A quarter turn clockwise: the next column is below, the next row to the left.
    EXPECT_LT(v.cellToWorld(3, 5).y, v.cellToWorld(3, 4).y);
    EXPECT_FLOAT_EQ(v.cellToWorld(3, 5).x, v.cellToWorld(3, 4).x);
    EXPECT_LT(v.cellToWorld(4, 4).x, v.cellToWorld(3, 4).x);
    EXPECT_FLOAT_EQ(v.cellToWorld(4, 4).y, v.cellToWorld(3, 4).y);
    // Ring included, with its line, the board lies in the rectangle and fills its width.
    const WorldPoint a = v.cellToWorld(0, 0), b = v.cellToWorld(v.rows - 1, v.cols - 1);
    const float half = v.lineWidth / 2;
    EXPECT_LE(a.x + half, centre.x + size.x / 2 + 0.01f);
    EXPECT_GE(b.x - half, centre.x - size.x / 2 - 0.01f);
    EXPECT_LE(a.y + half, centre.y + size.y / 2 + 0.01f);
    EXPECT_GE(b.y - half, centre.y - size.y / 2 - 0.01f);
    EXPECT_NEAR((a.x + half) - (b.x - half), size.x, 0.5f);
    EXPECT_NEAR(a.x + b.x, 2 * centre.x, 0.01f);
    EXPECT_NEAR(a.y + b.y, 2 * centre.y, 0.01f);
    // The ring line runs clear of the outer tiles.
    const WorldPoint outer = v.cellToWorld(1, 1);
    EXPECT_GT(a.x - half, outer.x + v.cellSize().x * v.tileScale / 2);
}

}  // namespace
}  // namespace tw
