/*
 * Checks the contrast stretch that maps a frame's darkest value to 0 and its brightest close to
 * 255 when the span between them is below a threshold, 250 throughout. The first tests run the
 * stretch in place and compare pixels with the integer formula; the last asks for the offset and
 * factor alone. Edge cases are a flat frame, a destination of another shape, a pixel count that
 * leaves a remainder, and a frame too small to measure.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageHelpers.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

// The two mapped values are read only when stretched is true; the other rows leave them at 0.
struct LevelsRow {
    const char* name;
    int low, high;        // the frame spans low .. high
    bool stretched;
    int mappedLow, mappedHigh;
};

class AutoLevelsRange : public testing::TestWithParam<LevelsRow> {};

TEST_P(AutoLevelsRange, StretchesOnlyBelowTheThreshold) {
    const LevelsRow& row = GetParam();
    // 16 x 8 frame: a ramp between low and high with the two extremes present.
    ImagePtr frame = MakeImage(16, 8, [&](int x, int y) { return row.low + (row.high - row.low) * (x + 16 * y) / 127; });
    // A copy is needed because the stretch below writes over its own source.
    ImagePtr before = MakeImage(16, 8, [&](int x, int y) { return At(frame.get(), x, y); });
    VXImageProcessing_SW_SIMD::AutoLevels(frame.get(), frame.get(), 250);
    if (!row.stretched) {
        EXPECT_EQ(0, std::memcmp(frame->data, before->data, 128));
        return;
    }
    EXPECT_EQ(At(frame.get(), 0, 0), row.mappedLow);
    EXPECT_EQ(At(frame.get(), 15, 7), row.mappedHigh);
    // Every pixel follows ((p - low) * k) >> 8 with k = floor(255 / range * 256).
    const int k = static_cast<int>(255.0f / static_cast<float>(row.high - row.low) * 256.0f);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(frame->data[i], ((before->data[i] - row.low) * k) >> 8) << i;
}

// Spans of 249 and 250 lie on either side of the threshold, which is itself not stretched. The top
// value ends at 254 because both k and the product round down: (249 * 262) >> 8 = 254. The names
// become part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(AutoLevels, AutoLevelsRange,
                         testing::Values(LevelsRow{"range249", 0, 249, true, 0, 254},  // k = 262
                                         LevelsRow{"range250", 0, 250, false, 0, 0},
                                         LevelsRow{"from20to219", 20, 219, true, 0, 254},  // k = 328
                                         LevelsRow{"fullRange", 0, 255, false, 0, 0}),
                         [](const testing::TestParamInfo<LevelsRow>& info) { return std::string(info.param.name); });

// The span is 0, so 255 / range has no usable value; the frame goes to 0, matching the factor of 0
// that LevelData expects for a single grey.
TEST(AutoLevels, UniformFrameBecomesBlack) {
    ImagePtr frame = Uniform(16, 8, 90);
    VXImageProcessing_SW_SIMD::AutoLevels(frame.get(), frame.get(), 250);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(frame->data[i], 0) << i;
}

// Both images hold 128 pixels, so the shapes have to be compared, not the pixel counts. The source
// spans only 15 levels and would visibly change if it were stretched.
TEST(AutoLevels, OtherSizedDestinationChangesNothing) {
    ImagePtr frame = MakeImage(16, 8, [](int x, int) { return 100 + x; });
    ImagePtr other = Uniform(8, 16, 0);
    VXImageProcessing_SW::AutoLevels(frame.get(), other.get(), 250);
    VXImageProcessing_SW_SIMD::AutoLevels(frame.get(), other.get(), 250);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(At(frame.get(), x, 0), 100 + x);
}

TEST(AutoLevels, LastPixelsOfAnOddFrameAreStretchedToo) {
    // 13 x 11 = 143 pixels: not whole groups; the extremes sit in the last pixels.
    ImagePtr frame = MakeImage(13, 11, [](int x, int y) { return x + 13 * y == 142 ? 150 : (x + 13 * y == 141 ? 50 : 100); });
    // If the last pixels were left out of the measurement, the frame would look uniformly 100.
    // With them, low is 50 and the span 100, so 150 maps to 254, 100 to 127 and 50 to 0.
    VXImageProcessing_SW_SIMD::AutoLevels(frame.get(), frame.get(), 250);
    // k = floor(255 / 100 * 256) = 652.
    EXPECT_EQ(At(frame.get(), 12, 10), (100 * 652) >> 8);
    EXPECT_EQ(At(frame.get(), 11, 10), 0);
    EXPECT_EQ(At(frame.get(), 0, 0), (50 * 652) >> 8);
}

// The factor is the plain ratio, not scaled by 256 as in the pixel formula. A frame of 16 x 8 =
// 128 pixels is just large enough to be measured.
TEST(AutoLevels, LevelData) {
    struct Row {
        int width, height, low, high;
        int stretch;
        float offset, factor;
    };
    const Row rows[] = {
        {16, 8, 20, 219, 1, 20.0f, 255.0f / 199.0f},
        {16, 8, 0, 250, 0, 0.0f, 1.0f},
        {16, 8, 90, 90, 1, 90.0f, 0.0f},    // one grey value maps to 0
        {10, 10, 20, 30, 0, 255.0f, -1.0f},  // fewer than 128 pixels: not measured
    };
    for (const Row& r : rows) {
        ImagePtr frame = MakeImage(r.width, r.height, [&](int x, int) { return x == 0 ? r.low : r.high; });
        // Starting values that no row expects show that both outputs are written even when the
        // answer is not to stretch.
        float offset = -3.0f, factor = -3.0f;
        EXPECT_EQ(VXImageProcessing_SW::GetAutoLevelsData(frame.get(), 250, &offset, &factor), r.stretch);
        EXPECT_FLOAT_EQ(offset, r.offset);
        EXPECT_FLOAT_EQ(factor, r.factor);
    }
}

}  // namespace
