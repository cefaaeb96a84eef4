// Decoding downloaded pictures: the header check, SDL_image on the worker thread, the answer
// through the task queue, and the decoded pictures in the resource library.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/TaskQueue.h"
#include "platform/images/ImageHeader.h"
#include "platform/images/SdlImageDecoder.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {
namespace {

enum class Format { Png, Jpeg, Bmp };

// Returns a w × h picture of one opaque red as the bytes of an image file. It goes through a
// temporary file whose name holds the process id, so test programs running side by side do not
// overwrite each other's; the file is removed before returning, so calls can reuse the name.
std::string encoded(int w, int h, Format f) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
    auto path = std::filesystem::temp_directory_path() / ("tw_decode_" + std::to_string(::getpid()));
    if (f == Format::Png) IMG_SavePNG(s, path.c_str());
    if (f == Format::Jpeg) IMG_SaveJPG(s, path.c_str(), 90);
    if (f == Format::Bmp) SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    return ss.str();
}

TEST(ImageHeader, FormatAndSizeFromTheFirstBytes) {
    struct Case {
        Format format;
        const char* name;
        int w, h;
    };
    // The sides differ in every case, so swapped width and height would be noticed, and 300 does
    // not fit in one byte, so both bytes of a size must be read.
    for (const Case& c : {Case{Format::Png, "png", 37, 21}, Case{Format::Jpeg, "jpeg", 64, 48},
                          Case{Format::Bmp, "bmp", 5, 300}}) {
        auto h = readImageHeader(encoded(c.w, c.h, c.format));
        ASSERT_TRUE(h) << c.name;
        EXPECT_EQ(h->format, c.name);
        EXPECT_EQ(h->width, c.w) << c.name;
        EXPECT_EQ(h->height, c.h) << c.name;
    }
    // A GIF keeps its width and height right after the six-letter signature, low byte first: 10 00
    // is 16 and 20 00 is 32. The explicit length 10 keeps the NULs.
    auto gif = readImageHeader(std::string("GIF89a\x10\x00\x20\x00", 10));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, 16);
    EXPECT_EQ(gif->height, 32);
}

TEST(ImageHeader, AnythingElseOrCutShortIsUnknown) {
    const std::string png = encoded(8, 8, Format::Png);
    const std::string jpeg = encoded(8, 8, Format::Jpeg);
    // Some of these begin like a real picture but stop before the size is complete: a PNG has its
    // width in bytes 16 to 19 and its height in 20 to 23, so 20 bytes give the width alone.
    for (const std::string& bytes : {std::string(), std::string("<html>"), png.substr(0, 20),
                                     jpeg.substr(0, 3), std::string("\xFF\xD8\xFF\xE0\x00", 5),
                                     std::string("BM") + std::string(30, '\0'), std::string("GIF89a")})
        EXPECT_FALSE(readImageHeader(bytes)) << bytes.size() << " bytes";
}

TEST(SdlImageDecoder, DecodesAndKeepsSmallPictures) {
    for (Format f : {Format::Png, Format::Jpeg, Format::Bmp}) {
        Image img;
        std::string error;
        ASSERT_TRUE(SdlImageDecoder::decodeBytes(encoded(40, 20, f), img, error)) << error;
        EXPECT_EQ(img.width, 40);
        EXPECT_EQ(img.height, 20);
        // Four bytes a pixel, 3200 in all. This is an ASSERT because the lines below index into
        // the buffer.
        ASSERT_EQ(img.rgba.size(), 40u * 20 * 4);
        EXPECT_NEAR(img.rgba[0], 200, 8);  // red, as drawn (JPEG is lossy)
        EXPECT_EQ(img.rgba[3], 255);
    }
    // Large pictures are kept at an avatar's size, with their aspect.
    Image big;
    std::string error;
    ASSERT_TRUE(SdlImageDecoder::decodeBytes(encoded(1024, 512, Format::Png), big, error)) << error;
    EXPECT_EQ(big.width, SdlImageDecoder::kKeptSide);
    EXPECT_EQ(big.height, SdlImageDecoder::kKeptSide / 2);
}

TEST(SdlImageDecoder, RefusesWhatItShouldNotDecode) {
    std::string png = encoded(8, 8, Format::Png);
    std::string lying = png;  // header says 5000 × 8: over the side limit
    // The PNG width is stored high byte first in bytes 16 to 19, so 13 88 in the last two gives
    // 0x1388 = 5000. The height stays 8.
    lying[18] = char(0x13);
    lying[19] = char(0x88);
    std::string wrongSize = png;  // header says 9 × 8, the pixels are 8 × 8
    wrongSize[19] = 9;
    for (const std::string& bytes :
         {std::string(), std::string(100, 'x'), png.substr(0, png.size() / 2), lying}) {
        Image img;
        std::string error;
        EXPECT_FALSE(SdlImageDecoder::decodeBytes(bytes, img, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        // A refused picture must not leave a size behind that a caller could take for a decoded
        // one.
        EXPECT_EQ(img.width, 0);
    }
    Image img;
    std::string error;
    // Checked apart from the loop because only the refusal is asked for here, not an error text or
    // an empty image.
    EXPECT_FALSE(SdlImageDecoder::decodeBytes(wrongSize, img, error));
}

// Runs the queue as the main loop would until n answers came or a second passed.
void pump(TaskQueue& q, const int& answers, int n) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (answers < n && std::chrono::steady_clock::now() < end) {
        // The callbacks raise `answers` from inside this call, on the calling thread, so the plain
        // int needs no lock.
        q.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(SdlImageDecoder, AnswersOnTheThreadThatRunsTheQueue) {
    TaskQueue q;
    ResourceLibrary lib(TWINLINE_ASSET_DIR, "");
    // Declared after the queue and the library it is given, so it is destroyed before them.
    SdlImageDecoder d(q, &lib);
    int answers = 0;
    DecodedPicture good, bad;
    const auto main = std::this_thread::get_id();
    d.decode(encoded(30, 30, Format::Png), [&](const DecodedPicture& p) {
        EXPECT_EQ(std::this_thread::get_id(), main);
        good = p;
        ++answers;
    });
    d.decode("garbage", [&](const DecodedPicture& p) {
        bad = p;
        ++answers;
    });
    // Both requests still count, however fast the worker is: a picture stops being pending only
    // when its answer has been run from the queue, which has not happened yet.
    EXPECT_EQ(d.pending(), 2u);
    pump(q, answers, 2);
    ASSERT_EQ(answers, 2);
    EXPECT_EQ(d.pending(), 0u);
    ASSERT_TRUE(good.ok()) << good.error;
    EXPECT_TRUE(lib.hasImage(good.picture));
    auto shown = lib.image(good.picture, 60, 60);  // scaled up to fill its frame
    ASSERT_TRUE(shown);
    // The alpha of the pixel at column 30, row 30, the middle of the 60 × 60 result: (30 * 60 +
    // 30) * 4 + 3 = 7323.
    EXPECT_EQ(shown->rgba[(30 * 60 + 30) * 4 + 3], 255);
    // Cut to a disc, as avatars are drawn: corners clear, centre opaque.
    auto disc = lib.image(good.picture + "#disc", 40, 40);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->rgba[3], 0);
    EXPECT_EQ(disc->rgba[(20 * 40 + 20) * 4 + 3], 255);
    EXPECT_TRUE(lib.hasImage(good.picture + "#disc"));
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(bad.error.empty());
}

TEST(SdlImageDecoder, NoAnswerAfterShutdown) {
    TaskQueue q;
    int answers = 0;
    {
        SdlImageDecoder d(q, nullptr);
        // Twenty larger pictures make it likely that some are still waiting when shutdown() is
        // called.
        for (int i = 0; i < 20; ++i)
            d.decode(encoded(200, 200, Format::Png), [&](const DecodedPicture&) { ++answers; });
        d.shutdown();
        // A request made after shutdown must be dropped quietly, without an answer.
        d.decode(encoded(4, 4, Format::Png), [&](const DecodedPicture&) { ++answers; });
    }
    // The queue outlives the decoder, so an answer left in it would run here, after the decoder is
    // gone.
    q.runPending();
    EXPECT_EQ(answers, 0);
}

TEST(LoadedPictures, OldestForgottenFirstKeptOnesStay) {
    ResourceLibrary lib(TWINLINE_ASSET_DIR, "");
    // The same pixels are added every time, yet each call must give a name of its own; otherwise
    // `second` could not vanish while `first` stays.
    Image px{1, 1, {1, 2, 3, 255}};
    const std::string first = lib.addLoadedImage(px);
    const std::string second = lib.addLoadedImage(px);
    lib.keepLoadedImage(first);
    // With the two above, this makes kLoadedKeep + 2 additions, so room has to be made: `second`,
    // the oldest picture not marked to be kept, must go while the even older `first` stays.
    for (size_t i = 0; i < ResourceLibrary::kLoadedKeep; ++i) lib.addLoadedImage(px);
    EXPECT_EQ(lib.loadedCount(), ResourceLibrary::kLoadedKeep);
    EXPECT_TRUE(lib.hasImage(first));
    EXPECT_FALSE(lib.hasImage(second));
    EXPECT_FALSE(lib.hasImage("loaded/999999"));
    EXPECT_FALSE(lib.image("loaded/999999", 10, 10));
}

}  // namespace
}  // namespace tw
