// The title on screens taller than wide: the mode cards stack and fill the free height, larger
// than the landscape row would be, and nothing overlaps or leaves the screen. Landscape keeps
// its row.
#include <algorithm>
#include <vector>

#include "MainLevelFixture.h"

namespace tw {
namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool onScreen(const Rect& r, int w, int h) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
}

const char* const kCards[] = {"btnClassic", "btnComfortable", "btnChallenge"};

TEST_F(TitleFixture, TallScreensStackTheModeCardsAndUseTheHeight) {
    const std::pair<int, int> sizes[] = {{540, 1200}, {1080, 2400}, {768, 1024}};
    for (auto [w, h] : sizes) {
        startTitle(w, h);
        std::vector<Rect> cards;
        for (const char* name : kCards) {
            ASSERT_NE(node(name), nullptr) << name;
            cards.push_back(node(name)->screenRect());
        }
        const Rect battle = node("btnBattle")->screenRect();
        const Rect title = node("titleText")->screenRect();
        // At the landscape scale a card would be this wide on this screen.
        const float rowCardWidth = 310 * std::min(w / 1280.0f, h / 720.0f);
        for (size_t i = 0; i < cards.size(); ++i) {
            const Rect& c = cards[i];
            EXPECT_TRUE(onScreen(c, w, h)) << w << "x" << h << " " << kCards[i];
            EXPECT_GT(c.w, 0.5f * w) << w << "x" << h << " " << kCards[i];
            EXPECT_GT(c.w, 1.5f * rowCardWidth) << w << "x" << h << " " << kCards[i];
            EXPECT_FALSE(overlap(c, battle)) << w << "x" << h << " " << kCards[i];
            EXPECT_GE(c.y, title.y + title.h * 0.5f) << w << "x" << h << " " << kCards[i];
            if (i > 0) {
                EXPECT_GT(c.y, cards[i - 1].y) << w << "x" << h << ": one under the other";
                EXPECT_FALSE(overlap(c, cards[i - 1])) << w << "x" << h << " " << kCards[i];
            }
        }
        const float span = cards.back().y + cards.back().h - cards.front().y;
        EXPECT_GT(span, 0.5f * h) << w << "x" << h << ": the cards leave most of the height empty";
        EXPECT_TRUE(onScreen(battle, w, h)) << w << "x" << h;
        // A stacked card is clicked like a card in the row.
        click("btnClassic");
    }
}

TEST_F(TitleFixture, LandscapeScreensKeepTheCardsInARow) {
    const std::pair<int, int> sizes[] = {{1280, 720}, {1024, 768}, {2400, 1080}};
    for (auto [w, h] : sizes) {
        startTitle(w, h);
        const Rect a = node("btnClassic")->screenRect(), b = node("btnComfortable")->screenRect(),
                   c = node("btnChallenge")->screenRect();
        EXPECT_FLOAT_EQ(a.y, b.y) << w << "x" << h;
        EXPECT_FLOAT_EQ(b.y, c.y) << w << "x" << h;
        EXPECT_LT(a.x, b.x) << w << "x" << h;
        EXPECT_LT(b.x, c.x) << w << "x" << h;
        // The reference layout, at the reference size, as drawn before tall screens had their own.
        if (w == 1280) {
            EXPECT_FLOAT_EQ(a.w, 310);
            EXPECT_FLOAT_EQ(a.h, 270);
            EXPECT_FLOAT_EQ(a.x, 140);
        }
    }
}

TEST_F(MainLevelFixture, ThePlayBarKeepsItsPartsApartOnEveryScreenShape) {
    const std::pair<int, int> sizes[] = {{540, 1200}, {1080, 2400}, {1280, 720}, {1024, 768}};
    const char* const parts[] = {"txtLevel0", "timeLineObjectUI", "rubyCounter",
                                 "pauseBtn",  "searchBtn",        "collectionIconBtn"};
    for (auto [w, h] : sizes) {
        startMain(0, 1, 1, w, h);
        std::vector<Rect> rects;
        for (const char* name : parts) {
            ASSERT_NE(node(name), nullptr) << name;
            rects.push_back(node(name)->screenRect());
            EXPECT_TRUE(onScreen(rects.back(), w, h)) << w << "x" << h << " " << name;
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j]))
                    << w << "x" << h << ": " << parts[i] << " and " << parts[j];
    }
}

}  // namespace
}  // namespace tw
