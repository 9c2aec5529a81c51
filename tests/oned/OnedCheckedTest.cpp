/*
 * Pins the guards around linear decoding's raw reads and conversions: element and edge access on a
 * split scan line, a scoped width override, float to int, and threshold clamping. Each gives a
 * defined answer where a plain index or cast would be undefined.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/ScanLine.h"
#include "core/VXImage.h"
#include "oned/OnedChecked.h"
#include "support/Points.h"

namespace {

TEST(OnedChecked, ElementReadsOutsideTheSplitGiveNothing) {
    std::vector<uint8_t> pixels(64 * 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 20; x < 30; ++x) pixels[y * 64 + x] = 0;
    VXImage* image = VXNewImageView(pixels.data(), 64, 8);
    ScanLine line;
    line.Construct(image, Pt(2, 4), Pt(60, 4), 1.0f, 0);
    const int n = line.GetElementsByThreshold(128.0f, 0, 1);
    ASSERT_EQ(n, 3);  // light, dark, light
    EXPECT_EQ(VXElementColour(&line, 1), 1);
    // At a step of 1.0 a sample is one pixel, so the bar over columns 20 to 29 measures about 10.
    EXPECT_GT(VXElementWidth(&line, 1), 9.0f);
    // 3 is the first index past the end; the int minimum catches a bounds check that overflows by
    // subtracting from the index.
    for (int i : {-1, 3, 1000, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(VXHasElement(&line, i));
        EXPECT_EQ(VXElementWidth(&line, i), 0.0f);
        EXPECT_EQ(VXElementColour(&line, i), -1);
    }
    // Three elements have four edges, so 3 is a valid edge but no element. Edge reads beyond the
    // ends clamp to the nearest edge.
    EXPECT_TRUE(VXHasEdge(&line, 3));
    EXPECT_FALSE(VXHasEdge(&line, 4));
    EXPECT_FLOAT_EQ(VXElementEdge(&line, 99).x, VXElementEdge(&line, 3).x);
    EXPECT_FLOAT_EQ(VXElementEdge(&line, -5).x, VXElementEdge(&line, 0).x);
    EXPECT_EQ(VXElementWidth(nullptr, 0), 0.0f);

    const float before = VXElementWidth(&line, 0);
    {
        // The override lasts until the block ends, when the old width returns; one on the missing
        // element 7 has no effect.
        VXElementWidthOverride quiet(&line, 0, 100000.0f);
        VXElementWidthOverride ignored(&line, 7, 100000.0f);
        EXPECT_EQ(VXElementWidth(&line, 0), 100000.0f);
    }
    EXPECT_EQ(VXElementWidth(&line, 0), before);
    VXReleaseImage(image);
}

// Fractions are cut toward zero. A refused value leaves 0 in out, which is also a valid result, so
// only the return value tells them apart.
TEST(OnedChecked, FloatToIntFailsOnValuesOutsideInt) {
    struct Row {
        float v;
        bool ok;
        int out;
    } rows[] = {{12.9f, true, 12},
                {-12.9f, true, -12},
                {2.0e9f, true, 2000000000},
                {3.0e9f, false, 0},
                {-3.0e9f, false, 0},
                {std::numeric_limits<float>::quiet_NaN(), false, 0},
                {std::numeric_limits<float>::infinity(), false, 0},
                {-std::numeric_limits<float>::infinity(), false, 0}};
    for (const Row& r : rows) {
        int out = 0;
        EXPECT_EQ(VXOnedToInt(r.v, out), r.ok) << r.v;
        EXPECT_EQ(out, r.out) << r.v;
    }
}

TEST(OnedChecked, ThresholdsClampToTheByteRange) {
    EXPECT_EQ(VXClampThreshold(-16), 0);
    EXPECT_EQ(VXClampThreshold(128), 128);
    EXPECT_EQ(VXClampThreshold(272), 255);
}

}  // namespace
