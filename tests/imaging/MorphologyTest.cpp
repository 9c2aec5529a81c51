#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ImageHelpers.h"
#include "support/Regions.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "imaging/VXMorphology.h"

namespace {

constexpr int kUnwritten = 0xEE;

VXRegion RegionOf(float x0, float y0, float x1, float y1, float scale) {
    return RegionBox(x0, y0, x1, y1, scale, 0.0f);
}

ImagePtr Pattern(int width, int height) {
    return MakeImage(width, height, [](int x, int y) { return (x * 41 + y * 67 + x * y * 5) % 256; });
}

struct BoxRow {
    const char* name;
    int width, height;
    bool hasRegion;
    float x0, y0, x1, y1, scale;
    // Written rows and columns, inclusive; an empty range when first > last.
    int firstRow, lastRow, firstColumn, lastColumn;
};

class CrossFilterBox : public testing::TestWithParam<BoxRow> {};

TEST_P(CrossFilterBox, WritesCrossExtremesInsideTheBoxOnly) {
    const BoxRow& row = GetParam();
    ImagePtr src = Pattern(row.width, row.height);
    VXRegion region = RegionOf(row.x0, row.y0, row.x1, row.y1, row.scale);
    VXRegion* regionArg = row.hasRegion ? &region : nullptr;

    ImagePtr dilated = Uniform(row.width, row.height, kUnwritten);
    ImagePtr eroded = Uniform(row.width, row.height, kUnwritten);
    ImagePtr bothMax = Uniform(row.width, row.height, kUnwritten);
    ImagePtr bothMin = Uniform(row.width, row.height, kUnwritten);
    VXImageProcessing_SW::DilateImage(src.get(), dilated.get(), 1, regionArg);
    VXImageProcessing_SW::ErodeImage(src.get(), eroded.get(), 1, regionArg);
    VXImageProcessing_SW::DilateErodeImage(src.get(), bothMax.get(), bothMin.get(), regionArg);

    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x) {
            const bool inside = y >= row.firstRow && y <= row.lastRow && x >= row.firstColumn && x <= row.lastColumn;
            int high = kUnwritten, low = kUnwritten;
            if (inside) {
                const int c = At(src.get(), x, y), l = At(src.get(), x - 1, y), r = At(src.get(), x + 1, y),
                          u = At(src.get(), x, y - 1), d = At(src.get(), x, y + 1);
                high = std::max({c, l, r, u, d});
                low = std::min({c, l, r, u, d});
            }
            ASSERT_EQ(At(dilated.get(), x, y), high) << row.name << " at " << x << "," << y;
            ASSERT_EQ(At(eroded.get(), x, y), low) << row.name << " at " << x << "," << y;
            ASSERT_EQ(At(bothMax.get(), x, y), high) << row.name << " at " << x << "," << y;
            ASSERT_EQ(At(bothMin.get(), x, y), low) << row.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Morphology, CrossFilterBox,
    testing::Values(
        // Rows 1 .. height - 3, every column 1 .. width - 2 (odd widths included).
        BoxRow{"wholeImage", 37, 12, false, 0, 0, 0, 0, 1, 1, 9, 1, 35},
        BoxRow{"regionOfInterest", 37, 12, true, 0, 0, 37, 12, 1, 1, 9, 1, 35},
        BoxRow{"regionBeyondImage", 37, 12, true, -20, -9, 90, 40, 1, 1, 9, 1, 35},
        // Level-0 corners (20, 8)-(60, 18) on a level of scale 2: box (10, 4)-(30, 9).
        BoxRow{"regionAtScale2", 40, 16, true, 20, 8, 60, 18, 2, 5, 7, 11, 29},
        BoxRow{"tinyImage", 3, 3, false, 0, 0, 0, 0, 1, 1, 0, 1, 0},
        BoxRow{"regionLeftOfImage", 20, 10, true, -30, 2, -10, 8, 1, 1, 0, 1, 0}),
    [](const testing::TestParamInfo<BoxRow>& info) { return std::string(info.param.name); });

TEST(Morphology, NewDestinationsStartDefined) {
    ImagePtr src = Pattern(9, 5);
    ImagePtr copy(VXNewMorphologyImage(src.get()));
    ImagePtr combined(VXNewCombinedImage(src.get()));
    ASSERT_EQ(copy->width, 9);
    ASSERT_EQ(combined->height, 5);
    for (int i = 0; i < 45; ++i) {
        EXPECT_EQ(copy->data[i], src->data[i]);
        EXPECT_EQ(combined->data[i], 255);
    }
    EXPECT_EQ(copy->ownsData, 1);
}

// The combination of a dilated and an eroded image whose difference is given per pixel.
struct Combined {
    ImagePtr out;
};

Combined Combine(int width, int height, const std::function<int(int, int)>& gradient, VXRegion* region) {
    ImagePtr eroded = Uniform(width, height, 0);
    ImagePtr dilated = MakeImage(width, height, gradient);
    Combined c{Uniform(width, height, kUnwritten)};
    VXImageProcessing_SW::CombineErodedDilatedImage(dilated.get(), eroded.get(), c.out.get(), region);
    return c;
}

TEST(CombineErodedDilated, FlatInputIsAllNoEdgeWithoutStretch) {
    VXRegion frame = RegionOf(0, 0, 30, 20, 1);
    for (VXRegion* region : {static_cast<VXRegion*>(nullptr), &frame}) {
        const Combined c = Combine(30, 20, [](int, int) { return 0; }, region);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const bool working = x >= 2 && x <= 27 && y >= 2 && y <= 17;
                ASSERT_EQ(At(c.out.get(), x, y), working ? 255 : kUnwritten) << x << "," << y;
            }
    }
}

TEST(CombineErodedDilated, TiesGoToTheHigherGreyValue) {
    // One value everywhere: every threshold from it up scores the same, so it ends at
    // 255 and nothing is stretched.
    const Combined c = Combine(30, 20, [](int, int) { return 55; }, nullptr);
    EXPECT_EQ(At(c.out.get(), 10, 10), 200);
}

TEST(CombineErodedDilated, StretchesAroundTheThreshold) {
    // 204 x 204: the working area is 200 x 200, the box count 204 x 204. Half the area
    // is 100 (gradient 155), half 255 (flat); ten pixels each of 0 and 200 ride along.
    const auto gradient = [](int x, int y) {
        if (y == 50 && x >= 10 && x < 20) return 255;  // out 0
        if (y == 150 && x >= 10 && x < 20) return 55;  // out 200
        return x < 102 ? 155 : 0;
    };
    const Combined c = Combine(204, 204, gradient, nullptr);
    // The best split lies above 100; the empty values 101 .. 199 score the same and the
    // tie goes up, so T = 199: v -> trunc((v - 143) * (255 / 112)), clamped. Truncating
    // the single-precision product takes 255 to 254 for this T.
    EXPECT_EQ(At(c.out.get(), 10, 50), 0);
    EXPECT_EQ(At(c.out.get(), 30, 30), 0);
    EXPECT_EQ(At(c.out.get(), 10, 150), 129);
    EXPECT_EQ(At(c.out.get(), 150, 30), 254);
    EXPECT_EQ(At(c.out.get(), 1, 30), kUnwritten);
    EXPECT_EQ(At(c.out.get(), 202, 30), kUnwritten);
}

TEST(CombineErodedDilated, RegionLimitsTheWorkingArea) {
    // Level-0 corners (20, 8)-(60, 30) at scale 2: box (10, 4)-(30, 15), working area
    // columns 12 .. 28 and rows 6 .. 13.
    VXRegion region = RegionOf(20, 8, 60, 30, 2);
    const Combined c = Combine(40, 20, [](int, int) { return 0; }, &region);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool working = x >= 12 && x <= 28 && y >= 6 && y <= 13;
            ASSERT_EQ(At(c.out.get(), x, y), working ? 255 : kUnwritten) << x << "," << y;
        }
    // Too small for a working row.
    ImagePtr tiny = Uniform(3, 3, 0);
    ImagePtr out = Uniform(3, 3, kUnwritten);
    VXImageProcessing_SW::CombineErodedDilatedImage(tiny.get(), tiny.get(), out.get(), nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out->data[i], kUnwritten);
}

}  // namespace
