#include <gtest/gtest.h>

#include "ImageHelpers.h"
#include "imaging/VXImageProcessing_SW.h"

namespace {

TEST(IlluminationFixWithContrastMask, BlendsByMaskInsideTheRegionOfInterest) {
    // src 100, blur 90: the fixed value is (10 * 2 + 128) = 148.
    ImagePtr src = Uniform(20, 10, 100);
    ImagePtr blur = Uniform(20, 10, 90);
    ImagePtr mask = MakeImage(20, 10, [](int x, int) { return x < 10 ? 255 : (x < 15 ? 0 : 51); });
    src->roi[0] = 10.0f;  // columns 2 .. 17
    src->roi[1] = 20.0f;  // rows 2 .. 8
    src->roi[2] = 80.0f;
    src->roi[3] = 70.0f;
    src->cropped = 1;
    src->offsetX = 6;
    ImagePtr out(VXImageProcessing_SW::IlluminationFixWithContrastMask(src.get(), blur.get(), mask.get()));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 18 && y >= 2 && y < 9;
            // mask 51 is l = 0.2: 148 * 0.2 + 0.8 * 100 = 109.6, truncated.
            const int expected = !inside ? 0 : (x < 10 ? 148 : (x < 15 ? 100 : 109));
            ASSERT_EQ(At(out.get(), x, y), expected) << x << "," << y;
        }
    EXPECT_FLOAT_EQ(out->roi[0], 10.0f);
    EXPECT_EQ(out->cropped, 1);
    EXPECT_EQ(out->offsetX, 6);

    // Percentages beyond the image stay inside it.
    src->roi[0] = -50.0f;
    src->roi[2] = 400.0f;
    ImagePtr wide(VXImageProcessing_SW::IlluminationFixWithContrastMask(src.get(), blur.get(), mask.get()));
    EXPECT_EQ(At(wide.get(), 0, 5), 148);
    EXPECT_EQ(At(wide.get(), 19, 5), 109);
}

TEST(GetContrastMaks, BlockContrastGrownToTheSourceSize) {
    // 64 x 32, blocks of 8: the left half holds strong texture, the right half weak.
    ImagePtr src = MakeImage(64, 32, [](int x, int y) { return x < 32 ? ((x + y) % 2 == 0 ? 20 : 200) : 100 + (x % 2) * 20; });
    ImagePtr mask(VXImageProcessing_SW::GetContrastMaks(src.get(), 8));
    ASSERT_NE(mask, nullptr);
    // 8 x 4 blocks, doubled twice to 32 x 16 and once more to 64 x 32.
    EXPECT_EQ(mask->width, 64);
    EXPECT_EQ(mask->height, 32);
    EXPECT_EQ(At(mask.get(), 4, 16), 180);
    EXPECT_EQ(At(mask.get(), 60, 16), 0);  // contrast 20 is below 32

    // Two doublings at least, even when one would reach the size.
    ImagePtr coarse(VXImageProcessing_SW::GetContrastMaks(src.get(), 2));
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(coarse->width, 128);

    EXPECT_EQ(VXImageProcessing_SW::GetContrastMaks(src.get(), 0), nullptr);
    EXPECT_EQ(VXImageProcessing_SW::GetContrastMaks(src.get(), 40), nullptr);  // no whole block in height
}

TEST(UnsharpImage, AddsTheDifferenceFromTheBlur) {
    ImagePtr src = MakeImage(32, 16, [](int x, int) { return x < 16 ? 60 : 180; });
    ImagePtr sharp = Uniform(32, 16, 0xEE);
    ImagePtr blur = Uniform(32, 16, 0);
    EXPECT_EQ(VXImageProcessing_SW::UnsharpImage(src.get(), sharp.get(), 1.0f, 1.5f, 0.004f), 1);
    VXImageProcessing_SW::ApplyGausToImage(src.get(), blur.get(), 1.0f, 0.004f);
    for (int x = 0; x < 32; ++x) {
        const int s = At(src.get(), x, 8), b = At(blur.get(), x, 8);
        const int expected = std::min(255, std::max(0, s + static_cast<int>(static_cast<float>(s - b) * 1.5f)));
        EXPECT_EQ(At(sharp.get(), x, 8), expected) << x;
    }
    EXPECT_LT(At(sharp.get(), 15, 8), 60);  // overshoot on both sides of the step
    EXPECT_GT(At(sharp.get(), 16, 8), 180);
    EXPECT_EQ(At(sharp.get(), 2, 8), 60);
}

}  // namespace
