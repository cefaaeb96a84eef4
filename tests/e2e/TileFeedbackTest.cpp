// What the player sees of a tile: a miss flashes both tiles, a hint has its own look, and the
// tiles that slide after a match are drawn moving from their old cells.
#include <cmath>
#include <map>
#include <vector>

#include "MainLevelFixture.h"
#include "board/PicItemObject.h"
#include "board/TileSlide.h"
#include "board/rules/MatchStep.h"
#include "engine/Services.h"
#include "play/PlayCanvasHandler.h"

namespace tw {
namespace {

using nlohmann::json;

struct TileFeedback : MainLevelFixture {
    Node* tileNode(int x, int y) {
        PicItem* p = board().picAt(x, y);
        auto* look = p ? dynamic_cast<PicItemObject*>(p->look()) : nullptr;
        return look ? look->node() : nullptr;
    }
    std::vector<TileSlide*> movingSlides() {
        std::vector<TileSlide*> out;
        for (Node* n : engine().scene().findByTag("picitem"))
            if (TileSlide* s = n->controller<TileSlide>(); s && s->moving()) out.push_back(s);
        return out;
    }
};

TEST_F(TileFeedback, AMissFlashesBothTilesThenTheyRest) {
    startMain(0, 1, 1);
    ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", {{0, 0, 0, 0}, {0, 1, 2, 0}, {0, 2, 1, 0}}}})["ok"],
              true);
    tapCell(1, 1);
    tapCell(1, 2);
    ASSERT_NE(tileNode(1, 1), nullptr);
    EXPECT_EQ(tileNode(1, 1)->currentState(), "PicWrong");
    EXPECT_EQ(tileNode(1, 2)->currentState(), "PicWrong");
    EXPECT_TRUE(contains(sounds(), "clickOut"));
    advanceSeconds(0.5);
    EXPECT_EQ(tileNode(1, 1)->currentState(), "PicIdle");
    EXPECT_EQ(tileNode(1, 2)->currentState(), "PicIdle");
}

TEST_F(TileFeedback, AHintedTileLooksUnlikeASelectedOne) {
    startMain(0, 1, 1);
    const json m = state()["board"]["availableMatch"];
    ASSERT_EQ(m.size(), 2u);
    ASSERT_NE(PlayCanvasHandler::instance, nullptr);
    PlayCanvasHandler::instance->ClickSearch();
    Node* a = tileNode(m[0][0], m[0][1]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->currentState(), "PicHinted");
    EXPECT_EQ(tileNode(m[1][0], m[1][1])->currentState(), "PicHinted");
    tapCell(m[0][0], m[0][1]);
    EXPECT_EQ(a->currentState(), "PicSelected") << "the tap shows";
}

TEST_F(TileFeedback, SlidingTilesAreDrawnFromTheirOldCellsThenRestOnTheNewOnes) {
    // Landscape, and a phone held upright, where the board is drawn turned.
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{540, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        startMain(0, 1, 2, w, h);  // level 2 shifts tiles after a match
        MatchResult rules;
        for (int pair = 0; pair < 20 && rules.slides.empty(); ++pair) {
            const json m = state()["board"]["availableMatch"];
            ASSERT_EQ(m.size(), 2u);
            // The match step on a copy of the grid and of the random source: the moves to draw.
            BoardGrid expected = board()._picInfos;
            Pcg32 random = Services::random->generator();
            rules = matchStep(expected, GameMode::classic, board().levelIndex, m[0][0], m[0][1], m[1][0],
                              m[1][1], random);
            std::map<Node*, Vec2> places;
            for (Node* n : engine().scene().findByTag("picitem")) places[n] = n->position();
            tapCell(m[0][0], m[0][1]);
            tapCell(m[1][0], m[1][1]);
            // The stored board changes at once; the objects stay on their cells for taps.
            ASSERT_EQ(board()._picInfos, expected);
            for (auto& [n, place] : places) EXPECT_EQ(n->position(), place);
        }
        ASSERT_FALSE(rules.slides.empty()) << "no pair of this level slid a tile";
        // The last move onto each cell that holds a tile (a hole moves too, and a tile may move twice).
        std::map<std::pair<int, int>, Slide> drawn;
        for (const Slide& s : rules.slides)
            if (s.kind != 0 && board()._picInfos(int(s.to.x), int(s.to.y)) == s.kind)
                drawn[{int(s.to.x), int(s.to.y)}] = s;
        ASSERT_FALSE(drawn.empty());
        std::vector<Node*> pics;
        for (const auto& [cell, s] : drawn) {
            const auto [tx, ty] = cell;
            Node* tile = tileNode(tx, ty);
            ASSERT_NE(tile, nullptr) << tx << "," << ty;
            TileSlide* slide = tile->controller<TileSlide>();
            ASSERT_TRUE(slide && slide->moving()) << tx << "," << ty;
            // Drawn from the cell it left, in the tile's own units.
            const WorldPoint from = board()._convertXYtoPos(int(s.from.x), int(s.from.y));
            const WorldPoint to = board()._convertXYtoPos(tx, ty);
            Node* pic = tile->child("pic");
            ASSERT_NE(pic, nullptr);
            EXPECT_NEAR(pic->position().x * tile->scale().x, from.x - to.x, 1e-3) << tx << "," << ty;
            EXPECT_NEAR(pic->position().y * tile->scale().y, from.y - to.y, 1e-3) << tx << "," << ty;
            pics.push_back(pic);
        }
        // A glide the eye can follow: near its old cell after 0.05 s (a snap would be there
        // already), still on its way after 0.15 s, at rest by 0.25 s.
        std::vector<Vec2> start;
        for (const Node* pic : pics) start.push_back(pic->position());
        advanceSeconds(0.05);
        for (size_t i = 0; i < pics.size(); ++i) {
            EXPECT_GT(std::abs(pics[i]->position().x) + std::abs(pics[i]->position().y),
                      0.75f * (std::abs(start[i].x) + std::abs(start[i].y)));
        }
        // The tile is taken on its new cell at once, in the middle of its slide.
        const auto [sx, sy] = drawn.begin()->first;
        tapCell(sx, sy);
        EXPECT_EQ(tileNode(sx, sy)->currentState(), "PicSelected");
        advanceSeconds(0.1);
        EXPECT_EQ(movingSlides().size(), drawn.size());
        advanceSeconds(0.1);
        EXPECT_TRUE(movingSlides().empty());
        for (const Node* pic : pics) EXPECT_EQ(pic->position(), (Vec2{0, 0}));
    }
}

}  // namespace
}  // namespace tw
