/*
 * Checks how merged entries are scored against a grid of hand-set blocks and turned into output
 * regions. Each block adds its energy to the entry direction it lies near, and the share of the
 * dominant energy becomes a score, 2 * share - 1. Emit1D runs the one-dimensional path and returns
 * the regions with the 2D marks, while the inMerged1D marks stay in the grid that was passed in.
 * The two-dimensional path is called directly and writes only regions that these tests read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LocaliserTestGrid.h"
#include "ImageHelpers.h"
#include "core/VXPi.h"

namespace {


struct DominanceCase {
    const char* name;
    TestBlock block;
    // Directions in the same bins as the block's, wrapping at 36.
    float a, b;
    float sumA, sumB;
    int countOther;
};

class AnglesDominance : public ::testing::TestWithParam<DominanceCase> {};

TEST_P(AnglesDominance, Sums) {
    const DominanceCase& c = GetParam();
    TestGrid g(1, 1);
    g.Set(0, 0, c.block);
    float a = c.a, b = c.b, sumA = 0, sumB = 0;
    int count = 0, countOther = 0;
    BarcodeRegions::countAnglesDominanceInRegions(0, g.data(), a, b, sumA, sumB, count, countOther);
    EXPECT_FLOAT_EQ(sumA, c.sumA);
    EXPECT_FLOAT_EQ(sumB, c.sumB);
    // A block is counted whether or not it matches: EmptyIsOther expects 1 here and 1 in
    // countOther.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(countOther, c.countOther);
}

// Textured takes direction and energy in pairs, TwoD both directions first. Textured energies
// count half, 600 as 300, while a weak 1D block keeps its full 400. In OneDWrapsNearA, bin 1 is
// 1.6 from 35.4 across the wrap; in OneDNeither, bin 10 is 8 and 10 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnglesDominance,
    ::testing::Values(DominanceCase{"TwoDBothPeaks", TwoD(5, 23, 600, 300), 4.9f, 22.0f, 600, 300, 0},
                      DominanceCase{"TexturedHalfWeight", Textured(5, 600, 23, 300), 4.9f, 22.0f, 300, 150, 0},
                      DominanceCase{"TexturedSecondNearA", Textured(22, 600, 5, 300), 4.9f, 22.0f, 150, 300, 0},
                      DominanceCase{"OneDNearB", OneD(20, 500), 2.0f, 20.0f, 0, 500, 0},
                      DominanceCase{"OneDWrapsNearA", OneD(1, 500), 35.4f, 17.0f, 500, 0, 0},
                      DominanceCase{"OneDNeither", OneD(10, 500), 2.0f, 20.0f, 0, 0, 1},
                      DominanceCase{"WeakOneDCounts", {BLOCK_1D_WEAK, 2, 0, 400, 0}, 2.0f, 20.0f, 400, 0, 0},
                      DominanceCase{"EmptyIsOther", Empty(), 2.0f, 20.0f, 0, 0, 1},
                      DominanceCase{"TwoDNeither", TwoD(10, 28, 600, 300), 2.0f, 20.0f, 0, 0, 1}),
    [](const ::testing::TestParamInfo<DominanceCase>& info) { return std::string(info.param.name); });

// Vertical bars (direction 0): columns x in [minX, maxX], rows y in [minY, maxY].
VXdataForMerging Box1D(float minY, float minX, float maxY, float maxX) {
    // The first family, slope 0, is bounded in x and the second in y, so the x bounds go first
    // here although the parameters start with y.
    return Entry(0.0f, 0.0f, Lines(0.0f, VX_kInf, minX, maxX, minY, maxY));
}

struct Scored {
    std::vector<VXRegion> regions;
    std::vector<uint8_t> mark2D;
};

Scored Emit1D(TestGrid& g, const VXdataForMerging& e, int x0 = 0, int y0 = 0) {
    Scored s;
    // One mark per block, row by row, sized before the call because only a raw pointer is handed
    // over. Starting at 0 means that any 1 was set by the call.
    s.mark2D.assign(static_cast<size_t>(g.rows()) * g.cols(), 0);
    const BlockGrid grid{x0, y0, g.rows(), g.cols(), kBlock};
    BarcodeRegions::emit1DRegion(e, grid, g.data(), s.mark2D.data(), s.regions);
    return s;
}

// Blocks with the direction across their bars at 0 (as the entry) or at 18.
const TestBlock Along = OneD(0, 600);
const TestBlock Across = OneD(18, 600);

TEST(Score1D, AllBlocksAlongGiveScoreOne) {
    TestGrid g(6, 6);
    g.Fill(Along);
    const Scored s = Emit1D(g, Box1D(0, 0, 72, 72));
    ASSERT_EQ(s.regions.size(), 1u);
    EXPECT_FLOAT_EQ(s.regions[0].score, 1.0f);
    EXPECT_EQ(s.regions[0].kind, 0);
    // The entry's direction 0 comes out a quarter turn on, and a 1D region reports it in both
    // angles.
    EXPECT_FLOAT_EQ(s.regions[0].angle, kVXPiF / 2);
    EXPECT_FLOAT_EQ(s.regions[0].angle2, kVXPiF / 2);
}

TEST(Score1D, EqualEnergyAcrossGivesScoreZero) {
    // 0..48 px is -0.5..3.5 in block units: narrowed to the inner 2 x 2, a checkerboard.
    TestGrid g(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.Set(r, c, (r + c) % 2 ? Across : Along);
    // Of the inner four blocks two lie along and two across, so the share is 1/2 and the score 2 *
    // 1/2 - 1 = 0.
    const Scored s = Emit1D(g, Box1D(0, 0, 48, 48));
    ASSERT_EQ(s.regions.size(), 1u);
    EXPECT_FLOAT_EQ(s.regions[0].score, 0.0f);
    EXPECT_EQ(s.regions[0].kind, 2);
}

struct NarrowCase {
    const char* name;
    float size;     // pixels of the square entry
    float score;    // with the outer ring across and the inside along
};

class Score1DNarrowing : public ::testing::TestWithParam<NarrowCase> {};

// 48 px spans -0.5 to 3.5 in block units, whole blocks 0 to 3, and narrowing leaves 1 and 2, all
// along. 36 px spans -0.5 to 2.5, stays as it is and counts one block along out of nine.
TEST_P(Score1DNarrowing, OuterRingCountsOnlyWhenSmall) {
    const NarrowCase& c = GetParam();
    const int n = static_cast<int>(c.size) / kBlock;
    TestGrid g(n, n);
    for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) g.Set(r, col, (r == 0 || col == 0 || r == n - 1 || col == n - 1) ? Across : Along);
    const Scored s = Emit1D(g, Box1D(0, 0, c.size, c.size));
    ASSERT_EQ(s.regions.size(), 1u);
    EXPECT_FLOAT_EQ(s.regions[0].score, c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Score1DNarrowing,
    // Four block rows (floor - ceil = 3) lose the ring; three (= 2) keep it: ratio 1/9.
    ::testing::Values(NarrowCase{"FourBlocksNarrowed", 48.0f, 1.0f}, NarrowCase{"ThreeBlocksCounted", 36.0f, 2.0f / 9.0f - 1.0f}),
    [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

TEST(Score1D, MarksBlocksInsideAndOnTheOutline) {
    TestGrid g(5, 5);
    g.Fill(Along);
    g.Set(0, 0, TwoD(4, 22));  // on the outline, outside the narrowed count
    g.Set(2, 2, TwoD(0, 18));  // inside
    g.Set(4, 4, TwoD(4, 22));  // outside the entry
    const Scored s = Emit1D(g, Box1D(0, 0, 48, 48));
    // Marking is independent of direction and of the narrowed count: this block is 4 bins off the
    // entry and in the outer ring. The index is row * columns + column.
    EXPECT_EQ(s.mark2D[0 * 5 + 0], 1);
    EXPECT_EQ(s.mark2D[2 * 5 + 2], 1);
    EXPECT_EQ(s.mark2D[4 * 5 + 4], 0);
    EXPECT_EQ(g.at(1, 1).inMerged1D, 1);
    // Row 3 is the last one the 48 px entry covers; row 4 starts at pixel 48 with its centre
    // outside.
    EXPECT_EQ(g.at(3, 0).inMerged1D, 1);
    EXPECT_EQ(g.at(4, 0).inMerged1D, 0);
}

TEST(Score1D, CornersMovedToTheGridOriginAndEnlarged) {
    TestGrid g(4, 4);
    g.Fill(Along);
    const Scored s = Emit1D(g, Box1D(0, 0, 48, 48), 10, 20);
    ASSERT_EQ(s.regions.size(), 1u);
    const VXRegion& r = s.regions[0];
    // Slope 0 is below VX_kInf: the order starts at the top-left corner V3.
    const float expected[4][2] = {{7.6f, 17.6f}, {60.4f, 17.6f}, {60.4f, 70.4f}, {7.6f, 70.4f}};
    for (int i = 0; i < 4; ++i) {
        // The box grows by a tenth about its centre, 2.4 px on every side of 48. In x that gives 0
        // + 10 - 2.4 = 7.6 and 48 + 10 + 2.4 = 60.4; y uses the origin 20.
        EXPECT_NEAR(r.corners[i].x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(r.corners[i].y, expected[i][1], 1e-4) << i;
        EXPECT_EQ(r.corners[i].weight, 0.0f);
    }
    EXPECT_EQ(r.done, 0);
}

TEST(Score1D, TiltedEntryCountsBlocksWhoseCentresLieInside) {
    // A diamond at 45 degrees around pixel (60, 60): after narrowing by one block on every
    // side only the centres (4, 4), (4, 5), (5, 4) and (5, 5) remain inside.
    TestGrid g(10, 10);
    // Bin 27 is a quarter turn from the entry's 9, so a single surplus block in the count would
    // pull the score below 1.
    g.Fill(OneD(27, 600));
    for (int r = 4; r <= 5; ++r)
        for (int c = 4; c <= 5; ++c) g.Set(r, c, OneD(9, 600));
    // In block units the bounds are -2.5 to 2.5 for column - row and 6.5 to 11.5 for column + row.
    // Narrowed by one they admit differences up to 1 and sums 8 to 10, which are just the four
    // blocks set above.
    const Scored s = Emit1D(g, Entry(kVXPiF / 4, kVXPiF / 4, Lines(1.0f, -1.0f, -30, 30, 90, 150)));
    ASSERT_EQ(s.regions.size(), 1u);
    EXPECT_FLOAT_EQ(s.regions[0].score, 1.0f);
    EXPECT_EQ(g.at(4, 4).inMerged1D, 1);
    EXPECT_EQ(g.at(0, 0).inMerged1D, 0);
    EXPECT_EQ(g.at(9, 9).inMerged1D, 0);
}

TEST(Score1D, NoEnergyGivesNotANumberAndKindZero) {
    TestGrid g(4, 4);
    const Scored s = Emit1D(g, Box1D(0, 0, 48, 48));
    ASSERT_EQ(s.regions.size(), 1u);
    // Zero energy over zero energy is NaN. The region is still emitted, so readers of the score
    // must expect NaN.
    EXPECT_TRUE(std::isnan(s.regions[0].score));
    EXPECT_EQ(s.regions[0].kind, 0);
}

// Dropping depends on the corners, not on the score: a NaN score alone still yields a region, as
// the neighbouring tests show.
TEST(ScoreOutput, NonFiniteEntriesAreDropped) {
    TestGrid g(4, 4);
    g.Fill(Along);
    // Equal finite slopes: the crossings divide by zero.
    VXdataForMerging e = Entry(0.3f, 0.3f, Lines(0.5f, 0.5f, 0, 40, 0, 40));
    const Scored s = Emit1D(g, e);
    EXPECT_TRUE(s.regions.empty());
    std::vector<VXRegion> out;
    BarcodeRegions::emit2DRegion(e, BlockGrid{0, 0, 4, 4, kBlock}, g.data(), out);
    EXPECT_TRUE(out.empty());
}

struct Score2DCase {
    const char* name;
    TestBlock block;
    float score;
    int kind;
    float angle;  // the turned direction of the dominant sum
};

class Score2D : public ::testing::TestWithParam<Score2DCase> {};

TEST_P(Score2D, DominanceOfTheLargerSum) {
    const Score2DCase& c = GetParam();
    TestGrid g(4, 4);
    g.Fill(c.block);
    // Directions 4 and 22 bins, as rows (family of slope tan(20 deg)) and a sloped family.
    const float a1 = 4 * kVXPiF / 36, a2 = 22 * kVXPiF / 36;
    // The directions are 20 and 110 degrees, 18 bins apart, so the slopes tan(a1) and tan(a2)
    // describe perpendicular families.
    VXdataForMerging e = Entry(a1, a2, Lines(std::tan(a1), std::tan(a2), -20, 30, 40, 110));
    std::vector<VXRegion> out;
    BarcodeRegions::emit2DRegion(e, BlockGrid{0, 0, 4, 4, kBlock}, g.data(), out);
    ASSERT_EQ(out.size(), 1u);
    // NaN fails every near comparison, so it needs its own check.
    if (std::isnan(c.score)) {
        EXPECT_TRUE(std::isnan(out[0].score));
    } else {
        EXPECT_NEAR(out[0].score, c.score, 1e-6);
    }
    EXPECT_EQ(out[0].kind, c.kind);
    EXPECT_NEAR(out[0].angle, c.angle, 1e-6);
}

// 850 against 150 is a share of 0.85, hence 0.7. The first direction wins a tie and also the case
// without energy. The quarter turn is added to 20 degrees but taken from 110, which keeps the
// angle within a half turn.
INSTANTIATE_TEST_SUITE_P(
    Cases, Score2D,
    ::testing::Values(Score2DCase{"EqualSums", TwoD(4, 22, 500, 500), 0.0f, 1, 4 * kVXPiF / 36 + kVXPiF / 2},
                      Score2DCase{"EightyFivePercent", TwoD(4, 22, 850, 150), 0.7f, 2, 4 * kVXPiF / 36 + kVXPiF / 2},
                      Score2DCase{"SecondDominates", TwoD(22, 4, 850, 150), 0.7f, 2, 22 * kVXPiF / 36 - kVXPiF / 2},
                      Score2DCase{"NoEnergy", Empty(), std::numeric_limits<float>::quiet_NaN(), 1, 4 * kVXPiF / 36 + kVXPiF / 2}),
    [](const ::testing::TestParamInfo<Score2DCase>& info) { return std::string(info.param.name); });

}  // namespace
