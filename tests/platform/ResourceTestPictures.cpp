/*
 * Renders the real assets through ResourceLibrary and judges the pixels, since no reference
 * pictures are stored. Helpers measure how much of a picture is visible, where it lies and how far
 * two pictures differ; the tests apply them to collections, backgrounds, avatars and the app icon.
 * Most share one library without a disk cache, so they see what is made and not what was saved.
 * The last two build their own, to compare cached with fresh results and to use one library from
 * two threads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/resources/AssetCatalog.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {
namespace {

constexpr int kTile = 48;

struct Coverage {
    int opaque = 0;                                    // alpha > 128
    // The bounds start inside out, so the first visible pixel sets all four. For a picture with
    // nothing visible x1 stays -1, below x0.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // bounds of visible pixels
};

Coverage coverage(const Image& img) {
    Coverage c;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t a = img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
            if (a > 128) ++c.opaque;
            // A lower limit than for `opaque`: soft edges count towards the bounds, while traces
            // too faint to see do not widen them.
            if (a > 8) {
                c.x0 = std::min(c.x0, x);
                c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x);
                c.y1 = std::max(c.y1, y);
            }
        }
    return c;
}

uint8_t alphaAt(const Image& img, int x, int y) {
    return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
}

// Mean absolute difference over all channels, 0..255.
double difference(const Image& a, const Image& b) {
    // Both pictures must have the same size and must not be empty, as `b` is read at the places of
    // `a` and the sum is divided by their number. A difference of 32 in just one of the four
    // channels gives a mean of 8.
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
    return sum / a.rgba.size();
}

class ResourcePictures : public ::testing::Test {
protected:
    static ResourceLibrary& lib() {
        // Built on first use and then shared by all tests of this fixture, so the assets are not
        // loaded again for each one.
        static ResourceLibrary l(TWINLINE_ASSET_DIR, "");  // no disk cache: test what is made
        return l;
    }
};

TEST_F(ResourcePictures, CollectionsStartWithTheDefaultAndHave35DistinctPictures) {
    auto names = lib().collections();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names.front(), "animal2");
    AssetCatalog cat = AssetCatalog::load(TWINLINE_ASSET_DIR);
    for (const auto& name : names) {
        const PictureCollection* c = cat.collection(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->pictures.size(), 35u) << name;
        // The set drops repeated names, so it has 35 entries only if no picture is listed twice.
        EXPECT_EQ(std::set<std::string>(c->pictures.begin(), c->pictures.end()).size(), 35u) << name;
        EXPECT_FALSE(c->title.empty()) << name;
    }
}

TEST_F(ResourcePictures, EveryPictureRendersAtTileSizeFillingItsTile) {
    for (const auto& name : lib().collections()) {
        std::vector<Image> pics;
        for (int k = 1; k <= 35; ++k) {
            std::string path = "pics/" + name + "/" + std::to_string(k);
            ASSERT_TRUE(lib().hasImage(path)) << path;
            auto img = lib().image(path, kTile);
            ASSERT_TRUE(img) << path;
            ASSERT_EQ(img->width, kTile);
            ASSERT_EQ(img->height, kTile);
            ASSERT_EQ(img->rgba.size(), static_cast<size_t>(kTile * kTile * 4));
            Coverage c = coverage(*img);
            // A real picture, centred, reaching near the tile's edges on its longer side.
            EXPECT_GT(c.opaque, kTile * kTile / 5) << path;
            // The bounds are inclusive, hence the + 1. For a tile of 48 the longer side must cover
            // at least 48 * 85 / 100 = 40 pixels.
            EXPECT_GE(std::max(c.x1 - c.x0, c.y1 - c.y0) + 1, kTile * 85 / 100) << path;
            // x0 + x1 is twice the centre, which is 47 for a picture exactly in the middle of 48
            // columns. A difference of 3 allows it to sit one and a half pixels off.
            EXPECT_LE(std::abs((c.x0 + c.x1) - (kTile - 1)), 3) << path;
            EXPECT_LE(std::abs((c.y0 + c.y1) - (kTile - 1)), 3) << path;
            EXPECT_EQ(alphaAt(*img, 0, 0), 0) << path << " corner should be transparent";
            // Moves the pixels out of `img`, so this has to come after all the checks on it.
            pics.push_back(std::move(*img));
        }
        // A font fallback box would make many pictures look the same.
        for (size_t i = 0; i < pics.size(); ++i)
            for (size_t j = i + 1; j < pics.size(); ++j)
                EXPECT_GT(difference(pics[i], pics[j]), 8.0)
                    << name << " pictures " << i + 1 << " and " << j + 1;
    }
}

TEST_F(ResourcePictures, EdgesKeepTheirColourInsteadOfDarkening) {
    // The yellow chick has soft edges and no outline: straight colours there are bright,
    // while premultiplied ones read as straight would be darker than their alpha.
    auto img = lib().image("pics/animal2/17", 128);
    ASSERT_TRUE(img);
    int semi = 0, bright = 0;
    for (size_t i = 0; i < img->rgba.size(); i += 4) {
        int a = img->rgba[i + 3];
        if (a < 20 || a > 200) continue;
        ++semi;
        // A premultiplied colour is never above its alpha, so it could not pass this test. At
        // alpha 100 a straight yellow of 250 is well above 120, while its premultiplied form is
        // about 98.
        if (std::max({img->rgba[i], img->rgba[i + 1], img->rgba[i + 2]}) > a + 20) ++bright;
    }
    ASSERT_GT(semi, 50);
    EXPECT_GT(bright, semi / 2);
}

TEST_F(ResourcePictures, MissingOrMalformedPathsAreAbsentNotFatal) {
    // A number counts only in its plain spelling, so 05, +5 and 007 name nothing, and only within
    // range: 0 and 36 lie just outside the 35 pictures. Names are matched with their case, and a
    // path with .. in it finds nothing.
    for (const char* path : {"",
                             "pics/animal2/0",
                             "pics/animal2/36",
                             "pics/animal2/05",
                             "pics/animal2/+5",
                             "pics/animal2/",
                             "pics/animal2",
                             "pics/nope/1",
                             "pics/../sounds/touch/1",
                             "bg/bg3",
                             "bg/bg",
                             "bg/bg-1",
                             "bg/bg01",
                             "avatar/",
                             "avatar/99",
                             "avatar/-1",
                             "avatar/007",
                             "app_icon2",
                             "App_Icon",
                             "../../etc/passwd"}) {
        EXPECT_FALSE(lib().hasImage(path)) << path;
        EXPECT_FALSE(lib().image(path, kTile)) << path;
    }
    // The path is good here; only the size is refused, being zero, negative or far too large.
    for (int side : {0, -5, 100000}) EXPECT_FALSE(lib().image("pics/animal2/1", side)) << side;
}

TEST_F(ResourcePictures, BackgroundsFillTheAskedSizeSoftlyAndDiffer) {
    std::vector<Image> bgs;
    for (int b = 0; b < 3; ++b) {
        std::string path = "bg/bg" + std::to_string(b);
        ASSERT_TRUE(lib().hasImage(path));
        auto img = lib().image(path, 333, 187);  // odd sizes on purpose
        ASSERT_TRUE(img);
        ASSERT_EQ(img->width, 333);
        ASSERT_EQ(img->height, 187);
        int lo = 255, hi = 0, maxStep = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const uint8_t* p = &img->rgba[(static_cast<size_t>(y) * img->width + x) * 4];
                EXPECT_EQ(p[3], 255);
                // A rough brightness with weights 3, 6 and 1 out of 10, green counting most: pure
                // green gives 255 * 6 / 10 = 153.
                int luma = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
                lo = std::min(lo, luma);
                hi = std::max(hi, luma);
                // p[-3] is the green of the pixel to the left, four bytes before p[1]. The first
                // column has no such neighbour, hence the check on x.
                if (x > 0) maxStep = std::max(maxStep, std::abs(p[1] - p[-3]));
            }
        EXPECT_GT(hi - lo, 10) << path << " is flat";
        EXPECT_GT(lo, 150) << path << " should stay light behind tiles and text";
        EXPECT_LT(maxStep, 40) << path << " has hard edges";
        bgs.push_back(*img);
    }
    EXPECT_GT(difference(bgs[0], bgs[1]), 5);
    EXPECT_GT(difference(bgs[1], bgs[2]), 5);
    EXPECT_GT(difference(bgs[0], bgs[2]), 5);
    auto big = lib().image("bg/bg1", 1920, 1080);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 1920);
}

TEST_F(ResourcePictures, AvatarsAreDiscsFromNoneUpToTheirCount) {
    int n = lib().avatarCount();
    EXPECT_GE(n, 12);  // avatar 12 is one a player can pick
    EXPECT_FALSE(lib().hasImage("avatar/" + std::to_string(n + 1)));
    std::vector<Image> all;
    // Starts at 0, the picture for no avatar, and includes n itself, so n + 1 pictures are drawn.
    for (int a = 0; a <= n; ++a) {
        auto img = lib().image("avatar/" + std::to_string(a), 64);
        ASSERT_TRUE(img) << a;
        EXPECT_EQ(alphaAt(*img, 0, 0), 0) << a;
        EXPECT_EQ(alphaAt(*img, 63, 63), 0) << a;
        EXPECT_EQ(alphaAt(*img, 32, 32), 255) << a;
        // Four pixels below the top edge, in the middle column: the disc has to reach nearly to
        // the border of its tile.
        EXPECT_EQ(alphaAt(*img, 32, 4), 255) << a;
        all.push_back(std::move(*img));
    }
    // Each avatar is compared with number 0 alone, which shows that none of them falls back to the
    // picture for no avatar.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_GT(difference(all[0], all[i]), 8.0) << i;
    auto icon = lib().image("app_icon", 48);
    ASSERT_TRUE(icon);
    EXPECT_GT(coverage(*icon).opaque, 48 * 48 * 3 / 4);
}

TEST_F(ResourcePictures, NonSquareRequestsCentreThePicture) {
    auto img = lib().image("pics/animal2/1", 80, 40);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 80);
    ASSERT_EQ(img->height, 40);
    Coverage c = coverage(*img);
    // The picture is square, so in a frame of 80 × 40 it can be at most 40 wide and, centred,
    // spans columns 20 to 59.
    EXPECT_GE(c.x0, 20);
    EXPECT_LE(c.x1, 60);
}

TEST(ResourceCache, SecondRunReadsTheSameResultsAndSurvivesDamage) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("twinline-res-cache-" + std::to_string(::getpid()));
    // Removes what an earlier run with the same process id may have left, so that the first
    // library starts with an empty cache.
    fs::remove_all(dir);
    Image pic, bg, avatar;
    Pcm tick;
    {
        ResourceLibrary first(TWINLINE_ASSET_DIR, dir.string());
        // The results are copied into variables outside this block, because the later libraries
        // are compared with them after this one is gone.
        pic = *first.image("pics/fruit/7", kTile);
        bg = *first.image("bg/bg2", 200, 100);
        avatar = *first.image("avatar/3", kTile);
        tick = *first.sound("timeTick");
    }
    {
        // Without a disk cache pictures are made one by one instead of by sets: the same pixels.
        ResourceLibrary uncached(TWINLINE_ASSET_DIR, "");
        EXPECT_EQ(uncached.image("avatar/3", kTile)->rgba, avatar.rgba);
        EXPECT_EQ(uncached.image("pics/fruit/7", kTile)->rgba, pic.rgba);
        // Now the whole set is made at once in memory, and the picture must still match the one
        // made alone just before.
        ASSERT_TRUE(uncached.prepareCollection("fruit"));
        EXPECT_EQ(uncached.image("pics/fruit/7", kTile)->rgba, pic.rgba);
    }
    ASSERT_TRUE(fs::exists(dir / "pictures"));
    ASSERT_TRUE(fs::exists(dir / "sounds"));
    {
        ResourceLibrary second(TWINLINE_ASSET_DIR, dir.string());
        EXPECT_EQ(second.image("pics/fruit/7", kTile)->rgba, pic.rgba);
        EXPECT_EQ(second.image("bg/bg2", 200, 100)->rgba, bg.rgba);
        EXPECT_EQ(second.sound("timeTick")->samples, tick.samples);
    }
    // Cut every cache file short: the next run must make things afresh, not read garbage.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) fs::resize_file(e.path(), fs::file_size(e.path()) / 2);
    {
        // The damaged files still have their names and their first halves, so the library has to
        // notice that the rest is missing. Equal pixels and samples show that it made them again.
        ResourceLibrary third(TWINLINE_ASSET_DIR, dir.string());
        EXPECT_EQ(third.image("pics/fruit/7", kTile)->rgba, pic.rgba);
        EXPECT_EQ(third.image("bg/bg2", 200, 100)->rgba, bg.rgba);
        EXPECT_EQ(third.sound("timeTick")->samples, tick.samples);
    }
    fs::remove_all(dir);
}

TEST(ResourceThreads, PicturesAndSoundsFromTwoThreadsAtOnce) {
    ResourceLibrary lib(TWINLINE_ASSET_DIR, "");
    std::optional<Image> fromWorker;
    // Both threads use `lib` with no lock here, so the library has to guard its own state. They
    // ask for the same picture on purpose, while the main thread also makes a sound.
    std::thread worker([&] {
        lib.prepareCollection("sea");
        fromWorker = lib.image("pics/sea/3", kTile);
    });
    auto music = lib.sound("bgSounds/1");
    auto pic = lib.image("pics/sea/3", kTile);
    worker.join();
    // `fromWorker` is written by the other thread and may be read only after the join above.
    ASSERT_TRUE(music && pic && fromWorker);
    EXPECT_EQ(pic->rgba, fromWorker->rgba);
}

}  // namespace
}  // namespace tw
