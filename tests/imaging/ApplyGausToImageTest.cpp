#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ImageHelpers.h"
#include "core/VXKernels.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

ImagePtr TexturedImage(int width, int height) {
    return MakeImage(width, height, [](int x, int y) { return (x * 7 + y * 13 + (x / 9) * (y / 5) * 31) % 256; });
}

TEST(ApplyGausToImage, ShortKernelBlursAtFullSize) {
    ImagePtr src = TexturedImage(64, 48);
    ImagePtr dst = Uniform(64, 48, 0);
    EXPECT_EQ(VXImageProcessing_SW::ApplyGausToImage(src.get(), dst.get(), 1.0f, 0.004f), 7);
    std::vector<float> kernel = VXMakeKernel(1.0f, VXKernelGaussian, 1.0f, 0.004f);
    std::vector<uint8_t> expected(64 * 48);
    VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(src->data, expected.data(), kernel.data(), 64, 48, 7);
    EXPECT_EQ(std::vector<uint8_t>(dst->data, dst->data + 64 * 48), expected);
}

TEST(ApplyGausToImage, LongKernelBlursAnEighthSizeImage) {
    ImagePtr src = TexturedImage(256, 128);
    // A placement of its own: the blur takes the one its doublings give.
    src->offsetX = 16;
    src->offsetY = 8;
    src->roi[0] = 10.0f;
    src->cropped = 1;
    src->frame.width = 200;
    src->frame.height = 100;
    ImagePtr dst = Uniform(256, 128, 0);
    EXPECT_EQ(VXImageProcessing_SW::ApplyGausToImage(src.get(), dst.get(), 30.0f, 0.004f), 93);

    // The same made by hand: three halvings, the 19-tap kernel of sigma 3.75, three doublings.
    ImagePtr a(VXImageProcessing_SW_SIMD::ScaleDown2x(src.get()));
    ImagePtr b(VXImageProcessing_SW_SIMD::ScaleDown2x(a.get()));
    ImagePtr c(VXImageProcessing_SW_SIMD::ScaleDown2x(b.get()));
    std::vector<float> kernel = VXMakeKernel(3.75f, VXKernelGaussian, 1.0f, 0.004f);
    ASSERT_EQ(kernel.size(), 19u);
    VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(c->data, c->data, kernel.data(), c->width, c->height, 19);
    ImagePtr d(VXImageProcessing_SW_SIMD::ScaleUp2x(c.get()));
    ImagePtr e(VXImageProcessing_SW_SIMD::ScaleUp2x(d.get()));
    ImagePtr f(VXImageProcessing_SW_SIMD::ScaleUp2x(e.get()));
    EXPECT_EQ(0, std::memcmp(dst->data, f->data, 256 * 128));
    for (int y : {0, 77, 127}) EXPECT_EQ(dst->rows[y], dst->data + 256 * y);
    EXPECT_EQ(dst->offsetX, f->offsetX);
    EXPECT_EQ(dst->offsetY, f->offsetY);
    EXPECT_EQ(dst->cropped, 1);
    EXPECT_EQ(dst->roi[0], 10.0f);
    EXPECT_EQ(dst->frame.width, f->frame.width);
    EXPECT_EQ(dst->frame.height, f->frame.height);
}

TEST(ApplyGausToImage, EveryPixelWrittenWhenSizesDoNotHalveEvenly) {
    for (int value : {0, 90, 255}) {
        ImagePtr src = Uniform(100, 61, value);
        ImagePtr dst = Uniform(100, 61, 0xEE);
        EXPECT_EQ(VXImageProcessing_SW::ApplyGausToImage(src.get(), dst.get(), 30.0f, 0.004f), 93);
        for (int i = 0; i < 100 * 61; ++i) ASSERT_EQ(dst->data[i], value) << i;
    }
    // Too small to halve three times.
    ImagePtr tiny = Uniform(3, 2, 40);
    ImagePtr out = Uniform(3, 2, 0xEE);
    EXPECT_EQ(VXImageProcessing_SW::ApplyGausToImage(tiny.get(), out.get(), 30.0f, 0.004f), 93);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out->data[i], 40);
}

TEST(ApplyGausToImage, NonPositiveSigmaWritesNothing) {
    ImagePtr src = TexturedImage(32, 16);
    ImagePtr dst = Uniform(32, 16, 0xEE);
    EXPECT_EQ(VXImageProcessing_SW::ApplyGausToImage(src.get(), dst.get(), 0.0f, 0.004f), 0);
    EXPECT_EQ(VXImageProcessing_SW::ApplyGausToImage(src.get(), dst.get(), -1.0f, 0.004f), 0);
    for (int i = 0; i < 32 * 16; ++i) ASSERT_EQ(dst->data[i], 0xEE);
}

TEST(IlluminationFix, ShadedFrameComesBackToMidGrey) {
    // Bars of contrast 60 under shading from 40 on the left to 200 on the right.
    const int width = 640, height = 384;
    ImagePtr frame = MakeImage(width, height, [&](int x, int y) {
        const int shade = 40 + 160 * x / (width - 1) + 20 * y / (height - 1);
        return shade + ((x / 6) % 2 == 0 ? 30 : -30);
    });
    ImagePtr blur = Uniform(width, height, 0);
    VXImageProcessing_SW::ApplyGausToImage(frame.get(), blur.get(), 30.0f, 0.004f);
    ImagePtr fixed(VXImageProcessing_SW::IlluminationFix(frame.get(), blur.get()));

    // Away from the borders, where the blur repeats edge pixels, the mean of every
    // 64 x 64 window is close to 128 although the frame's own mean ranges over 160.
    // Every step of the blur rounds down, so the blur is a few levels dark and the
    // corrected mean sits a little above 128.
    for (int y0 = 64; y0 + 64 <= height - 64; y0 += 64)
        for (int x0 = 64; x0 + 64 <= width - 64; x0 += 64) {
            double sum = 0.0;
            for (int y = y0; y < y0 + 64; ++y)
                for (int x = x0; x < x0 + 64; ++x) sum += At(fixed.get(), x, y);
            EXPECT_NEAR(sum / (64.0 * 64.0), 131.0, 4.0) << x0 << "," << y0;
        }
}

}  // namespace
