// What a player sees of the real play scene (software renderer, not pixel-exact): the tiles
// with their pictures, a selected tile that looks different, the line after a match.
#include <SDL_image.h>

#include "MainLevelFixture.h"
#include "board/PicItemObject.h"

namespace tw {
namespace {

using nlohmann::json;

struct Picture {
    SDL_Surface* s = nullptr;
    explicit Picture(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() {
        if (s) SDL_FreeSurface(s);
    }
    Color at(Vec2 p) const {
        const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + int(p.y) * s->pitch + int(p.x) * 4;
        return {px[0], px[1], px[2], px[3]};
    }
};

int distance(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
bool orange(Color c) { return c.r > 200 && c.g > 40 && c.g < 170 && c.b < 90; }

// Kind 1 at (3, 3) and (3, 5) with a 2 between them: a two-corner pair. Kinds 4 ... 9 fill
// two rows, so the board keeps tiles after the match.
json screenshotBoard() {
    json rows = json::array();
    for (int x = 0; x < 10; ++x) rows.push_back(json(std::vector<int>(16, 0)));
    rows[3][3] = 1, rows[3][4] = 2, rows[3][5] = 1;
    for (int y = 1; y <= 14; ++y) rows[7][y] = 4 + y % 6, rows[8][y] = 4 + y % 6;
    return rows;
}

struct MainScreenshot : MainLevelFixture {
    std::string shot(const std::string& name) {
        std::string path = (dataDir / name).string();
        json a = send({{"cmd", "screenshot"}, {"path", path}});
        EXPECT_EQ(a["ok"], true) << a;
        return path;
    }
    Vec2 screenOf(Vec2 world) { return engine().camera().worldToScreen(world); }
    Vec2 cell(int x, int y) {
        WorldPoint w = board()._convertXYtoPos(x, y);
        return screenOf({w.x, w.y});
    }
    // Half the drawn tile in pixels.
    Vec2 half(int x, int y) {
        Rect b = dynamic_cast<PicItemObject*>(board().picAt(x, y)->look())->node()->worldBounds();
        float ppu = engine().camera().pixelsPerUnit();
        return {b.w * ppu / 2, b.h * ppu / 2};
    }
};

TEST_F(MainScreenshot, TilesSelectionAndLineAsAPlayerSeesThem) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        startMain(0, 1, 1, w, h);
        ASSERT_EQ(send({{"cmd", "setBoard"}, {"picInfos", screenshotBoard()}})["ok"], true);
        advance(1);
        const Vec2 a = cell(3, 3), hs = half(3, 3);
        const Vec2 faceCorner{a.x - hs.x * 0.8f, a.y - hs.y * 0.8f};  // on the face, off the picture
        // Outside the idle tile, inside the outline of the scaled-up selected one.
        const Vec2 beside{a.x - hs.x * 1.18f, a.y};
        const Vec2 emptyCell = cell(5, 8);
        Color idleFace, idleBeside;
        {
            Picture p(shot("idle.png"));
            ASSERT_NE(p.s, nullptr);
            ASSERT_EQ(p.s->w, w);
            const Color bg = p.at(emptyCell);
            idleFace = p.at(faceCorner);
            idleBeside = p.at(beside);
            // The mode's background may be pale: the dark edge under the face sets the tile off.
            EXPECT_GT(distance(p.at({a.x, a.y + hs.y * 1.05f}), bg), 150) << "the tile's edge is drawn";
            EXPECT_GT(distance(idleFace, bg), 30) << "the face is drawn";
            int differing = 0;
            for (float dx = -0.4f; dx <= 0.4f; dx += 0.1f)
                for (float dy = -0.4f; dy <= 0.4f; dy += 0.1f)
                    differing += distance(p.at({a.x + dx * hs.x * 2, a.y + dy * hs.y * 2}), idleFace) > 60;
            EXPECT_GT(differing, 15) << "a picture is drawn on the tile";
        }
        tapCell(3, 3);
        advance(10);  // the selected look eases in
        {
            Picture p(shot("selected.png"));
            EXPECT_GT(distance(p.at(faceCorner), idleFace), 60) << "the selected tile's face is tinted";
            EXPECT_TRUE(orange(p.at(beside))) << "an outline shows around the selected tile";
            EXPECT_LT(distance(idleBeside, p.at(emptyCell)), 40) << "no outline before";
        }
        tapCell(3, 5);
        advance(3);
        // The middle segment runs along row 2 or 4, away from the two effects.
        auto& mid = dynamic_cast<LineObject*>(board()._lineRenders[1].get())->node()->line().points;
        ASSERT_EQ(mid.size(), 2u);
        const Vec2 onLine = screenOf({(mid[0].x + mid[1].x) / 2, (mid[0].y + mid[1].y) / 2});
        {
            Picture p(shot("matched.png"));
            EXPECT_TRUE(orange(p.at(onLine))) << "the line shows after the match";
            EXPECT_LT(distance(p.at(faceCorner), p.at(emptyCell)), 60) << "the matched tile is gone";
        }
        advanceSeconds(0.6);
        {
            Picture p(shot("after.png"));
            EXPECT_FALSE(orange(p.at(onLine))) << "the line is gone 0.5 s later";
        }
    }
}

}  // namespace
}  // namespace tw
