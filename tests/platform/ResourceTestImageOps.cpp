#include <gtest/gtest.h>

#include "platform/resources/ImageOps.h"

namespace tw {
namespace {

Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image img{w, h, {}};
    for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, a});
    return img;
}

const uint8_t* px(const Image& img, int x, int y) {
    return &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
}

TEST(ResourceImageOps, ShrinkingKeepsEdgeColoursWithoutDarkFringes) {
    // Left half opaque red, right half transparent black: averaging straight colours would
    // turn the edge dark red.
    Image img = solid(4, 2, 0, 0, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = &img.rgba[(y * 4 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    Image out = resizeBox(img, 1, 1);
    ASSERT_EQ(out.width, 1);
    EXPECT_EQ(px(out, 0, 0)[0], 255);
    EXPECT_EQ(px(out, 0, 0)[1], 0);
    EXPECT_NEAR(px(out, 0, 0)[3], 128, 1);
}

TEST(ResourceImageOps, ShrinkingAveragesLightNotCodes) {
    // Black and white stripes average to mid grey in linear light: sRGB 188, not 128.
    Image img = solid(2, 1, 0, 0, 0, 255);
    std::fill_n(img.rgba.begin() + 4, 3, 255);
    Image out = resizeBox(img, 1, 1);
    EXPECT_NEAR(px(out, 0, 0)[0], 188, 1);
    EXPECT_EQ(px(out, 0, 0)[3], 255);

    // Fractional footprints: 3 pixels into 2 weights the middle one half to each side.
    Image three = solid(3, 1, 0, 0, 0, 255);
    std::fill_n(three.rgba.begin() + 8, 3, 255);  // only the right pixel white
    Image two = resizeBox(three, 2, 1);
    EXPECT_EQ(px(two, 0, 0)[0], 0);
    EXPECT_GT(px(two, 1, 0)[0], 200);
}

TEST(ResourceImageOps, FitCentresOnATransparentSquareKeepingAspect) {
    Image wide = solid(100, 50, 10, 200, 30, 255);
    Image sq = fitOnSquare(wide, 40, 0.05f);
    ASSERT_EQ(sq.width, 40);
    ASSERT_EQ(sq.height, 40);
    // 2 px margin, 36 x 18 picture, centred: rows 11..28.
    EXPECT_EQ(px(sq, 20, 10)[3], 0);
    EXPECT_EQ(px(sq, 20, 11)[3], 255);
    EXPECT_EQ(px(sq, 20, 28)[3], 255);
    EXPECT_EQ(px(sq, 20, 29)[3], 0);
    EXPECT_EQ(px(sq, 1, 20)[3], 0);
    EXPECT_EQ(px(sq, 2, 20)[3], 255);
    EXPECT_EQ(px(sq, 20, 20)[1], 200);
}

TEST(ResourceImageOps, CropFindsTheVisiblePart) {
    Image img = solid(10, 8, 0, 0, 0, 0);
    for (int y = 2; y <= 5; ++y)
        for (int x = 3; x <= 8; ++x) img.rgba[(y * 10 + x) * 4 + 3] = 255;
    Image c = cropToContent(img);
    EXPECT_EQ(c.width, 6);
    EXPECT_EQ(c.height, 4);
    EXPECT_EQ(cropToContent(solid(3, 3, 9, 9, 9, 0)).width, 0);
}

}  // namespace
}  // namespace tw
