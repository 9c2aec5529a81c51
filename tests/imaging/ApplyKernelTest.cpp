/*
 * Checks a separable blur of 8-bit images against worked numbers and a plain pixel-by-pixel sum.
 * Float taps become whole numbers summing to 256; each row is summed and shifted right by 8, then
 * the columns of those truncated results are summed the same way. A general and a fast routine,
 * the latter limited to 16 taps, must agree byte for byte. The image tests mostly run through one
 * helper that fills the output with a marker value first. The one-dimensional routines at the end
 * have scales and return codes of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ImageHelpers.h"
#include "core/VXKernels.h"
#include "imaging/VXFixedKernel.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

std::vector<float> Gauss(float sigma, float cutoff) { return VXMakeKernel(sigma, VXKernelGaussian, 1.0f, cutoff); }

// The kernel is taken by value because the blur routines want a pointer to non-const floats. Rows
// are packed without padding, so pixel (x, y) of the result is at y * width + x.
std::vector<uint8_t> Blur(const VXImage* src, std::vector<float> kernel, bool fast) {
    // The 0xAA fill makes a pixel the routine never writes show up in the callers' comparisons.
    std::vector<uint8_t> out(static_cast<size_t>(src->width * src->height), 0xAA);
    const int rc = fast ? VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(src->data, out.data(), kernel.data(),
                                                                             src->width, src->height,
                                                                             static_cast<int>(kernel.size()))
                        : VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(src->data, out.data(), kernel.data(),
                                                                         src->width, src->height,
                                                                         static_cast<int>(kernel.size()));
    EXPECT_EQ(rc, 1);
    return out;
}

// The sum must be exactly 256 because each pass divides by a shift of 8: a flat area of value v
// then gives (v * 256) >> 8 = v. With a sum of 255, white would darken to 254 in one pass.
TEST(FixedTaps, RoundedTapsSumTo256) {
    // The pipeline's coarse kernel (sigma 3.75) rounds to 260: 2 come off each end.
    const std::vector<float> coarse = Gauss(3.75f, 0.004f);
    // Fatal, since the next call reads 19 floats from the vector.
    ASSERT_EQ(coarse.size(), 19u);
    EXPECT_EQ(VXFixedPointTaps(coarse.data(), 19),
              (std::vector<int>{0, 3, 5, 8, 11, 16, 20, 24, 27, 28, 27, 24, 20, 16, 11, 8, 5, 3, 0}));

    const float binomial[] = {0.25f, 0.5f, 0.25f};
    EXPECT_EQ(VXFixedPointTaps(binomial, 3), (std::vector<int>{64, 128, 64}));
    // Thirds round to 85 each (255, odd): the centre takes 1.
    const float thirds[] = {1.0f / 3, 1.0f / 3, 1.0f / 3};
    EXPECT_EQ(VXFixedPointTaps(thirds, 3), (std::vector<int>{85, 86, 85}));
    // Negative taps cannot be held in the unsigned sums.
    const float sharpen[] = {-0.5f, 2.0f, -0.5f};
    // An empty vector is the sign of refusal, so a caller has to check the size before indexing
    // the taps.
    EXPECT_TRUE(VXFixedPointTaps(sharpen, 3).empty());
}

// White through any kernel is the largest sum the passes hold (256 * 255), one tap of
// 256 included.
TEST(ApplyKernelToBuffer, UniformImagesPassUnchanged) {
    for (int value : {0, 1, 128, 254, 255})
        for (const std::vector<float>& kernel :
             {std::vector<float>{1.0f}, Gauss(1.0f, 0.004f), Gauss(3.75f, 0.004f), Gauss(7.5f, 0.004f)}) {
            ImagePtr src = Uniform(40, 24, value);
            for (bool fast : {false, true}) {
                // The fast routine refuses more than 16 taps, and Blur would report that as a
                // failure.
                if (fast && kernel.size() > 16) continue;
                const std::vector<uint8_t> out = Blur(src.get(), kernel, fast);
                for (uint8_t v : out) ASSERT_EQ(v, value) << kernel.size();
            }
        }
}

// The taps are 64, 128, 64 and each pass rounds down. Beside the centre, 255 * 64 >> 8 = 63 and
// then 63 * 128 >> 8 = 31; at a corner, 63 * 64 >> 8 = 15. Pixel (1, 3) is two columns away,
// beyond the kernel's reach of one.
TEST(ApplyKernelToBuffer, SingleWhitePixelThroughBothPasses) {
    ImagePtr src = MakeImage(7, 7, [](int x, int y) { return x == 3 && y == 3 ? 255 : 0; });
    for (bool fast : {false, true}) {
        const std::vector<uint8_t> out = Blur(src.get(), {0.25f, 0.5f, 0.25f}, fast);
        const auto at = [&](int x, int y) { return out[static_cast<size_t>(y * 7 + x)]; };
        EXPECT_EQ(at(3, 3), 63);  // floor(floor(255 * 128 / 256) * 128 / 256)
        EXPECT_EQ(at(2, 3), 31);
        EXPECT_EQ(at(4, 3), 31);
        EXPECT_EQ(at(3, 2), 31);
        EXPECT_EQ(at(3, 4), 31);
        EXPECT_EQ(at(2, 2), 15);
        EXPECT_EQ(at(4, 4), 15);
        EXPECT_EQ(at(1, 3), 0);
    }
}

// Both passes against a pixel-by-pixel sum with clamped reads, on rows narrower than,
// as wide as and wider than the kernel (the rows' inner columns are summed apart), on
// images of one row and one column.
TEST(ApplyKernelToBuffer, EqualsClampedSumsAtEveryWidth) {
    for (int klen : {1, 3, 5, 9, 17}) {
        std::vector<float> kernel(static_cast<size_t>(klen));
        // The weights run 1, 3, 5, 2, 4 and repeat. From three taps on they are not symmetric, so
        // a kernel applied back to front gives different sums.
        for (int j = 0; j < klen; ++j) kernel[static_cast<size_t>(j)] = static_cast<float>(1 + (j * 7) % 5);
        float total = 0.0f;
        for (float k : kernel) total += k;
        for (float& k : kernel) k /= total;
        // The reference uses the same rounded taps as the blur, so this test judges the summing
        // and the border reads; the rounding itself is pinned by FixedTaps.
        const std::vector<int> taps = VXFixedPointTaps(kernel.data(), klen);
        // Fatal because clampedSum indexes klen taps and would read past a shorter or empty
        // vector.
        ASSERT_EQ(static_cast<int>(taps.size()), klen);
        // Heights of one row and columns of one pixel, as tall as the coarsest blur
        // level of a frame one pixel wide, too.
        for (const auto [width, height] : {std::pair{1, 6}, std::pair{2, 6}, std::pair{klen - 1, 6}, std::pair{klen, 6},
                                           std::pair{klen + 1, 6}, std::pair{40, 6}, std::pair{1, 1}, std::pair{1, 70},
                                           std::pair{70, 1}, std::pair{klen, 1}}) {
            // With one tap, klen - 1 is a width of 0, which is no image.
            if (width < 1) continue;
            ImagePtr src = MakeImage(width, height, [](int x, int y) { return (x * 37 + y * 91 + x * y * 13) % 256; });
            // One output value of one pass, for a row or a column depending on what read fetches.
            // Indices outside 0..size - 1 are pulled to the nearest end: five taps at position 0
            // of a long row read 0, 0, 0, 1, 2. The shift drops the fraction.
            auto clampedSum = [&](auto read, int at, int size) {
                int sum = 0;
                for (int j = 0; j < klen; ++j)
                    sum += taps[static_cast<size_t>(j)] * read(std::min(std::max(at - klen / 2 + j, 0), size - 1));
                return sum >> 8;
            };
            // The row pass is stored already truncated, as the column sums must start from whole
            // values; keeping the fractions would make some results one level higher.
            std::vector<int> across(static_cast<size_t>(width * height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    across[static_cast<size_t>(y * width + x)] =
                        clampedSum([&](int c) { return src->rows[y][c]; }, x, width);
            const std::vector<uint8_t> out = Blur(src.get(), kernel, false);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(out[static_cast<size_t>(y * width + x)],
                              clampedSum([&](int r) { return across[static_cast<size_t>(r * width + x)]; }, y, height))
                        << "taps " << klen << " width " << width << " at " << x << "," << y;
        }
    }
}

// At x = 0 the missing left neighbour counts as another 200: (64 * 200 + 128 * 200 + 64 * 100) >>
// 8 = 175. At x = 1 it is (64 * 200 + 192 * 100) >> 8 = 125. All rows are alike, so the column
// pass changes nothing, at the top and bottom edges too.
TEST(ApplyKernelToBuffer, BorderPixelsRepeat) {
    ImagePtr src = MakeImage(6, 4, [](int x, int) { return x == 0 ? 200 : 100; });
    const std::vector<uint8_t> out = Blur(src.get(), {0.25f, 0.5f, 0.25f}, false);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(out[static_cast<size_t>(y * 6)], 175);
        EXPECT_EQ(out[static_cast<size_t>(y * 6 + 1)], 125);
        EXPECT_EQ(out[static_cast<size_t>(y * 6 + 2)], 100);
    }
}

TEST(ApplyKernelToBuffer, FastMatchesGeneralAndRefusesLongKernels) {
    ImagePtr src = MakeImage(37, 29, [](int x, int y) { return (x * 53 + y * 29 + x * y) % 256; });
    // Lengths 7, 15 and an even 16-tap kernel.
    std::vector<float> even(16, 1.0f / 16);
    for (const std::vector<float>& kernel : {Gauss(1.0f, 0.004f), Gauss(2.5f, 0.004f), even}) {
        ASSERT_LE(kernel.size(), 16u);
        EXPECT_EQ(Blur(src.get(), kernel, true), Blur(src.get(), kernel, false)) << kernel.size();
    }
    // One tap over the limit. The refusal has to come before any output is written, which the
    // untouched 0xAA bytes show, while the general routine accepts the same kernel.
    std::vector<float> long17(17, 1.0f / 17);
    std::vector<uint8_t> out(37 * 29, 0xAA);
    EXPECT_EQ(VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(src->data, out.data(), long17.data(), 37, 29, 17), -1);
    EXPECT_EQ(VXImageProcessing_SW::ApplyKernelToBufferFast(src->data, out.data(), long17.data(), 37, 29, 17), -1);
    for (uint8_t v : out) ASSERT_EQ(v, 0xAA);
    EXPECT_EQ(VXImageProcessing_SW::ApplyKernelToBuffer(src->data, out.data(), long17.data(), 37, 29, 17), 1);
}

TEST(ApplyKernelToBuffer, InPlaceEqualsSeparateBuffers) {
    ImagePtr src = MakeImage(33, 21, [](int x, int y) { return (x * x + 7 * y) % 256; });
    const std::vector<float> kernel = Gauss(3.75f, 0.004f);
    // This result has to be taken first, because the in-place call below overwrites the source
    // pixels.
    const std::vector<uint8_t> separate = Blur(src.get(), kernel, false);
    EXPECT_EQ(VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(src->data, src->data, const_cast<float*>(kernel.data()), 33,
                                                             21, 19),
              1);
    EXPECT_EQ(std::vector<uint8_t>(src->data, src->data + 33 * 21), separate);
}

// A single tap of 1.0 becomes 256, and (v * 256) >> 8 gives v back. The largest pixel is 20 * 8 +
// 4 = 164, so the pattern fits a byte.
TEST(ApplyKernelToBuffer, OneTapIdentityCopies) {
    ImagePtr src = MakeImage(9, 5, [](int x, int y) { return 20 * x + y; });
    EXPECT_EQ(Blur(src.get(), {1.0f}, true), std::vector<uint8_t>(src->data, src->data + 45));
}

// Here the taps are sixteenths that sum to 16, not 256, and negative ones are allowed.
TEST(ApplyKernelToBuffer1D, SixteenthTapsWithRepeatedEnds) {
    struct Row {
        std::vector<uint8_t> in;
        std::vector<float> kernel;
        std::vector<uint8_t> expected;
    };
    // In the second row the first value is (200 * 12 + 100 * 4) / 16 = 175. In the sharpening row
    // the middle is (200 * 30 - 2 * 100 * 7) / 16 = 287, clamped to 255, and its neighbours are
    // (100 * 30 - 100 * 7 - 200 * 7) / 16 = 56.
    const Row rows[] = {
        // Taps 4, 8, 4.
        {{0, 0, 160, 0, 0}, {0.25f, 0.5f, 0.25f}, {0, 40, 80, 40, 0}},
        {{200, 100, 100}, {0.25f, 0.5f, 0.25f}, {175, 125, 100}},
        // Sharpening: -7.5 truncates to -7, the centre gives up 2 to sum 16: taps -7,
        // 30, -7; results clamp to 0..255.
        {{100, 100, 200, 100, 100}, {-0.5f, 2.0f, -0.5f}, {100, 56, 255, 56, 100}},
        // Rounding leaves 15 sixteenths (5 each): the centre takes the missing one.
        {{16, 32, 48}, {0.3f, 0.3f, 0.3f}, {21, 32, 43}},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> out(r.in.size(), 0);
        EXPECT_EQ(VXImageProcessing_SW::ApplyKernelToBuffer1D_int(const_cast<uint8_t*>(r.in.data()), out.data(),
                                                                  r.kernel.data(), static_cast<int>(r.in.size()),
                                                                  static_cast<int>(r.kernel.size())),
                  1);
        EXPECT_EQ(out, r.expected);
        // Writing over the input must not feed results back into later sums, so the same row is
        // run again on a copy of its own.
        std::vector<uint8_t> inPlace = r.in;
        VXImageProcessing_SW::ApplyKernelToBuffer1D_int(inPlace.data(), inPlace.data(), r.kernel.data(),
                                                        static_cast<int>(r.in.size()),
                                                        static_cast<int>(r.kernel.size()));
        EXPECT_EQ(inPlace, r.expected);
    }
    // More than 16 taps are refused here with 0, where ApplyKernelToBufferFast answers -1.
    std::vector<float> long17(17, 1.0f / 17);
    std::vector<uint8_t> row(20, 9);
    EXPECT_EQ(VXImageProcessing_SW::ApplyKernelToBuffer1D_int(row.data(), row.data(), long17.data(), 20, 17), 0);
    EXPECT_EQ(VXImageProcessing_SW_SIMD::ApplyKernelToBuffer1D_int(row.data(), row.data(), long17.data(), 20, 17), 0);
}

}  // namespace

namespace {

// The cap of 65535 before the division keeps results at 255 or below, although the samples are
// floats and may exceed a byte.
TEST(ApplyKernelToBuffer1DFloat, FixedTapsOnFloatSamples) {
    // Taps 64, 128, 64; sums truncated, limited to 0..65535, then divided by 256.
    float kernel[] = {0.25f, 0.5f, 0.25f};
    float row[] = {0.0f, 100.5f, 300.0f, -50.0f, 1000.0f};
    float out[5];
    ASSERT_EQ(VXImageProcessing_SW::ApplyKernelToBuffer1D_Float(row, out, kernel, 5, 3), 1);
    // The divisions are between integers, so the expected values are whole numbers: 6432 / 256 is
    // 25, not 25.125.
    const float expected[] = {
        static_cast<float>((64 * 0 + 128 * 0 + 6432) / 256),          // 25
        static_cast<float>((0 + 12864 + 19200) / 256),                // 125
        static_cast<float>((6432 + 38400 - 3200) / 256),              // 162
        static_cast<float>(std::min(65535, 19200 - 6400 + 64000) / 256),  // 255
        static_cast<float>(std::min(65535, -3200 + 128000 + 64000) / 256),  // 255
    };
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    // Each sum is -10 * 256 = -2560, which the lower limit turns into 0; the row is also filtered
    // in place.
    float negative[] = {-10.0f, -10.0f, -10.0f};
    VXImageProcessing_SW::ApplyKernelToBuffer1D_Float(negative, negative, kernel, 3, 3);
    for (float v : negative) EXPECT_FLOAT_EQ(v, 0.0f);
    // Unlike the sixteenth-tap version, this one refuses negative taps and returns 0.
    float sharpen[] = {-0.5f, 2.0f, -0.5f};
    EXPECT_EQ(VXImageProcessing_SW::ApplyKernelToBuffer1D_Float(row, out, sharpen, 5, 3), 0);
}

}  // namespace
