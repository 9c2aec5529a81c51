/*
 * Checks the colour to grey conversion on small bitmaps: exact luma values, row stride and refused
 * sizes. Each output buffer starts filled with 0xAA, so a pixel left unwritten, or one written
 * despite a refusal, shows in the comparison. The conversion returns 1 when it has run and 0 when
 * it refuses.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "imaging/VXImageProcessing_SW.h"

namespace {

struct Pixel {
    uint8_t r, g, b, a;
};

TEST(ARGBToGray, WeightedLumaOfPrimaries) {
    const Pixel pixels[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0},
                            {0, 0, 0, 255},   {10, 20, 30, 77}};
    // The weights 77, 151 and 28 add up to 256, so white stays 255 after the shift, while pure red
    // gives 77 * 255 >> 8 = 76. White carries alpha 0 here, so alpha must not affect the result.
    const int expected[] = {76, 150, 27, 255, 0, (77 * 10 + 151 * 20 + 28 * 30) >> 8};
    std::vector<uint8_t> grey(6, 0xAA);
    ASSERT_EQ(VXImageProcessing_SW::VXARGBToGray(&pixels[0].r, grey.data(), 6, 1, 24, 0), 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(grey[static_cast<size_t>(i)], expected[i]) << i;
}

TEST(ARGBToGray, HonoursStrideAndConvertsEveryPixel) {
    // 5 x 3 bitmap with 8 bytes of row padding, filled with 0xEE, which must never be read.
    const int width = 5, height = 3, stride = 4 * width + 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride * height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>(y * stride + 4 * x)];
            // Equal channels come back unchanged, so pixel i must read 10 * i; the largest, 140,
            // fits a byte.
            p[0] = p[1] = p[2] = static_cast<uint8_t>(10 * (x + width * y));
            p[3] = 255;
        }
    std::vector<uint8_t> grey(15, 0xAA);
    ASSERT_EQ(VXImageProcessing_SW::VXARGBToGray(pixels.data(), grey.data(), width, height, stride, 0), 1);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(grey[static_cast<size_t>(i)], 10 * i) << i;

    // Fewer pixels than one vector group are converted too: a 1 x 7 bitmap, packed.
    const std::vector<uint8_t> column = {0,  0,  0,  9, 40, 40, 40, 9, 80, 80, 80, 9, 120, 120, 120, 9,
                                         160, 160, 160, 9, 200, 200, 200, 9, 240, 240, 240, 9};
    std::vector<uint8_t> small(7, 0xAA);
    ASSERT_EQ(VXImageProcessing_SW::VXARGBToGray(column.data(), small.data(), 1, 7, 4, 0), 1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(small[static_cast<size_t>(i)], 40 * i) << i;
}

TEST(ARGBToGray, RefusesUnusableSizes) {
    std::vector<uint8_t> pixels(64, 1);
    std::vector<uint8_t> grey(16, 0xAA);
    struct Row {
        int width, height, stride;
    };
    // A zero or negative side, a stride one byte short of the 16 that four pixels need, and a
    // width whose byte count overflows int.
    const Row rows[] = {{0, 2, 8}, {2, 0, 8}, {-1, 2, 8}, {4, 2, 15}, {INT_MAX, 2, INT_MAX}};
    for (const Row& r : rows) {
        EXPECT_EQ(VXImageProcessing_SW::VXARGBToGray(pixels.data(), grey.data(), r.width, r.height, r.stride, 0), 0)
            << r.width << " " << r.stride;
        for (uint8_t v : grey) ASSERT_EQ(v, 0xAA);
    }
}

}  // namespace
