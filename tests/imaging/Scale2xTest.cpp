#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "ImageHelpers.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

int Avg(int a, int b) { return (a + b) / 2; }

TEST(ScaleDown2x, PairedMeansOnWholeGroupsAndFourPixelMeanOnTheTail) {
    // Each 2 x 2 cell holds 0, 1 / 1, 2: the paired means give 0, the plain mean 1.
    const auto cell = [](int x, int y) { return (x % 2) + (y % 2); };
    struct Row {
        int width, height;
        int pairedColumns;
    };
    // Tall images a few pixels wide too: the working image of a frame one pixel wide
    // and its halvings.
    const Row rows[] = {{64, 4, 32}, {48, 4, 16}, {5, 3, 0}, {33, 5, 16}, {8, 41, 0}, {4, 20, 0}, {2, 10, 0}};
    for (const Row& r : rows) {
        ImagePtr src = MakeImage(r.width, r.height, cell);
        ImagePtr half(VXImageProcessing_SW_SIMD::ScaleDown2x(src.get()));
        ASSERT_EQ(half->width, r.width / 2);
        ASSERT_EQ(half->height, r.height / 2);
        for (int y = 0; y < half->height; ++y)
            for (int x = 0; x < half->width; ++x)
                EXPECT_EQ(At(half.get(), x, y), x < r.pairedColumns ? 0 : 1) << r.width << " " << x << "," << y;
    }
}

// Every pixel against its 2 x 2 cell on random images 2 to 80 pixels wide (rows with
// and without paired groups, tails of every length) and tall ones a few pixels wide.
TEST(ScaleDown2x, EveryPixelIsTheMeanOfItsCell) {
    std::mt19937 random(17);
    std::vector<std::pair<int, int>> sizes;
    for (int width = 2; width <= 80; width += 3) sizes.push_back({width, 6});
    for (int width : {8, 9, 10, 11, 16, 17}) sizes.push_back({width, 301});
    for (const auto& [width, height] : sizes) {
        ImagePtr src = MakeImage(width, height, [&](int, int) { return static_cast<int>(random() & 255u); });
        ImagePtr half(VXImageProcessing_SW_SIMD::ScaleDown2x(src.get()));
        const int paired = 16 * (width / 32);
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width / 2; ++x) {
                const int a = At(src.get(), 2 * x, 2 * y), b = At(src.get(), 2 * x + 1, 2 * y);
                const int c = At(src.get(), 2 * x, 2 * y + 1), d = At(src.get(), 2 * x + 1, 2 * y + 1);
                ASSERT_EQ(At(half.get(), x, y), x < paired ? Avg(Avg(a, b), Avg(c, d)) : (a + b + c + d) / 4)
                    << width << "x" << height << " at " << x << "," << y;
            }
    }
}

TEST(ScaleDown2x, IgnoresTheOddLastRowAndColumnAndHalvesOffsets) {
    ImagePtr src = MakeImage(5, 3, [](int x, int y) { return x == 4 || y == 2 ? 255 : 10 * x + 40 * y; });
    src->cropped = 1;
    src->offsetX = 10;
    src->offsetY = 7;
    src->roi[0] = 12.0f;
    ImagePtr half(VXImageProcessing_SW_SIMD::ScaleDown2x(src.get()));
    ASSERT_EQ(half->width, 2);
    ASSERT_EQ(half->height, 1);
    EXPECT_EQ(At(half.get(), 0, 0), (0 + 10 + 40 + 50) / 4);
    EXPECT_EQ(At(half.get(), 1, 0), (20 + 30 + 60 + 70) / 4);
    EXPECT_EQ(half->cropped, 1);
    EXPECT_EQ(half->offsetX, 5);
    EXPECT_EQ(half->offsetY, 3);
    EXPECT_FLOAT_EQ(half->roi[0], 12.0f);
}

// Direct evaluation of the up-scaling rules, pixel by pixel, from the source alone.
ImagePtr ScaleUpByRules(const VXImage* s) {
    const int w = s->width, h = s->height;
    const auto S = [&](int r, int x) { return At(s, std::min(std::max(x, 0), w - 1), std::min(std::max(r, 0), h - 1)); };
    const auto H = [&](int r, int k) {
        if (k < 0) return S(r, 0);
        return k % 2 == 0 ? S(r, k / 2) : Avg(S(r, k / 2), S(r, k / 2 + 1));
    };
    const auto P = [&](int r, int k) { return Avg(H(r, k - 1), H(r, k)); };
    ImagePtr d(VXNewImage(2 * w, 2 * h));
    const int q = 8 * (w / 8);
    const int split = std::max(0, q - 1);
    for (int r = 0; r < h; ++r)
        for (int k = 0; k < 2 * split; ++k) {
            const int p = P(r, k);
            d->rows[2 * r][k] = static_cast<uint8_t>(Avg(p, Avg(P(std::max(r - 1, 0), k), p)));
            d->rows[2 * r + 1][k] = static_cast<uint8_t>(Avg(p, Avg(P(std::min(r + 1, h - 1), k), p)));
        }
    for (int r = 0; r < h; ++r)
        for (int x = split; x < w; ++x) {
            const int a = S(r, x), b = S(r, x + 1), c = S(r + 1, x), dd = S(r + 1, x + 1);
            const int v = a, u = Avg(a, b), sv = Avg(a, c), t = (a + b + c + dd) / 4;
            d->rows[2 * r][2 * x] = static_cast<uint8_t>(r == 0 ? v : Avg(v, d->rows[2 * r - 1][2 * x]));
            d->rows[2 * r][2 * x + 1] = static_cast<uint8_t>(r == 0 ? u : Avg(u, d->rows[2 * r - 1][2 * x + 1]));
            d->rows[2 * r + 1][2 * x] = static_cast<uint8_t>(Avg(sv, v));
            d->rows[2 * r + 1][2 * x + 1] = static_cast<uint8_t>(Avg(t, u));
        }
    return d;
}

TEST(ScaleUp2x, EveryPixelFollowsTheSmoothingAndTailRules) {
    struct Row {
        int width, height;
    };
    // 16 x 2: columns 0..29 smoothed, 30 and 31 from the tail; 20 wide: tail from
    // source column 15; 5 wide: narrower than one group, all tail, and so the tall
    // images a few pixels wide that a frame one pixel wide blurs through.
    const Row rows[] = {{16, 2}, {20, 3}, {5, 4}, {8, 1}, {1, 30}, {2, 17}, {4, 12}};
    for (const Row& r : rows) {
        ImagePtr src = MakeImage(r.width, r.height, [](int x, int y) { return (x * 37 + y * 91 + x * y * 13) % 256; });
        ImagePtr big(VXImageProcessing_SW_SIMD::ScaleUp2x(src.get()));
        ASSERT_EQ(big->width, 2 * r.width);
        ASSERT_EQ(big->height, 2 * r.height);
        ImagePtr expected = ScaleUpByRules(src.get());
        for (int y = 0; y < big->height; ++y)
            for (int x = 0; x < big->width; ++x)
                ASSERT_EQ(At(big.get(), x, y), At(expected.get(), x, y)) << r.width << "x" << r.height << " at " << x << "," << y;
    }
}

TEST(ScaleUp2x, GoldenValuesOfTheLastColumns) {
    // 16 x 2 source: row 0 is 0 except 100 in the last column, row 1 all 200.
    ImagePtr src = MakeImage(16, 2, [](int x, int y) { return y == 1 ? 200 : (x == 15 ? 100 : 0); });
    src->cropped = 1;
    src->offsetX = 10;
    src->offsetY = 6;
    ImagePtr big(VXImageProcessing_SW_SIMD::ScaleUp2x(src.get()));
    ASSERT_EQ(big->width, 32);
    ASSERT_EQ(big->height, 4);
    // Tail column x = 15: a = 100, b = 100, c = d = 200 for row 0.
    EXPECT_EQ(At(big.get(), 30, 0), 100);
    EXPECT_EQ(At(big.get(), 31, 0), 100);
    EXPECT_EQ(At(big.get(), 30, 1), 125);  // avg(avg(100, 200), 100)
    EXPECT_EQ(At(big.get(), 31, 1), 125);  // avg(floor(600 / 4), 100)
    EXPECT_EQ(At(big.get(), 30, 2), 162);  // avg(200, 125): blended with the row above
    EXPECT_EQ(At(big.get(), 30, 3), 200);
    // Smoothed column 29 of row 0: P = avg(H[28], H[29]) = avg(0, avg(0, 100)) = 25.
    EXPECT_EQ(At(big.get(), 29, 0), 25);
    EXPECT_EQ(big->offsetX, 20);
    EXPECT_EQ(big->offsetY, 12);
    EXPECT_EQ(big->cropped, 1);
}

TEST(ScaleUp2x, UniformStaysUniform) {
    ImagePtr src = Uniform(32, 16, 77);
    ImagePtr big(VXImageProcessing_SW_SIMD::ScaleUp2x(src.get()));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(At(big.get(), x, y), 77);
}

}  // namespace
