// A board on a screen taller than wide is drawn turned a quarter: taps, lines and tile sizes
// through the real play scene and the driver.
#include <cmath>

#include "MainLevelFixture.h"

namespace tw {
namespace {

using nlohmann::json;

struct TurnedBoardFixture : MainLevelFixture {
    Vec2 screenOf(int row, int col) {
        const WorldPoint w = board()._convertXYtoPos(row, col);
        return engine().camera().worldToScreen({w.x, w.y});
    }
    void tapAt(Vec2 px) {
        json a = send({{"cmd", "tap"}, {"x", px.x}, {"y", px.y}});
        ASSERT_EQ(a["ok"], true) << a;
    }
    // The first tile cell (row-major) and a later one of another kind, not joinable with it.
    std::pair<GridPoint, GridPoint> twoTiles() {
        GridPoint first{-1, -1};
        for (int r = 1; r < board().getRows() - 1; ++r)
            for (int c = 1; c < board().getCols() - 1; ++c)
                if (board()._picInfos(r, c) != 0) {
                    if (first.x < 0) {
                        first = {float(r), float(c)};
                    } else if (board()._picInfos(r, c) != board()._picInfos(int(first.x), int(first.y))) {
                        return {first, GridPoint{float(r), float(c)}};
                    }
                }
        return {first, first};
    }
};

TEST_F(TurnedBoardFixture, ATapOnTheTurnedBoardSelectsTheTileUnderIt) {
    const std::pair<int, int> sizes[] = {{390, 844}, {540, 1200}, {768, 1024}, {1280, 720}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        startMain(0, 1, 1, w, h);
        EXPECT_EQ(board().view().turned, h > w);
        // A tile of row 2 and one of column 2 away from the corner: a mix-up of rows and
        // columns in the mapping would hit another cell.
        for (auto [r, c] : {std::pair{2, 9}, {6, 3}, {8, 13}}) {
            if (board()._picInfos(r, c) == 0) continue;
            board()._previousPic = nullptr;
            tapAt(screenOf(r, c));
            ASSERT_NE(board()._previousPic, nullptr) << r << "," << c;
            EXPECT_EQ(board()._previousPic->getX(), r);
            EXPECT_EQ(board()._previousPic->getY(), c);
        }
    }
}

TEST_F(TurnedBoardFixture, TilesOnAPhoneHeldUprightAreAtLeastAFingerWide) {
    startMain(0, 1, 1, 390, 844);
    ASSERT_TRUE(board().view().turned);
    const float ppu = engine().camera().pixelsPerUnit();
    const Vec2 cell = board().view().cellSize();
    EXPECT_GE(cell.x * board().view().tileScale * ppu, 44.0f);
    EXPECT_GE(cell.y * board().view().tileScale * ppu, 44.0f);
    // The ring, with its line, stays on the screen.
    for (auto [r, c] : {std::pair{0, 0}, {9, 15}, {0, 15}, {9, 0}}) {
        const Vec2 p = screenOf(r, c);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 390);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 844);
    }
}

TEST_F(TurnedBoardFixture, TheBoardTurnsWithTheWindowAndTapsFollow) {
    startMain(0, 1, 1, 1280, 720);
    const auto [a, b] = twoTiles();
    ASSERT_GE(a.x, 0);
    const std::pair<int, int> sizes[] = {{540, 1200}, {1200, 540}, {900, 1000}, {1024, 768}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine().setScreenSize(w, h);
        advance(1);
        EXPECT_EQ(board().view().turned, h > w);
        const int ra = int(a.x), ca = int(a.y);
        // The tile object stands where the view puts its cell.
        auto placed = BoardObject::instance->tilePosition(ra, ca);
        ASSERT_TRUE(placed);
        const WorldPoint want = board()._convertXYtoPos(ra, ca);
        EXPECT_FLOAT_EQ(placed->x, want.x);
        EXPECT_FLOAT_EQ(placed->y, want.y);
        board()._previousPic = nullptr;
        tapAt(screenOf(ra, ca));
        ASSERT_NE(board()._previousPic, nullptr);
        EXPECT_EQ(board()._previousPic->getX(), ra);
        EXPECT_EQ(board()._previousPic->getY(), ca);
    }
}

TEST_F(TurnedBoardFixture, AMatchOnTheTurnedBoardDrawsItsLineOnTheTurnedCells) {
    startMain(0, 1, 1, 540, 1200);
    const json s = state();
    const json& m = s["board"]["availableMatch"];
    ASSERT_EQ(m.size(), 2u);
    const int r1 = m[0][0], c1 = m[0][1], r2 = m[1][0], c2 = m[1][1];
    // The path the match will draw (the board then keeps the next move's).
    std::vector<GridPoint> path;
    for (const json& p : s["board"]["maps"]) path.push_back(GridPoint{p[0].get<float>(), p[1].get<float>()});
    tapAt(screenOf(r1, c1));
    tapAt(screenOf(r2, c2));
    EXPECT_EQ(board()._picInfos(r1, c1), 0);
    EXPECT_EQ(board()._picInfos(r2, c2), 0);
    // Every line segment joins two path points, each where the view puts its cell.
    ASSERT_GE(path.size(), 2u);
    int shown = 0;
    for (Node* n : BoardObject::instance->node().children()) {
        if (n->kind() != NodeKind::Line || !n->isVisible()) continue;
        ++shown;
        const auto& pts = n->line().points;
        ASSERT_EQ(pts.size(), 2u);
        for (Vec2 p : pts) {
            bool onPath = false;
            for (GridPoint g : path) {
                const WorldPoint w = board()._convertXYtoPos(int(g.x), int(g.y));
                onPath = onPath || (std::fabs(w.x - p.x) < 0.01f && std::fabs(w.y - p.y) < 0.01f);
            }
            EXPECT_TRUE(onPath) << p.x << "," << p.y;
            const Vec2 px = engine().camera().worldToScreen(p);
            EXPECT_GE(px.x, 0);
            EXPECT_LE(px.x, 540);
        }
    }
    EXPECT_EQ(shown, int(path.size()) - 1);
}

}  // namespace
}  // namespace tw
