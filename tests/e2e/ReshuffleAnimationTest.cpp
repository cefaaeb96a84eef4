// A reshuffle on the real play scene: the grid is the one the rules make, and every tile that
// changed cells is drawn flying in from the cell its kind left.
#include <cmath>

#include "MainLevelFixture.h"
#include "board/PicItemObject.h"
#include "board/TileSlide.h"
#include "board/rules/MatchStep.h"
#include "engine/Services.h"

namespace tw {
namespace {

using nlohmann::json;

struct ReshuffleAnimation : MainLevelFixture {
    Node* tileNode(int x, int y) {
        PicItem* p = board().picAt(x, y);
        auto* look = p ? dynamic_cast<PicItemObject*>(p->look()) : nullptr;
        return look ? look->node() : nullptr;
    }
    int movingTiles() {
        int n = 0;
        for (Node* t : engine().scene().findByTag("picitem"))
            if (TileSlide* s = t->controller<TileSlide>(); s && s->moving()) ++n;
        return n;
    }
};

TEST_F(ReshuffleAnimation, TheTilesFlyFromTheirOldCellsToWhereTheRulesPutThem) {
    // Landscape, and a phone held upright, where the board is drawn turned and the flights turn too.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{540, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        startMain(0, 1, 1, w, h);  // level 1 shifts nothing after a match
        // Two 2s walled in by kinds of one tile each, and the pair of 1s: once the 1s go no move is
        // left, so the board reshuffles.
        const json rows = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                           {0, 3, 4, 5, 0, 11, 12, 13, 0, 1, 1},
                           {0, 6, 2, 7, 0, 14, 2, 15},
                           {0, 8, 9, 10, 0, 16, 17, 18}};
        ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", rows}})["ok"], true);
        ASSERT_NE(Services::random, nullptr);

        // The rules on a copy of the grid and of the random source give the expected outcome.
        BoardGrid expected = board()._picInfos;
        Pcg32 random = Services::random->generator();
        const MatchResult rules = matchStep(expected, GameMode::classic, board().levelIndex, 1, 9, 1, 10, random);
        ASSERT_TRUE(rules.reshuffled);
        ASSERT_FALSE(rules.shuffled.empty());

        tapCell(1, 9);
        tapCell(1, 10);
        EXPECT_EQ(board()._picInfos, expected);
        EXPECT_TRUE(contains(sounds(), "collectDiamond"));

        EXPECT_EQ(movingTiles(), static_cast<int>(rules.shuffled.size()));
        for (const Slide& m : rules.shuffled) {
            const int tx = int(m.to.x), ty = int(m.to.y);
            Node* tile = tileNode(tx, ty);
            ASSERT_NE(tile, nullptr) << tx << "," << ty;
            TileSlide* slide = tile->controller<TileSlide>();
            ASSERT_TRUE(slide && slide->moving()) << tx << "," << ty;
            // The picture starts at the old cell: the offset, in the tile's own units.
            const WorldPoint from = board()._convertXYtoPos(int(m.from.x), int(m.from.y));
            const WorldPoint to = board()._convertXYtoPos(tx, ty);
            const Node* pic = tile->child("pic");
            ASSERT_NE(pic, nullptr);
            EXPECT_NEAR(pic->position().x * tile->scale().x, from.x - to.x, 1e-3) << tx << "," << ty;
            EXPECT_NEAR(pic->position().y * tile->scale().y, from.y - to.y, 1e-3) << tx << "," << ty;
        }

        advanceSeconds(0.35);
        EXPECT_EQ(movingTiles(), 0);
        for (const Slide& m : rules.shuffled) {
            const Node* pic = tileNode(int(m.to.x), int(m.to.y))->child("pic");
            EXPECT_EQ(pic->position(), (Vec2{0, 0}));
        }
        // The board the player sees can be played on: the hint is the rules' move.
        const json s = state()["board"]["availableMatch"];
        ASSERT_EQ(s.size(), 2u);
        ASSERT_TRUE(rules.move);
        EXPECT_EQ(s[0][0].get<int>(), int(rules.move->first.x));
        EXPECT_EQ(s[0][1].get<int>(), int(rules.move->first.y));
    }
}

}  // namespace
}  // namespace tw
