// What the player sees of a tile: a miss flashes both tiles, a hint has its own look, and the
// tiles that slide after a match are drawn moving from their old cells.
#include <map>
#include <vector>

#include "MainLevelFixture.h"
#include "board/PicItemObject.h"
#include "board/TileSlide.h"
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
    startMain(0, 1, 2);  // level 2 shifts tiles after a match
    std::vector<TileSlide*> moving;
    for (int pair = 0; pair < 20 && moving.empty(); ++pair) {
        std::map<Node*, Vec2> places;
        for (Node* n : engine().scene().findByTag("picitem")) places[n] = n->position();
        ASSERT_TRUE(tapAvailablePair());
        moving = movingSlides();
        // The objects stay on their cells for taps; only their parts are drawn away.
        for (auto& [n, place] : places) EXPECT_EQ(n->position(), place);
    }
    ASSERT_FALSE(moving.empty()) << "no pair of this level slid a tile";
    Node* pic = moving.front()->node().child("pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_NE(pic->position(), (Vec2{0, 0}));
    advanceSeconds(0.25);
    EXPECT_TRUE(movingSlides().empty());
    EXPECT_EQ(pic->position(), (Vec2{0, 0}));
}

}  // namespace
}  // namespace tw
