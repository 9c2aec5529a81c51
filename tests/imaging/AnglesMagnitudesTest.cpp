#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ImageHelpers.h"
#include "imaging/VXGradientPixel.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "support/VectorTargets.h"

namespace {

struct Gradient {
    ImagePtr angles, magnitudes;
};

// Outputs start filled with 0xEE so that any pixel left unwritten shows.
Gradient Compute(const VXImage* src, int threads = 1) {
    Gradient g{Uniform(src->width, src->height, 0xEE), Uniform(src->width, src->height, 0xEE)};
    EXPECT_EQ(VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(const_cast<VXImage*>(src), g.angles.get(),
                                                                           g.magnitudes.get(), threads),
              0);
    return g;
}

struct EdgeRow {
    const char* name;
    std::function<int(int, int)> pixel;
    int magnitude, bin;
};

class GradientEdge : public testing::TestWithParam<EdgeRow> {};

TEST_P(GradientEdge, MagnitudeAndBinAtTheProbe) {
    const EdgeRow& row = GetParam();
    ImagePtr src = MakeImage(32, 20, row.pixel);
    const Gradient g = Compute(src.get());
    // Probe (16, 10): beside the steps at column/row 16 and inside the ramps.
    EXPECT_EQ(At(g.magnitudes.get(), 16, 10), row.magnitude);
    EXPECT_EQ(At(g.angles.get(), 16, 10), row.bin);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, GradientEdge,
    testing::Values(
        // E = 1020: magnitude floor(1020 * 51 / 256) = 203.
        EdgeRow{"verticalStep", [](int x, int) { return x < 16 ? 0 : 255; }, 203, 18},
        EdgeRow{"verticalStepSwapped", [](int x, int) { return x < 16 ? 255 : 0; }, 203, 18},
        EdgeRow{"horizontalStep", [](int, int y) { return y < 10 ? 0 : 255; }, 203, 0},
        EdgeRow{"horizontalStepSwapped", [](int, int y) { return y < 10 ? 255 : 0; }, 203, 0},
        // E = 160, magnitude 31; rising and falling diagonals.
        EdgeRow{"rampRising", [](int x, int y) { return 10 * (x - 10) + 10 * (y - 6); }, 31, 9},
        EdgeRow{"rampFalling", [](int x, int y) { return 100 + 10 * (x - 10) - 10 * (y - 6); }, 31, 27},
        EdgeRow{"weakRamp", [](int x, int y) { return x + y; }, 0, 0},
        // E = 100 is weak, E = 104 the weakest strong edge.
        EdgeRow{"step25", [](int x, int) { return x < 16 ? 100 : 125; }, 0, 0},
        EdgeRow{"step26", [](int x, int) { return x < 16 ? 100 : 126; }, 20, 18},
        // A diagonal step of 255 gives E = 1530 at the corner pixel: saturated, not wrapped.
        EdgeRow{"diagonalStep", [](int x, int y) { return x >= 16 && y >= 10 ? 255 : (x >= 17 || y >= 11 ? 255 : 0); },
                255, 9}),
    [](const testing::TestParamInfo<EdgeRow>& info) { return std::string(info.param.name); });

TEST(Gradient, StrongDiagonalMagnitudesGrowWithEnergy) {
    // A one-pixel dark notch in a light corner: the corner pixel sees both gradients.
    for (int level : {120, 180, 215, 255}) {
        ImagePtr src = MakeImage(32, 20, [&](int x, int y) { return x < 16 && y < 10 ? 0 : level; });
        const Gradient g = Compute(src.get());
        // At (15, 9): Gx = Gy = -3 * level, E = 6 * level.
        const int expected = std::min(255, (6 * level * 51) >> 8);
        EXPECT_EQ(At(g.magnitudes.get(), 15, 9), expected) << level;
        EXPECT_EQ(At(g.angles.get(), 15, 9), 9) << level;
    }
}

TEST(Gradient, UniformImageHasNoMagnitude) {
    ImagePtr src = Uniform(48, 30, 140);
    const Gradient g = Compute(src.get());
    for (int i = 0; i < 48 * 30; ++i) {
        ASSERT_EQ(g.magnitudes->data[i], 0);
        ASSERT_EQ(g.angles->data[i], 0);
    }
}

TEST(Gradient, RowCoverageAndFrame) {
    struct Row {
        int width, height, threads;
        int lastComputed;  // rows after it are cleared
    };
    const Row rows[] = {
        {32, 8, 1, 6},   {32, 128, 1, 126}, {32, 130, 1, 126},
        // Odd widths are computed up to column width - 2.
        {21, 14, 1, 12},
        // Two threads split 128 rows into bands of 60.
        {32, 130, 2, 120}, {32, 130, 64, 126},
    };
    for (const Row& r : rows) {
        // A step across the whole image: every computable pixel is strong.
        ImagePtr src = MakeImage(r.width, r.height, [](int x, int y) { return ((x + y) / 2) % 2 == 0 ? 0 : 255; });
        const Gradient g = Compute(src.get(), r.threads);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const bool frame = y == 0 || y > r.lastComputed || x == 0 || x == r.width - 1;
                const int m = At(g.magnitudes.get(), x, y), a = At(g.angles.get(), x, y);
                if (frame) {
                    ASSERT_EQ(m, 0) << r.width << "x" << r.height << " at " << x << "," << y;
                    ASSERT_EQ(a, 0) << r.width << "x" << r.height << " at " << x << "," << y;
                } else {
                    ASSERT_NE(m, 0xEE) << r.width << "x" << r.height << " at " << x << "," << y;
                    ASSERT_LT(a, 36) << x << "," << y;
                }
            }
    }
}

// The coarse levels of a frame a few pixels wide: no 3 x 3 window fits across, however
// many rows repeat one another.
TEST(Gradient, ImagesNarrowerThanOneWindowHaveNoMagnitude) {
    for (const int width : {1, 2}) {
        ImagePtr src = MakeImage(width, 64, [](int x, int y) { return y < 30 ? 40 * x : 250; });
        const Gradient g = Compute(src.get());
        for (int i = 0; i < width * 64; ++i) {
            ASSERT_EQ(g.magnitudes->data[i], 0) << width;
            ASSERT_EQ(g.angles->data[i], 0) << width;
        }
    }
}

TEST(Gradient, ThreadsGiveTheSameValuesOnTheirRows) {
    ImagePtr src = MakeImage(48, 200, [](int x, int y) { return (x * x * 3 + y * 17 + x * y) % 256; });
    const Gradient one = Compute(src.get(), 1);
    const Gradient four = Compute(src.get(), 4);  // bands of 48 rows: rows 1 .. 192
    for (int y = 1; y <= 192; ++y)
        for (int x = 0; x < 48; ++x) {
            ASSERT_EQ(At(one.magnitudes.get(), x, y), At(four.magnitudes.get(), x, y));
            ASSERT_EQ(At(one.angles.get(), x, y), At(four.angles.get(), x, y));
        }
}

// Repeated rows take the outputs of the row above and a padding tail the outputs of its
// first column: each pixel must still get what its own window gives, on every target,
// also where the frame extent names a padding the pixels do not repeat, and on images a
// few pixels wide (rows compared and copied as words, a frame one pixel wide among them).
TEST(Gradient, RepeatedRowsAndPaddingGiveEachPixelItsOwnWindow) {
    struct Case {
        const char* name;
        int frameWidth, frameHeight;   // extent set on the source; 0 leaves it unset
        int realWidth, realHeight;     // the pixels repeat beyond these
        int width = 96;
    };
    const Case cases[] = {
        {"paddedRightAndBelow", 70, 30, 70, 30},
        {"extentWithoutRepeats", 70, 30, 96, 44},
        {"repeatsWithoutExtent", 0, 0, 70, 30},
        {"extentOneShortOfTheEdge", 93, 44, 93, 44},
        {"repeatsStartOneColumnLater", 70, 30, 71, 30},
        {"columnPaddedToEight", 1, 44, 1, 44, 8},
        {"fourWide", 0, 0, 4, 30, 4},
        {"sixWide", 0, 0, 6, 44, 6},
        {"twelveWide", 0, 0, 12, 30, 12},
        {"sixteenWide", 0, 0, 16, 44, 16},
        {"seventeenWide", 0, 0, 17, 30, 17},
    };
    std::vector<VXVectorTarget> targets = RunnableVectorTargets();
    targets.push_back(VXVectorTarget::Scalar);
    for (const Case& c : cases) {
        // Bars with a change of texture every few rows, so that runs of equal rows
        // start and stop inside the frame too.
        // 44 rows: bands of 6 rows cover every row inside the frame (1 .. 42).
        ImagePtr src = MakeImage(c.width, 44, [&](int x, int y) {
            const int px = std::min(x, c.realWidth - 1), py = std::min(y, c.realHeight - 1);
            return (px / 3) % 2 == 0 ? 20 + (py / 7) * 9 : 230 - (px * py) % 11 * (py % 5 == 0 ? 9 : 0);
        });
        src->frame.width = c.frameWidth;
        src->frame.height = c.frameHeight;
        for (VXVectorTarget target : targets) {
            VectorTargetScope scope(target);
            const Gradient g = Compute(src.get());
            for (int y = 1; y <= 42; ++y) {
                const uint8_t* up = src->rows[y - 1];
                const uint8_t* mid = src->rows[y];
                const uint8_t* down = src->rows[y + 1];
                for (int x = 1; x <= c.width - 2; ++x) {
                    const int gx = VXGradientPixel::GradientX(up, mid, down, x);
                    const int gy = VXGradientPixel::GradientY(up, down, x);
                    const int m = VXGradientPixel::Magnitude(gx, gy);
                    ASSERT_EQ(At(g.magnitudes.get(), x, y), m)
                        << c.name << " " << VXVectorTargetName(target) << " at " << x << "," << y;
                    ASSERT_EQ(At(g.angles.get(), x, y), m == 0 ? 0 : VXGradientPixel::AngleBin(gx, gy))
                        << c.name << " " << VXVectorTargetName(target) << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Gradient, ShortImagesHaveNoGradient) {
    ImagePtr src = MakeImage(32, 7, [](int x, int) { return x < 16 ? 0 : 255; });
    const Gradient g = Compute(src.get());
    for (int i = 0; i < 32 * 7; ++i) {
        ASSERT_EQ(g.magnitudes->data[i], 0);
        ASSERT_EQ(g.angles->data[i], 0);
    }
    Gradient h{Uniform(32, 7, 0xEE), Uniform(32, 7, 0xEE)};
    EXPECT_EQ(VXImageProcessing_SW::CreateAnglesMagnitudesImages(src.get(), h.angles.get(), h.magnitudes.get(), 1.0f, 0,
                                                                 0),
              1);
    EXPECT_EQ(h.magnitudes->data[16], 0);
}

}  // namespace

namespace {

TEST(AmplifySameAngles, AddsLikeAngledNeighboursAcrossTheClass) {
    // Magnitudes 10 everywhere inside a 5 x 5 field; angles chosen per case for the
    // centre (2, 2) and its neighbours.
    struct Row {
        const char* name;
        int centreBin;
        int neighbourBin;
        int expected;
    };
    const Row rows[] = {
        {"horizontalAddsAboveAndBelow", 0, 1, 30},
        {"verticalAddsLeftAndRight", 18, 20, 30},
        {"risingAddsDiagonals", 9, 9, 30},
        {"fallingAddsDiagonals", 27, 25, 30},
        {"tooDifferentCountsNothing", 0, 3, 0},
        {"wrapsAroundTheCircle", 35, 1, 30},
    };
    for (const Row& r : rows) {
        ImagePtr angles = MakeImage(5, 5, [&](int x, int y) { return x == 2 && y == 2 ? r.centreBin : r.neighbourBin; });
        ImagePtr magnitudes = MakeImage(5, 5, [](int x, int y) { return x == 0 || y == 0 || x == 4 || y == 4 ? 0 : 10; });
        EXPECT_EQ(VXImageProcessing_SW::AmplifySameAngles(angles.get(), magnitudes.get()), 1);
        EXPECT_EQ(At(magnitudes.get(), 2, 2), r.expected) << r.name;
        EXPECT_EQ(At(magnitudes.get(), 0, 0), 0);
    }
    // Sums saturate; a pixel without magnitude stays 0.
    ImagePtr angles = Uniform(3, 3, 0);
    ImagePtr magnitudes = MakeImage(3, 3, std::vector<int>{0, 200, 0, 0, 200, 0, 0, 200, 0});
    VXImageProcessing_SW::AmplifySameAngles(angles.get(), magnitudes.get());
    EXPECT_EQ(At(magnitudes.get(), 1, 1), 255);
    EXPECT_EQ(At(magnitudes.get(), 0, 1), 0);
}

}  // namespace
