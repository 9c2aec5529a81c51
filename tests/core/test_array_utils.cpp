/*
 * Checks small numeric helpers for arrays, histograms and image blocks against results that can be
 * worked out by hand. The tests share no state, so they can run in any order; the two block tests
 * and the range test get their quads from one builder. Some helpers overwrite the array they are
 * given, so a test that needs the input afterwards keeps a copy. Much of the effort goes into
 * limits: flat, empty, reversed or non-finite input must give a fixed fallback (zero, an empty
 * list, an untouched output) and not a partial result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/VXArrayUtils.h"

namespace {

// Corners run from (x, y) along the top edge and then around, with y growing downwards. The far
// corner is at x + w, not x + w - 1, so a box from 0 with w = 63 ends on the last column of a 64
// pixel image.
VXQuad Box(float x, float y, float w, float h) {
    VXQuad q;
    q.corners[0].x = x;
    q.corners[0].y = y;
    q.corners[1].x = x + w;
    q.corners[1].y = y;
    q.corners[2].x = x + w;
    q.corners[2].y = y + h;
    q.corners[3].x = x;
    q.corners[3].y = y + h;
    return q;
}

TEST(BlockOtsuThreshold, TwoLevelBlockThresholdsAtTheDarkLevel) {
    const int w = 64, h = 64;
    std::vector<unsigned char> img(w * h);
    // The halves are equal, so 120 in the expected result is both the mean of the grey levels and
    // the midpoint of 40 and 200.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img[y * w + x] = x < 32 ? 40 : 200;
    const VXBlockThreshold t = VXBlockOtsuThreshold(img.data(), w, h, Box(0, 0, 63, 63));
    EXPECT_EQ(t, (VXBlockThreshold{40, 120, 40, 200}));

    // One grey level leaves nothing to separate: the threshold entry is 0 while the other three
    // still carry the measured 90.
    std::vector<unsigned char> flat(w * h, 90);
    EXPECT_EQ(VXBlockOtsuThreshold(flat.data(), w, h, Box(4, 4, 20, 20)), (VXBlockThreshold{0, 90, 90, 90}));
}

TEST(BlockOtsuThreshold, UnusableBlocksGiveTheFallback) {
    const int w = 32, h = 32;
    std::vector<unsigned char> img(w * h, 7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        VXQuad quad;
        const char* why;
    };
    // Moving only corner 1 to x = 5 leaves corner 0 at 10, a top edge of -5 pixels.
    VXQuad reversed = Box(10, 0, 10, 10);
    reversed.corners[1].x = 5;  // c1.x < c0.x
    // Image columns and rows end at 31, so an edge at 2 + 30 = 32 is already outside. The last
    // three boxes hold values that cannot be turned into an int pixel index, so they have to be
    // refused before any such conversion.
    const Row rows[] = {
        {Box(2, 2, 30, 10), "right edge reaches the width"},
        {reversed, "negative width"},
        {Box(-1, 0, 10, 10), "left of the image"},
        {Box(0, 2, 10, 30), "bottom edge reaches the height"},
        {Box(nan, 0, 10, 10), "not a number"},
        {Box(0, 0, inf, 10), "infinite width"},
        {Box(0, 0, 1e20f, 10), "width beyond any image"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(VXBlockOtsuThreshold(img.data(), w, h, r.quad), kVXUnmeasuredBlockThreshold) << r.why;
        EXPECT_EQ(VXBlockGreyRange(img.data(), w, h, r.quad), kVXUnmeasuredBlockThreshold) << r.why;
    }
}

// The range alone comes from the very pixels the threshold reads: every 4th pixel of
// every 4th row, so a dark pixel between them is in neither.
TEST(BlockGreyRange, SameSampleAsTheOtsuThreshold) {
    const int w = 80, h = 72;
    std::vector<unsigned char> img(w * h);
    // The pattern stays within 60..209, so the 0 written next is the darkest pixel by far and
    // would show up as the minimum if it were read.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img[y * w + x] = static_cast<unsigned char>(60 + (x * 7 + y * 13) % 150);
    img[1 * w + 1] = 0;  // off the sample of a box from (0, 0)
    const VXQuad boxes[] = {Box(0, 0, 63, 63), Box(5, 3, 40, 20), Box(16, 8, 1, 1), Box(0, 0, 78, 70)};
    for (const VXQuad& box : boxes) {
        const VXBlockThreshold otsu = VXBlockOtsuThreshold(img.data(), w, h, box);
        const VXBlockThreshold range = VXBlockGreyRange(img.data(), w, h, box);
        // The range function computes no threshold, so its first entry keeps the fallback's value;
        // only the entries after it are compared with the Otsu result.
        EXPECT_EQ(range[0], kVXUnmeasuredBlockThreshold[0]);
        EXPECT_EQ(std::vector<int>(range.begin() + 1, range.end()), std::vector<int>(otsu.begin() + 1, otsu.end()));
        // Entry 2 is the darkest sample. A value above 0 proves that the pixel at (1, 1) was
        // passed over.
        EXPECT_GT(range[2], 0);
    }
}

TEST(OtsuFromHistogram, WeightHalfIsPlainOtsu) {
    // Splitting after 30 gives a between-class score of 10 * 15 * (140 - 30)^2 = 1,815,000;
    // splitting after 100 gives 20 * 5 * (220 - 65)^2 = 2,402,500. The second wins, and levels 101
    // to 219 tie with it, so the test also fixes that the lowest level of a tie is returned.
    int hist[256] = {};
    hist[30] = 10;
    hist[100] = 10;
    hist[220] = 5;
    EXPECT_EQ(VXOtsuFromHistogram(hist, 0.5f), 100);
    int empty[256] = {};
    EXPECT_EQ(VXOtsuFromHistogram(empty, 0.5f), 0);
}

TEST(NormalizeToRange, RescalesOrLeavesFlatArraysAlone) {
    float a[] = {2, 4, 6};
    // Source and destination are the same array here, so rescaling in place has to work: 4 becomes
    // (4 - 2) / (6 - 2) = 0.5.
    VXNormalizeToRangeFloat(a, a, 3, 0, 1);
    EXPECT_FLOAT_EQ(a[0], 0.0f);
    EXPECT_FLOAT_EQ(a[1], 0.5f);
    EXPECT_FLOAT_EQ(a[2], 1.0f);

    float flat[] = {3, 3, 3};
    // The -1 marks show whether the output was written. With equal minimum and maximum there is no
    // scale to divide by, and the output must stay as it was.
    float out[] = {-1, -1, -1};
    VXNormalizeToRangeFloat(flat, out, 3, 0, 1);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[2], -1.0f);

    float b[] = {0, 1, 2};
    signed char s[3] = {};
    VXNormalizeToRangeFloatInt8(b, s, 3, 0, 127);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 63);  // 63.5 truncated
    EXPECT_EQ(s[2], 127);
}

TEST(SlopeLevel, SumsUntilTheRowEdge) {
    unsigned char row[] = {10, 20, 40, 80};
    struct Row {
        int pos, step, n;
        float expected;
    };
    // Each term is the value one step on minus the value at the current position, so walking left
    // over a rising row gives a negative sum. The count n is only an upper limit: the first two
    // rows ask for 5 terms and get 2.
    const Row rows[] = {
        {1, 1, 5, 60.0f},    // 20 + 40, stops at pos 3 > len - 2
        {2, -1, 5, -30.0f},  // (20 - 40) + (10 - 20), stops at pos 0
        {1, 1, 0, 0.0f},
        {0, 1, 3, 0.0f},     // pos 0 is outside the walk
        {1, 3, 4, 0.0f},     // a step leaving the row reads nothing
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(VXGetSlopeLevel(row, 4, r.pos, r.step, r.n), r.expected);
}

TEST(NextPowerOf2, SmallestPowerNotBelow) {
    // The row just above 2^31 catches arithmetic done in 32 bits. A result of 0 can only mean that
    // no power fits, since 0 itself maps to 1.
    const std::pair<unsigned long long, unsigned long long> rows[] = {
        {0, 1}, {1, 1}, {5, 8}, {8, 8}, {1000, 1024}, {(1ULL << 31) + 1, 1ULL << 32}, {1ULL << 63, 1ULL << 63},
        {(1ULL << 63) + 1, 0},  // no 64-bit power of two above
    };
    for (const auto& r : rows) EXPECT_EQ(VXNextPowerOf2(r.first), r.second) << r.first;
}

TEST(VectorElementExist, FindsEqualElements) {
    const std::vector<int> v = {3, 5, 7};
    EXPECT_TRUE(VXVectorElementExist(v, 5));
    EXPECT_FALSE(VXVectorElementExist(v, 4));
    EXPECT_FALSE(VXVectorElementExist(std::vector<double>{}, 1.0));
}

TEST(CountValleys, FiveEvenDipsCountFourAndComeBackSmoothed) {
    std::vector<float> v(50);
    // A period of 10 puts the minima at 5, 15, 25, 35 and 45. One of these five is not counted.
    for (int i = 0; i < 50; ++i) v[i] = 100.0f + 50.0f * std::cos(2.0f * static_cast<float>(M_PI) * i / 10.0f);
    const std::vector<float> original = v;
    EXPECT_EQ(VXCountValleysInArray(v.data(), 50, 0.0f, 0), 4);
    EXPECT_EQ(v[0], original[0]);
    EXPECT_EQ(v[49], original[49]);
    // The neighbours come from the untouched copy because smoothing must use the values before the
    // call: 0.25 * 59.55 + 0.5 * 50 + 0.25 * 59.55 is about 54.77. The end samples lack a
    // neighbour and stay as they are.
    EXPECT_FLOAT_EQ(v[5], static_cast<float>(0.25 * original[4] + 0.5 * original[5] + 0.25 * original[6]));
}

TEST(CountValleys, ProfilesLongerThanAnyFixedBufferAndDegenerateInput) {
    // 1200 samples of 60 even dips: the work buffer follows the array's length.
    std::vector<float> v(1200);
    for (int i = 0; i < 1200; ++i) v[i] = 100.0f + 50.0f * std::cos(2.0f * static_cast<float>(M_PI) * i / 20.0f);
    const int valleys = VXCountValleysInArray(v.data(), 1200, 0.0f, 0);
    // Whether a dip near an end is counted is left open, hence 59 or 60.
    EXPECT_GE(valleys, 59);
    EXPECT_LE(valleys, 60);

    std::vector<float> flat(30, 50.0f);
    EXPECT_EQ(VXCountValleysInArray(flat.data(), 30, 0.0f, 0), 0);
    EXPECT_EQ(VXCountValleysInArray(nullptr, 0, 0.0f, 0), 0);
}

TEST(CountPeaks, CountsRisesThatFallBack) {
    struct Row {
        std::vector<float> values;
        int expected;
    };
    const Row rows[] = {
        {{0, 0, 10, 0, 0, 10, 0}, 2},
        {{10, 0, 0, 10, 0}, 1},  // the peak the array starts in has no start
        {{0, 0, 10, 10}, 0},     // still open at the end
        {{}, 0},
    };
    for (const Row& r : rows) {
        std::vector<float> v = r.values;
        // For the empty row data() may be null, so a length of 0 must be enough to keep the helper
        // from reading.
        EXPECT_EQ(VXCountPeaksInArray(v.data(), static_cast<int>(v.size()), 0.0f), r.expected);
    }
}

TEST(DecimalPosition, InterpolatesWithoutReadingPastTheLastElement) {
    // Position 1.25 gives 10 + 0.25 * (30 - 10) = 15. Position 2.0 has no fraction, so index 3,
    // which does not exist, must not be touched.
    float a[] = {0, 10, 30};
    int ai[] = {0, 10, 30};
    EXPECT_FLOAT_EQ(VXArrayValueFromDecimalPosition(a, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(VXArrayValueFromDecimalPosition(a, 1.25f), 15.0f);
    EXPECT_FLOAT_EQ(VXArrayValueFromDecimalPosition(a, 2.0f), 30.0f);  // last element, no neighbour read
    EXPECT_FLOAT_EQ(VXIntArrayValueFromDecimalPosition(ai, 1.5f), 20.0f);
    EXPECT_FLOAT_EQ(VXLinearInterpolation(0, 10, 0, 100, 2.5f), 25.0f);
}

TEST(PeakCircular, FindsPeakAndFoldsAroundTheEnd) {
    // Position 7.5 lies halfway between the last value 5 and the first value 1, giving 3. Position
    // 10 folds to 10 - 8 = 2, where the value is 9 and both neighbours are 2.
    int a[] = {1, 2, 9, 2, 1, 0, 0, 5};
    VXPeak p = VXGetPeakFromIntArrayCircular(a, 8, 0.0f, 7.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(p.position, 2.0f);
    EXPECT_FLOAT_EQ(p.value, 9.0f);
    // Between the last element and n the first one follows.
    p = VXGetPeakFromIntArrayCircular(a, 8, 7.5f, 7.5f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(p.value, 3.0f);
    // Positions beyond the array fold back; side weights add the neighbours.
    p = VXGetPeakFromIntArrayCircular(a, 8, 10.0f, 10.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(p.value, 9.0f + 0.5f * 4.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row is start, end and step: a start past the end, a negative step, a zero step and a
    // start that is not a number. None describes a walk that could finish normally, so all give a
    // zero peak.
    const std::array<float, 3> bad[] = {{8.0f, 7.0f, 1.0f}, {0.0f, 7.0f, -1.0f}, {0.0f, 7.0f, 0.0f}, {nan, 7.0f, 1.0f}};
    for (const auto& b : bad) {
        p = VXGetPeakFromIntArrayCircular(a, 8, b[0], b[1], b[2], 0.0f);
        EXPECT_EQ(p.value, 0.0f);
        EXPECT_EQ(p.position, 0.0f);
    }
    // A step too small for the position ends the walk instead of stalling it.
    p = VXGetPeakFromIntArrayCircular(a, 8, 1.0e9f, 2.0e9f, 1.0f, 0.0f);
    EXPECT_GE(p.value, 0.0f);
}

TEST(SimpleBlurFloat, SmoothsInsideTheRectangleOnly) {
    std::vector<float> img(5 * 5, 0.0f);
    // A single spike shows the weights, 1/6, 2/3, 1/6 along each axis: the centre keeps 36 * 4/9 =
    // 16 and a diagonal neighbour receives 36 * 1/36 = 1.
    img[2 * 5 + 2] = 36.0f;
    VXSimpleBlurFloat(img.data(), 5, 5, 1, 1, 4, 4);
    EXPECT_NEAR(img[2 * 5 + 2], 36.0f * 0.6666667f * 0.6666667f, 1e-4);
    EXPECT_NEAR(img[1 * 5 + 1], 36.0f * 0.16666667f * 0.16666667f, 1e-4);
    EXPECT_EQ(img[0], 0.0f);
}

TEST(SpiralIteration, WalksFromTheCentreOutwards) {
    const std::vector<VXPointInt> cells = VXSpiralIteration2DArray(0, 0, 0, 0, 2, 2, 100);
    // The rectangle's corners are inclusive, so 0..2 gives nine cells. From the centre the walk
    // goes right, down, left and up, with legs of 1, 1, 2, 2 and then 2 cells along the top row.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 2},
                                                       {0, 1}, {0, 0}, {1, 0}, {2, 0}};
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].x, expected[i].first) << i;
        EXPECT_EQ(cells[i].y, expected[i].second) << i;
    }
}

TEST(SpiralIteration, LongRectanglesStartOffCentreAndVisitCellsOnce) {
    struct Row {
        int x0, y0, x1, y1;
        VXPointInt first;
    };
    // A longer side starts the walk half a first leg before the centre.
    const Row rows[] = {{0, 0, 9, 1, {2, 0}}, {3, 4, 10, 6, {4, 5}}, {0, 0, 1, 9, {1, 2}}, {0, 0, 0, 0, {0, 0}}};
    for (const Row& r : rows) {
        const std::vector<VXPointInt> cells = VXSpiralIteration2DArray(0, 0, r.x0, r.y0, r.x1, r.y1, 1000);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells[0].x, r.first.x);
        EXPECT_EQ(cells[0].y, r.first.y);
        const int w = r.x1 - r.x0 + 1;
        std::vector<int> seen(static_cast<size_t>(w * (r.y1 - r.y0 + 1)), 0);
        for (const VXPointInt& c : cells) {
            // This has to stop the test, because a cell outside the rectangle would index past the
            // counters below.
            ASSERT_TRUE(c.x >= r.x0 && c.x <= r.x1 && c.y >= r.y0 && c.y <= r.y1);
            // The counter must be 1 right after the increment, so a second visit to the same cell
            // fails.
            EXPECT_EQ(++seen[(c.y - r.y0) * w + (c.x - r.x0)], 1);
        }
    }
    // growEvery 1: emit one, skip one, emit, skip two, ...
    const std::vector<VXPointInt> all = VXSpiralIteration2DArray(0, 0, 0, 0, 8, 8, 1000);
    const std::vector<VXPointInt> thin = VXSpiralIteration2DArray(0, 0, 0, 0, 8, 8, 1);
    ASSERT_GE(thin.size(), 3u);
    EXPECT_EQ(thin[0].x, all[0].x);
    EXPECT_EQ(thin[1].x, all[1].x);
    // The third cell kept is number 3 of the full walk, so one of the first four has been dropped
    // by then.
    EXPECT_EQ(thin[2].x, all[3].x);
    EXPECT_EQ(thin[2].y, all[3].y);
    // The second corner lies before the first, which leaves no cells to visit.
    EXPECT_TRUE(VXSpiralIteration2DArray(0, 0, 5, 5, 2, 2, 1).empty());
}

}  // namespace

namespace {

TEST(SquareSimilarity, ZeroForASquareGrowingWithDeviation) {
    struct Row {
        std::array<float, 8> xy;
        float expected;
    };
    const Row rows[] = {
        {{0, 0, 10, 0, 10, 10, 0, 10}, 0.0f},
        {{0, 0, 10, 0, 10, 20, 0, 20}, 20.0f / 15.0f},  // sides 10, 20, 10, 20 against 15
    };
    for (const Row& r : rows) {
        // Corners go around the outline, so consecutive entries are the ends of one side. The 10 x
        // 20 rectangle deviates by 5 on each side, 4 * 5 / 15 in total.
        VXPoint c[4];
        for (int i = 0; i < 4; ++i) {
            c[i].x = r.xy[2 * i];
            c[i].y = r.xy[2 * i + 1];
        }
        EXPECT_NEAR(VXCalculateSquareSimilarity(c), r.expected, 1e-5);
    }
    VXPoint skew[4];
    const float xy[] = {0, 0, 10, 0, 14, 10, 4, 10};  // a rhombus-like parallelogram
    for (int i = 0; i < 4; ++i) {
        skew[i].x = xy[2 * i];
        skew[i].y = xy[2 * i + 1];
    }
    // The sides are 10 and about 10.77, which on their own add up to only about 0.15. Passing 0.3
    // therefore needs a term for the slant as well as for the side lengths.
    EXPECT_GT(VXCalculateSquareSimilarity(skew), 0.3f);
}

}  // namespace
