// The battle display stays off the board at every screen shape: a player sees every tile, and
// every ring cell's line, while the scores are shown.
#include <string>

#include "MainLevelFixture.h"
#include "engine/EngineParts.h"
#include "engine/Scene.h"

namespace tw {
namespace {

bool intersects(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(MainLevelFixture, TheBattleDisplayCoversNoCellOfTheBoardAtAnyShape) {
    const std::pair<int, int> sizes[] = {{1280, 720}, {1024, 768}, {1200, 540}, {2400, 1080},
                                         {844, 390},  {390, 844},  {540, 1200}, {768, 1024}};
    for (auto [w, h] : sizes) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        startMain(3, 1, 22, w, h);
        advanceSeconds(3.5);  // past the start countdown
        layoutUi(engine().scene());
        Node* card = engine().scene().find("battleUI");
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isVisible()) << where;
        const Rect shown = card->screenRect();
        EXPECT_GE(shown.x, 0) << where;
        EXPECT_GE(shown.y, 0) << where;
        EXPECT_LE(shown.x + shown.w, w) << where;

        // Every place of the grid, not only this shape's tiles: no board may reach under it.
        const BoardView& view = board().view();
        const Camera& cam = engine().scene().camera();
        const Vec2 tile = view.cellSize() * (view.tileScale * cam.pixelsPerUnit() * 0.5f);
        const float line = view.lineWidth * cam.pixelsPerUnit() * 0.5f;
        for (int r = 0; r < view.rows; ++r)
            for (int c = 0; c < view.cols; ++c) {
                const WorldPoint p = view.cellToWorld(r, c);
                const Vec2 centre = cam.worldToScreen({p.x, p.y});
                // A ring cell holds no tile, only a line through its middle.
                const bool ring = r == 0 || c == 0 || r == view.rows - 1 || c == view.cols - 1;
                const Vec2 half = ring ? Vec2{line, line} : tile;
                const Rect cell{centre.x - half.x, centre.y - half.y, 2 * half.x, 2 * half.y};
                EXPECT_FALSE(intersects(shown, cell))
                    << where << ": cell " << r << "," << c << " at " << cell.x << "," << cell.y << " under the card "
                    << shown.x << "," << shown.y << " " << shown.w << "x" << shown.h;
            }
    }
}

}  // namespace
}  // namespace tw
