/*
 * Checks the SDL side of the engine by its results: pixels read back from an offscreen renderer,
 * the playing state of sound sources, and the sizes of the textures made for pictures. A rendering
 * test builds draw commands and passes them to the fixture's draw(), which renders a 640 x 360
 * list and hands back the pixels, so the test can count ink in chosen rectangles. The sound tests
 * steer SDL's driver through an environment variable and call update() themselves to move playback
 * on. They all take their assets from one shared library object.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/DrawList.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlRenderer.h"

namespace tw {

namespace {

// Built on the first call and kept until the program ends, so the renderers, audio and pictures
// that are given this reference cannot outlive it.
ResourceLibrary& library() {
    static ResourceLibrary lib(std::string(TWINLINE_SOURCE_DIR) + "/assets");
    return lib;
}

// Takes ownership of the surface and frees it at the end of its scope, so a surface must belong to
// one Pixels only.
struct Pixels {
    SDL_Surface* s;
    explicit Pixels(SDL_Surface* surf) : s(surf) {}
    ~Pixels() {
        if (s) SDL_FreeSurface(s);
    }
    Color at(int x, int y) const {
        // Rows are stepped by pitch, which is in bytes and may be more than 4 * w. The caller
        // keeps x and y inside the surface, as nothing is clamped here.
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels in the rect that differ from the clear colour.
    int inked(Rect r, Color clear) const {
        int n = 0;
        // The rect is clamped to the surface, so a test may pass one that reaches past the edge.
        // Right and bottom are exclusive: x 20 with width 300 covers columns 20 to 319.
        for (int y = std::max(0, int(r.y)); y < std::min(s->h, int(r.y + r.h)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(s->w, int(r.x + r.w)); ++x) {
                Color c = at(x, y);
                // Adds 1 when the three channel differences sum to more than 30, which leaves out
                // faint edge pixels. Against the clear colour 10, 20, 30 white differs by 245 +
                // 235 + 225 = 705 and counts, while 20, 30, 40 differs by exactly 30 and does not.
                // Alpha is ignored.
                n += std::abs(c.r - clear.r) + std::abs(c.g - clear.g) + std::abs(c.b - clear.b) > 30;
            }
        return n;
    }
};

DrawCmd textCmd(const std::string& text, Rect r, float px, bool wrap = true, float minPx = 0) {
    DrawCmd c;
    c.type = DrawCmd::Type::Text;
    c.rect = r;
    c.spans = {{text, Color{255, 255, 255, 255}}};
    c.fontPx = px;
    c.minFontPx = minPx;
    c.wrap = wrap;
    return c;
}

}  // namespace

class SdlRendering : public ::testing::Test {
protected:
    const Color clear{10, 20, 30, 255};
    std::unique_ptr<SdlRenderer> r;
    void SetUp() override {
        std::string error;
        r = SdlRenderer::offscreen(640, 360, library(), error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use r
        // without checking it.
        ASSERT_NE(r, nullptr) << error;
    }
    Pixels draw(std::vector<DrawCmd> cmds) {
        DrawList l;
        l.width = 640;
        l.height = 360;
        l.clear = clear;
        l.cmds = std::move(cmds);
        r->draw(l);
        return Pixels(r->readPixels());
    }
};

TEST_F(SdlRendering, TextOfEveryScriptIsDrawnInItsOwnFont) {
    // Latin, Vietnamese, Hangul and an emoji each leave ink where they stand.
    struct Case {
        const char* text;
    } cases[] = {{"Level"}, {"Tiếng Việt"}, {"한국어"}, {"🐼"}};
    for (auto& c : cases) {
        Rect rect{20, 20, 400, 80};
        Pixels p = draw({textCmd(c.text, rect, 40)});
        ASSERT_NE(p.s, nullptr);
        EXPECT_GT(p.inked(rect, clear), 100) << c.text;
        // The rect ends at y 100 and this strip runs from 150 to the bottom, so glyph parts
        // hanging a little below the rect are tolerated.
        EXPECT_EQ(p.inked({0, 150, 640, 210}, clear), 0) << c.text << ": nothing outside its rect";
    }
    // Mixed text: the Hangul in the middle of a Latin line is drawn too (no missing glyph boxes
    // would leave this much ink only with the right font).
    Pixels latin = draw({textCmd("ab ab ab", {20, 20, 600, 80}, 40, false)});
    Pixels mixed = draw({textCmd("ab 한국 ab", {20, 20, 600, 80}, 40, false)});
    // Both lines have the same Latin words at their ends, so more ink has to come from the middle,
    // where two Hangul syllables replace "ab".
    EXPECT_GT(mixed.inked({20, 20, 600, 80}, clear), latin.inked({20, 20, 600, 80}, clear));
}

TEST_F(SdlRendering, ALongRunKeepsItsLastGlyph) {
    // A run of many words renders as one piece, which can be wider than the sum of the words'
    // advances (more so in synthetic bold Hangul); its last glyph once lost its ink.
    const std::string line = "[ 아래의 전투 버튼을 눌러 새 전투를 시작하세요";
    // Counts over the whole surface, not just the text's rect, so the differences taken below miss
    // no ink wherever the line is laid out.
    auto ink = [&](const std::string& text, bool bold) {
        DrawCmd c = textCmd(text, {0, 20, 640, 80}, 30, true);
        c.bold = bold;
        return draw({c}).inked({0, 0, 640, 360}, clear);
    };
    for (bool bold : {false, true}) {
        // The bracket's ink at the line's end, and where a glyph follows it.
        const int atEnd = ink(line + " ]", bold) - ink(line, bold);
        // Subtracting the same text without the bracket cancels everything else, leaving the
        // bracket's own ink. Here a glyph follows it, so it cannot be the one cut at the end of
        // the run.
        const int inside = ink(line + " ]가", bold) - ink(line + " 가", bold);
        EXPECT_GT(inside, 0);
        // The same as atEnd >= 0.9 * inside in whole numbers: with 100 pixels inside, 90 at the
        // end pass and 89 fail. The slack allows for small differences in antialiasing. The check
        // above that inside is positive keeps this from passing on 0 against 0.
        EXPECT_GE(atEnd * 10, inside * 9) << "bold " << bold << ": " << atEnd << " vs " << inside;
    }
}

TEST_F(SdlRendering, LongTextWrapsShrinksOrIsCutToItsRect) {
    std::string longText = "Connect two equal pictures with at most three straight lines";
    Rect rect{20, 100, 300, 40};
    Pixels cut = draw({textCmd(longText, rect, 32, false)});
    EXPECT_GT(cut.inked(rect, clear), 50);
    // The rect covers columns 20 to 319. The two strips are columns 0 to 19 and 321 to 639, so
    // column 320 is left as one pixel of tolerance for a soft edge.
    EXPECT_EQ(cut.inked({0, 0, 20, 360}, clear) + cut.inked({321, 0, 319, 360}, clear), 0)
        << "one line too long even at its smallest size is cut, not spilled";
    Pixels shrunk = draw({textCmd(longText, rect, 32, false, 8)});
    EXPECT_GT(shrunk.inked(rect, clear), 50);
    EXPECT_EQ(shrunk.inked({0, 0, 20, 360}, clear) + shrunk.inked({321, 0, 319, 360}, clear), 0)
        << "shrunk to fit inside";
    Pixels wrapped = draw({textCmd(longText, {20, 20, 300, 300}, 32, true)});
    EXPECT_GT(wrapped.inked({20, 60, 300, 40}, clear), 50) << "the second line";
}

TEST_F(SdlRendering, ShapesPicturesAndLinesLandWhereTheListSays) {
    DrawCmd shape;
    shape.type = DrawCmd::Type::Shape;
    shape.rect = {100, 100, 80, 60};
    shape.color = {255, 0, 0, 255};
    shape.radius = 12;
    DrawCmd pic;
    pic.type = DrawCmd::Type::Picture;
    pic.rect = {300, 100, 64, 64};
    pic.sprite = "pics/animal2/3";
    DrawCmd missing = pic;
    missing.rect = {450, 100, 64, 64};
    missing.sprite = "pics/nothing/99";
    DrawCmd line;
    line.type = DrawCmd::Type::Line;
    line.points = {{20, 300}, {600, 300}};
    line.lineWidth = 6;
    line.color = {0, 255, 0, 255};
    Pixels p = draw({shape, pic, missing, line});
    // The middle of the shape: 100 + 80 / 2 and 100 + 60 / 2.
    EXPECT_EQ(p.at(140, 130), (Color{255, 0, 0, 255}));
    // With radius 12 the corner's arc is centred on 112, 112. This pixel lies about 15 away from
    // there, outside the arc, so the background must show.
    EXPECT_EQ(p.at(101, 101).r, clear.r) << "the rounded corner is cut";
    EXPECT_GT(p.inked(pic.rect, clear), 500) << "the emoji picture is drawn";
    EXPECT_EQ(p.inked(missing.rect, clear), 0) << "a missing picture draws nothing";
    // A 6 wide line centred on y 300 reaches about 3 pixels to each side, so y 300 is green and y
    // 310 is still background.
    EXPECT_EQ(p.at(300, 300).g, 255);
    EXPECT_EQ(p.at(300, 310).g, clear.g);
}

TEST(SdlSound, NoDeviceMeansSilentPlayAndNoCrash) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, because the pointer from getenv may no longer be valid once the
    // variable is changed.
    std::string keep = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner scope destroys the audio object while the unusable driver is still set, before
        // the environment is put back.
        SdlAudio audio(library());
        EXPECT_FALSE(audio.open());
        audio.play(1, "touch", 1, false);
        audio.update(0.016f);
        EXPECT_FALSE(audio.isPlaying(1));
        audio.stop(1);
        audio.stopAll();
    }
    if (old)
        ::setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlSound, ClipsPlayLoopAndStopBySource) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudio audio(library());
    ::unsetenv("SDL_AUDIODRIVER");
    if (!audio.open()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    audio.prepare("touch");
    audio.play(7, "bgMusic", 0.5f, true);
    // The clips are made on a worker; wait for them.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline only bounds the wait. If the music never starts, the loop runs out and the
    // expectation on source 7 below reports it.
    while (std::chrono::steady_clock::now() < until) {
        audio.update(0.01f);
        if (audio.isPlaying(7)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    audio.play(8, "touch", 1, false);
    audio.update(0.01f);
    EXPECT_TRUE(audio.isPlaying(7)) << "music still waiting or playing";
    EXPECT_TRUE(audio.isPlaying(8));
    audio.stop(7);
    EXPECT_FALSE(audio.isPlaying(7));
    EXPECT_TRUE(audio.isPlaying(8)) << "stopping one source leaves the others";
    audio.play(9, "no-such-sound", 1, false);
    // At least 50 * 5 = 250 ms of updates, so the unknown name has time to be looked up and a late
    // start would be noticed.
    for (int i = 0; i < 50; ++i) {
        audio.update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(audio.isPlaying(9)) << "an unknown clip plays nothing";
}

// A GPU renderer gets backgrounds at their finest detail and enlarges them; the software one
// gets them at the size they cover. Other pictures are made at their size either way.
TEST(SdlPictureSizes, BackgroundsAreEnlargedOnlyWhenTheRendererScales) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    // The renderer draws into the surface, so it is destroyed first at the end of the test.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    struct Case {
        bool enlarge;
        std::string path;
        int w, h, texW, texH;
    } cases[] = {
        {true, "bg/bg0", 1170, 2532, 333, 720},  // a phone held upright at ratio 3
        {true, "bg/bg1", 2532, 1170, 720, 333},
        {true, "bg/bg2", 640, 360, 640, 360},  // small enough already
        {false, "bg/bg0", 1170, 2532, 1170, 2532},
        {true, "pics/animal2/3", 132, 132, 132, 132},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no texture made for an earlier size can answer. It also
        // goes out of scope before the renderer is destroyed.
        SdlPictures pictures(renderer, library(), c.enlarge);
        int tw = 0, th = 0;
        bool opaque = false;
        EXPECT_NE(pictures.get(c.path, c.w, c.h, tw, th, opaque), nullptr) << c.path;
        EXPECT_EQ(tw, c.texW) << c.path << " at " << c.w << "x" << c.h << (c.enlarge ? ", enlarged" : "");
        EXPECT_EQ(th, c.texH) << c.path << " at " << c.w << "x" << c.h << (c.enlarge ? ", enlarged" : "");
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace tw
