#include <SDL_image.h>

#include "DriveProbe.h"
#include "DriverFixture.h"

namespace tw {

using nlohmann::json;

namespace {
struct Picture {
    SDL_Surface* s = nullptr;
    explicit Picture(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (raw) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() {
        if (s) SDL_FreeSurface(s);
    }
    Color at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

int distance(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
}  // namespace

// What a player would see, not a pixel-exact image: the tiles are drawn, the selected tile
// looks different, and the line shows after a match and goes 0.5 s later.
TEST_F(DriverFixture, ScreenshotsShowTilesSelectionAndTheLine) {
    ASSERT_EQ(startDrive()["ok"], true);
    auto shot = [&](const std::string& name) {
        std::string path = (dataDir / name).string();
        json a = send({{"cmd", "screenshot"}, {"path", path}});
        EXPECT_EQ(a["ok"], true) << a;
        return path;
    };
    const Color background{0x20, 0x30, 0x40, 255};
    // Tile (0,0) stands at world (-200, 100): screen (440, 260); its face spans ±48 x ±52.
    const int tx = 440, ty = 260;
    const int faceX = tx - 44, faceY = ty - 48;  // inside the face, outside the picture
    const int lineX = 540, lineY = 260;          // between tiles 0 and 1, on the row's line
    {
        Picture p(shot("idle.png"));
        ASSERT_NE(p.s, nullptr);
        EXPECT_EQ(p.s->w, 1280);
        EXPECT_GT(distance(p.at(faceX, faceY), background), 200) << "the tile face is drawn";
        // The picture is drawn on the face: somewhere near the centre the colour is not the face's.
        int differing = 0;
        for (int dx = -20; dx <= 20; dx += 4)
            for (int dy = -20; dy <= 20; dy += 4)
                differing += distance(p.at(tx + dx, ty + dy), p.at(faceX, faceY)) > 60;
        EXPECT_GT(differing, 10) << "an emoji picture is drawn on the tile";
        EXPECT_LT(distance(p.at(lineX, lineY), background), 10) << "no line yet";
    }
    send({{"cmd", "tapCell"}, {"row", 0}, {"col", 0}});
    Color idleFace, selectedFace;
    {
        Picture idle((dataDir / "idle.png").string());
        Picture sel(shot("selected.png"));
        idleFace = idle.at(faceX, faceY);
        selectedFace = sel.at(faceX, faceY);
        EXPECT_GT(distance(idleFace, selectedFace), 60) << "the selected tile looks different";
    }
    send({{"cmd", "tapCell"}, {"row", 0}, {"col", 2}});
    {
        Picture p(shot("matched.png"));
        Color line = p.at(lineX, lineY);
        EXPECT_GT(line.r, 200);
        EXPECT_LT(line.g, 100) << "the red line is drawn between the tiles";
        EXPECT_LT(distance(p.at(faceX, faceY), background), 10) << "the matched tile is gone";
    }
    send({{"cmd", "advance"}, {"seconds", 0.6}});
    {
        Picture p(shot("after.png"));
        EXPECT_LT(distance(p.at(lineX, lineY), background), 10) << "the line is hidden 0.5 s later";
    }
}

TEST_F(DriverFixture, ScreenshotOfAWidePhoneScreenKeepsControlsInside) {
    ASSERT_EQ(startDrive(2400, 1080)["ok"], true);
    std::string path = (dataDir / "wide.png").string();
    ASSERT_EQ(send({{"cmd", "screenshot"}, {"path", path}})["ok"], true);
    Picture p(path);
    ASSERT_NE(p.s, nullptr);
    EXPECT_EQ(p.s->w, 2400);
    EXPECT_EQ(p.s->h, 1080);
    // The pause button (top-right, 20 reference px in, 160 x 56) at canvas scale 1.5.
    Color btn = p.at(2400 - 30 - 10, 30 + 10);
    EXPECT_GT(btn.r + btn.g + btn.b, 600) << "the light button is at the screen's top-right";
    EXPECT_EQ(send({{"cmd", "screenshot"}, {"path", "/nonexistent-dir/x.png"}})["ok"], false);
}

}  // namespace tw
