/*
 * Checks how classified blocks become grown regions, working up from single rules to whole
 * growths. Plain numbers go straight into the trimming, shape and ratio rules; then the grid fill
 * and the walks along lines of blocks run on tiny inputs; last, growth and extension run on small
 * hand-built grids. Directions are bins of 5 degrees, 36 to a half turn. Fill and walks count in
 * grid cells, while grown regions are in pixels at 12 per block. Growth tests start from a cleared
 * mark array with one byte per block and from undefFloat in lines[0], which a growth without a
 * result must leave there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LocaliserTestGrid.h"
#include "imaging/RegionGrowth.h"
#include "support/TestNames.h"
#include "ImageHelpers.h"

namespace {


// Samples are listed in ascending order in each case, and the trimming works on the vector in
// place.
struct TrimCase {
    const char* name;
    std::vector<float> samples, expected;
};

class BarEndTrimming : public ::testing::TestWithParam<TrimCase> {};

TEST_P(BarEndTrimming, DropsOutliers) {
    std::vector<float> v = GetParam().samples;
    VXTrimBarEndSamples(v);
    EXPECT_EQ(v, GetParam().expected);
}

// The other rows fit the same ratio. EvenSpreadKept has 3 - 0 below 2.2 x 1.5 = 3.3. In
// LowOutlier, measured from the top with mean 9.2, 13 - 0 exceeds 2.2 x 3.8 = 8.36, so the low end
// goes. Once the samples are all equal both sides are 0 and trimming stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarEndTrimming,
    ::testing::Values(TrimCase{"TwoEntriesKept", {3, 40}, {3, 40}},
                      // 10 - 0 > 2.2 x (3.67 - 0): the last goes, and two entries are left.
                      TrimCase{"HighOutlier", {0, 1, 10}, {0, 1}},
                      TrimCase{"LowOutlier", {0, 10, 11, 12, 13}, {10, 11, 12, 13}},
                      TrimCase{"EvenSpreadKept", {0, 1, 2, 3}, {0, 1, 2, 3}},
                      TrimCase{"StopsOnceAlike", {0, 0, 0, 0, 0, 0, 0, 100}, {0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

struct ShapeCase {
    float width, height;
    bool valid;
};

class Shape1D : public ::testing::TestWithParam<ShapeCase> {};

// The two height limits come from different bounds: at width 250 the formula used for 120 would
// give 250 / (250 / 900) = 900, yet 758 is already refused, and 757.6 is 250 / 0.33. The lower
// limit is inclusive, as two blocks are 24 pixels and 24 passes.
TEST_P(Shape1D, Validity) {
    EXPECT_EQ(VXIs1DShapeValid(GetParam().width, GetParam().height, kBlock), GetParam().valid);
}

// A 120-pixel-wide region may be up to 120 / ((500 - 120) / 900) = 284.2 high; 250
// pixels wide, up to 757.6; narrower than 50 never; lower than two blocks never.
INSTANTIATE_TEST_SUITE_P(Cases, Shape1D,
                         ::testing::Values(ShapeCase{120, 284, true}, ShapeCase{120, 285, false},
                                           ShapeCase{250, 757, true}, ShapeCase{250, 758, false},
                                           ShapeCase{40, 30, false}, ShapeCase{100, 23.9f, false},
                                           ShapeCase{100, 24, true}),
    [](const auto& info) { return RowName(info.param.width, "x", info.param.height); });

struct AcceptanceCase {
    const char* name;
    // The counts need not add up to cells; SixOneDTwoTwoD accounts for 8 of its 10.
    int cells, n1D, n2D, nTex;
    bool hit1D;
    bool accepted1D, accepted2D;
};

class GrowthAcceptance : public ::testing::TestWithParam<AcceptanceCase> {};

// The two verdicts are independent, and the Mostly2D rows pass both. hit1D goes only into the 2-D
// rule. TooFewCells is refused although all its cells are 1-D, so a good ratio alone is not
// enough.
TEST_P(GrowthAcceptance, Ratios) {
    const AcceptanceCase& c = GetParam();
    EXPECT_EQ(VXIs1DRegionAccepted(c.cells, c.n1D, c.n2D, c.nTex), c.accepted1D);
    EXPECT_EQ(VXIs2DRegionAccepted(c.cells, c.n1D, c.n2D, c.nTex, c.hit1D), c.accepted2D);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthAcceptance,
    ::testing::Values(
        // 1-D: (6 + 1.5) / 10 = 0.75 passes, (5 + 1.5) / 10 = 0.65 fails.
        AcceptanceCase{"SixOneDTwoTwoD", 10, 6, 2, 0, false, true, false},
        AcceptanceCase{"FiveOneDTwoTwoD", 10, 5, 2, 0, false, false, false},
        // 2-D: 3 is not above 3 x 1.25; with hit1D 3 > 1.5 and (4.5 + 1.5) / 10 = 0.6 exactly.
        AcceptanceCase{"ThreeAndThreeWithout1DHit", 10, 3, 3, 0, false, false, false},
        AcceptanceCase{"ThreeAndThreeWith1DHit", 10, 3, 3, 0, true, false, true},
        AcceptanceCase{"Mostly2D", 10, 2, 6, 1, false, true, true},
        AcceptanceCase{"Mostly2DWith1DHit", 10, 2, 6, 1, true, true, true},
        AcceptanceCase{"TooFewCells", 2, 2, 0, 0, false, false, false}),
    [](const ::testing::TestParamInfo<AcceptanceCase>& info) { return std::string(info.param.name); });

// The bound is inclusive and applies to each side separately, so length in one direction cannot
// make up for 29.9 in the other.
TEST(Shape2D, ThirtyPixelsBothWays) {
    EXPECT_TRUE(VXIs2DShapeValid(30.0f, 30.0f));
    EXPECT_FALSE(VXIs2DShapeValid(29.9f, 300.0f));
    EXPECT_FALSE(VXIs2DShapeValid(300.0f, 29.9f));
}

// Cells visited by the fill of grid-unit strips, in order.
std::vector<VXDoubleInt> Fill(const VXregionVerticesLines& strips, int rows, int cols) {
    std::vector<VXDoubleInt> cells;
    int r, c;
    // r and c are set by the search and are used only when it succeeds; without a start the list
    // stays empty.
    if (!VXFindFillStart(strips, rows, cols, r, c)) return cells;
    VXFillRegion(strips, rows, cols, r, c, [&](int row, int col) { cells.push_back({row, col}); });
    return cells;
}

TEST(GrowthFill, AxisAlignedStripsFillTheirRectangle) {
    // Slope 0 makes the first pair of limits columns 1..3, and the infinite slope makes the second
    // pair rows 2..4. Both ends belong to the strip, hence 3 x 3 = 9 cells, visited from the
    // top-left to the bottom-right one.
    const std::vector<VXDoubleInt> cells = Fill(Lines(0.0f, VX_kInf, 1, 3, 2, 4), 8, 8);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells.front().row, 2);
    EXPECT_EQ(cells.front().col, 1);
    EXPECT_EQ(cells.back().row, 4);
    EXPECT_EQ(cells.back().col, 3);
}

TEST(GrowthFill, RowsSharingAColumnContinue) {
    // Column - row in [0, 1]: each row's cells overlap the previous row's by one column.
    const std::vector<VXDoubleInt> cells = Fill(Lines(1.0f, VX_kInf, 0, 1, 0, 3), 8, 8);
    EXPECT_EQ(cells.size(), 8u);  // rows 0..3, two cells each
}

TEST(GrowthFill, RowBesideThePreviousRunStopsTheFill) {
    // Column - 2 row in [0, 1]: row 1's cells 2..3 lie wholly beside row 0's 0..1.
    const std::vector<VXDoubleInt> cells = Fill(Lines(2.0f, VX_kInf, 0, 1, 0, 3), 8, 8);
    // Only row 0's two cells are visited, although the strip itself goes on to row 3: the fill
    // needs a shared column to pass from one row to the next.
    EXPECT_EQ(cells.size(), 2u);
}

TEST(GrowthFill, NoProbeInsideGivesNoStart) {
    // Column - row in [0.2, 0.4] holds no cell centre at all.
    int r, c;
    // Cell centres have whole-number rows and columns, so column - row is an integer, and no
    // integer lies between 0.2 and 0.4.
    EXPECT_FALSE(VXFindFillStart(Lines(1.0f, VX_kInf, 0.2f, 0.4f, 0, 5), 8, 8, r, c));
}

struct BarWalkCase {
    const char* name;
    std::vector<TestBlock> column;  // rows 1.. below the seed (row 0, angle 0)
    int endRow;
};

class BarWalk : public ::testing::TestWithParam<BarWalkCase> {};

// The walk returns the last accepted block, not the place where it gave up, so misses at the end
// are not part of the bar.
TEST_P(BarWalk, EndsAtLastAcceptedBlock) {
    const BarWalkCase& c = GetParam();
    TestGrid g(static_cast<int>(c.column.size()) + 1, 1);
    g.Set(0, 0, OneD(0));
    for (size_t i = 0; i < c.column.size(); ++i) g.Set(static_cast<int>(i) + 1, 0, c.column[i]);
    // Bin 0 belongs to vertical bars, so its step runs down the column; bin 18, a quarter turn on,
    // steps along the row in the 2-D walk tests.
    const VXGridStep down = VXHalfStep(0.0f);
    const VXDoubleInt end =
        BarcodeRegions::checking1DBlocksAlongLine(0, 0, 0, down.dRow, down.dCol, g.rows(), 1, g.data(), 1);
    EXPECT_EQ(end.row, c.endRow);
    EXPECT_EQ(end.col, 0);
}

// Bins wrap, so OneD(35) is accepted next to a seed of 0. A 2-D block counts by its first,
// stronger direction: TwoD(2, 20) is accepted, TwoD(20, 2) is a miss. In TexturedDoesNotClearMiss
// the weak block in row 1 is the first miss and OneD(9) in row 3 the second, so the walk ends at
// row 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarWalk,
    ::testing::Values(
        BarWalkCase{"OneMissIsBridged", {OneD(0), Textured(0, 100), OneD(1), Textured(0, 400), TwoD(2, 20)}, 5},
        BarWalkCase{"TwoMissesStop", {OneD(0), Textured(0, 100), TwoD(20, 2), OneD(0)}, 1},
        // A strong textured block is accepted but does not clear the miss.
        BarWalkCase{"TexturedDoesNotClearMiss", {Textured(0, 100), Textured(0, 400), OneD(9), OneD(0)}, 2},
        BarWalkCase{"EmptyStops", {OneD(35), Empty(), OneD(0)}, 1},
        BarWalkCase{"GridEdgeStops", {OneD(0), OneD(3)}, 2}),
    [](const ::testing::TestParamInfo<BarWalkCase>& info) { return std::string(info.param.name); });

struct LineWalk2DCase {
    const char* name;
    std::vector<TestBlock> row;  // columns 1.. right of the seed (column 0, pair 18/0)
    // These are grid columns, counted from the seed at 0, whereas row starts at column 1: column 2
    // is row[1].
    std::vector<int> merged;     // columns whose blocks lie in a merged 1-D region
    int endCol;
    bool hit1D;
};

class LineWalk2D : public ::testing::TestWithParam<LineWalk2DCase> {};

TEST_P(LineWalk2D, StopsAtOneDimensionalRuns) {
    const LineWalk2DCase& c = GetParam();
    TestGrid g(1, static_cast<int>(c.row.size()) + 1);
    g.Set(0, 0, TwoD(18, 0));
    for (size_t i = 0; i < c.row.size(); ++i) g.Set(0, static_cast<int>(i) + 1, c.row[i]);
    for (int m : c.merged) g.at(0, m).inMerged1D = 1;
    const VXGridStep right = VXHalfStep(18.0f);
    bool hit1D = false;
    const VXDoubleInt end = BarcodeRegions::checking2DBlocksAlongLine(0, 0, 18, 0, right.dRow, right.dCol, 1,
                                                                      g.cols(), g.data(), g.cols(), hit1D);
    EXPECT_EQ(end.col, c.endCol);
    EXPECT_EQ(hit1D, c.hit1D);
}

// ThreeLikeOneD stops at the third 1-D block in a row, all within one bin of the run's first, 18.
// A weak 1-D block also breaks a run, since the three plain ones around it give no hit. Inside
// merged regions two blocks are enough, even with directions as far apart as 18 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineWalk2D,
    ::testing::Values(
        LineWalk2DCase{"ThreeLikeOneD", {TwoD(18, 0), OneD(18), OneD(19), OneD(17), TwoD(18, 0)}, {}, 4, true},
        // The run restarts at a block more than one bin from the run's first.
        LineWalk2DCase{"RunRestarts", {OneD(18), OneD(19), OneD(20), OneD(21), TwoD(18, 0)}, {}, 5, false},
        LineWalk2DCase{"WeakOneDNeverCounts",
                       {OneD(18), {BLOCK_1D_WEAK, 18, 0, 600, 0}, OneD(18), OneD(18), TwoD(0, 18)}, {}, 5, false},
        LineWalk2DCase{"TwoMergedOneD", {TwoD(18, 0), OneD(18), OneD(0), TwoD(18, 0)}, {2, 3}, 3, true},
        LineWalk2DCase{"TwoMissesStop", {TwoD(18, 0), OneD(9), TwoD(9, 27), TwoD(18, 0)}, {}, 1, false}),
    [](const ::testing::TestParamInfo<LineWalk2DCase>& info) { return std::string(info.param.name); });

TEST(StrictWalk2D, CellWithFewLikeBlocksAlongItsNormalEndsThePush) {
    // Row 2 holds matching 2-D blocks; the other rows of column 1 are empty, so the normal
    // check at (2, 1) finds 0 of 4 alike and the walk ends there.
    TestGrid g(5, 4);
    for (int c = 0; c < 4; ++c) g.Set(2, c, TwoD(18, 0));
    // Columns 2 and 3 are full and would pass the normal check, so an end at column 1 shows that
    // the walk stopped there and did not skip ahead.
    for (int r = 0; r < 5; ++r) {
        g.Set(r, 2, TwoD(18, 0));
        g.Set(r, 3, TwoD(18, 0));
    }
    // The limits 0 and 4 span the grid's five rows, so the check at (2, 1) has four other cells to
    // look at. The directions go in by pointer because the walk may update them; with exact
    // matches the first one stays 0.
    float e1 = 0.0f, e2 = 18.0f, slope = VX_kInf, lo = 0.0f, hi = 4.0f;
    int windowLo = -9, windowHi = 27;
    const VXGridStep right = VXHalfStep(18.0f);
    const VXDoubleInt end = BarcodeRegions::checking2DBlocksAlongLineByCheckingAlongNormal(
        2, 0, windowLo, windowHi, &e1, &e2, true, right.dRow, right.dCol, slope, lo, hi, 5, 4, g.data(), 4);
    EXPECT_EQ(end.row, 2);
    EXPECT_EQ(end.col, 1);
    EXPECT_FLOAT_EQ(e1, 0.0f);
}

// Vertical bars (angle 0) in rows 1..10 and columns 2..9 of a 12 x 12 grid.
TestGrid BarsGrid(int firstCol, int lastCol) {
    // Rows 0 and 11 stay empty, so the bars end at blank blocks and not at the edge of the grid.
    TestGrid g(12, 12);
    for (int r = 1; r <= 10; ++r)
        for (int c = firstCol; c <= lastCol; ++c) g.Set(r, c, OneD(0, 600));
    return g;
}

TEST(Growth1D, BarsGrowIntoTheirRectangle) {
    TestGrid g = BarsGrid(2, 9);
    std::vector<uint8_t> mark1D(144, 0);
    float lines[6] = {undefFloat, 0, 0, 0, 0, 0};
    const GrownRegion1D r =
        BarcodeRegions::DynamicDetermination1DRegions(5, 5, g.data(), kBlock, 12, 12, 12, 0, 0, mark1D.data(), lines);
    EXPECT_FLOAT_EQ(r.angle, 0.0f);
    // Columns 2..9 and rows 0.5..10.5 of cell centres, in pixels (centre = 12 cell + 6).
    const float expectedLines[6] = {0.0f, VX_kInf, 30.0f, 114.0f, 12.0f, 132.0f};
    // The order is slope1, slope2, then the lower and upper intercept of each family. Columns 2
    // and 9 give 12 * 2 + 6 = 30 and 12 * 9 + 6 = 114. Along the bars the region goes half a block
    // past the outer centres: 18 - 6 = 12 and 126 + 6 = 132.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(lines[i], expectedLines[i]) << i;
    // Pairs are y, then x, going round from the bottom-left corner through bottom-right and
    // top-right to top-left.
    const float expectedVertices[4][2] = {{132, 30}, {132, 114}, {12, 114}, {12, 30}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(r.vertices[i].y, expectedVertices[i][0]) << i;
        EXPECT_FLOAT_EQ(r.vertices[i].x, expectedVertices[i][1]) << i;
    }
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; ++col)
            EXPECT_EQ(mark1D[row * 12 + col], (row >= 1 && row <= 10 && col >= 2 && col <= 9) ? 1 : 0);
}

TEST(Growth1D, LoneColumnGrowsNothingButIsMarked) {
    // Both across walks return the seed: the width is half a cell, never valid.
    TestGrid g = BarsGrid(5, 5);
    std::vector<uint8_t> mark1D(144, 0);
    float lines[6] = {undefFloat, 0, 0, 0, 0, 0};
    const GrownRegion1D r =
        BarcodeRegions::DynamicDetermination1DRegions(5, 5, g.data(), kBlock, 12, 12, 12, 0, 0, mark1D.data(), lines);
    // No result is reported in two ways, by the returned angle and by lines[0] keeping its
    // starting value, while the bar's blocks are marked all the same.
    EXPECT_EQ(r.angle, undefFloat);
    EXPECT_EQ(lines[0], undefFloat);
    EXPECT_EQ(mark1D[5 * 12 + 5], 1);
    EXPECT_EQ(mark1D[1 * 12 + 5], 1);
    EXPECT_EQ(mark1D[5 * 12 + 6], 0);
}

TEST(Extension1D, SeedJustBeyondTheBarEndsExtendsTheRegion) {
    TestGrid g = BarsGrid(2, 7);
    // BarsGrid leaves row 0 empty. Filling it shows that one call extends only as far as the
    // seed's own row: the bound ends at 12, not at 0.
    for (int c = 2; c <= 7; ++c) g.Set(0, c, OneD(0, 600));
    std::vector<VXRegionLocal> regions = {Box(0, 0, 24, 24, 96, 96)};
    const float areaBefore = regions[0].area;
    std::vector<uint8_t> mark1D(144, 0);
    // Row 1 lies 6 pixels above the region: within one block.
    EXPECT_TRUE(BarcodeRegions::Region1DExpansionInHeighOrWidthForABlock(1, 4, regions, mark1D.data(), g.data(),
                                                                        kBlock, 12, 12, 12, 0, 0));
    const VXRegionLocal& geo = regions[0];
    EXPECT_FLOAT_EQ(geo.intercept2Min, 12.0f);  // the seed's centre row 18 less half a block
    EXPECT_FLOAT_EQ(geo.vertices[3].y, 12.0f);
    EXPECT_FLOAT_EQ(geo.vertices[2].y, 12.0f);
    EXPECT_FLOAT_EQ(geo.vertices[0].y, 96.0f);
    // The height grows from 96 - 24 = 72 to 96 - 12 = 84 pixels at the same width, so the stored
    // area has to be brought up to date with the vertices.
    EXPECT_GT(regions[0].area, areaBefore);
    // One seed at column 4 marks the whole matching stretch of its row.
    for (int c = 2; c <= 7; ++c) EXPECT_EQ(mark1D[1 * 12 + c], 1) << c;
    // Row 0 now lies inside the moved bound; a seed two rows beyond does not reach.
    std::vector<VXRegionLocal> fresh = {Box(0, 0, 48, 24, 96, 96)};
    // Here the region starts at 48 and the seed's centre row is 18, a gap of 30 pixels and so more
    // than one block.
    EXPECT_FALSE(BarcodeRegions::Region1DExpansionInHeighOrWidthForABlock(1, 4, fresh, mark1D.data(), g.data(),
                                                                         kBlock, 12, 12, 12, 0, 0));
}

TEST(Extension1D, OtherDirectionIsNotExtended) {
    TestGrid g = BarsGrid(2, 7);
    // Seed position and region are those of the extension test above; only the direction differs,
    // 10 bins from the region's 0.
    g.Set(1, 4, OneD(10, 600));
    std::vector<VXRegionLocal> regions = {Box(0, 0, 24, 24, 96, 96)};
    std::vector<uint8_t> mark1D(144, 0);
    EXPECT_FALSE(BarcodeRegions::Region1DExpansionInHeighOrWidthForABlock(1, 4, regions, mark1D.data(), g.data(),
                                                                         kBlock, 12, 12, 12, 0, 0));
}

// 2-D blocks of directions 0 and 18 in rows and columns first..last of a 10 x 10 grid.
TestGrid SquareGrid(int first, int last) {
    TestGrid g(10, 10);
    for (int r = first; r <= last; ++r)
        for (int c = first; c <= last; ++c) g.Set(r, c, TwoD(0, 18));
    return g;
}

TEST(Growth2D, CrossingDirectionsGrowAnAxisAlignedRectangle) {
    TestGrid g = SquareGrid(2, 7);
    std::vector<uint8_t> mark2D(100, 0);
    float lines[6] = {undefFloat, 0, 0, 0, 0, 0};
    const GrownRegion2D r =
        BarcodeRegions::DynamicDetermination2DRegions(4, 4, g.data(), kBlock, 10, 10, 10, 0, 0, mark2D.data(), lines);
    EXPECT_FLOAT_EQ(r.angle, 0.0f);
    EXPECT_FLOAT_EQ(r.angle2, 18.0f);
    // Columns 2 and 7 give the centres 30 and 90 with nothing added, while rows 2 and 7 gain half
    // a block at each end: 30 - 6 = 24 and 90 + 6 = 96.
    const float expectedLines[6] = {0.0f, VX_kInf, 30.0f, 90.0f, 24.0f, 96.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(lines[i], expectedLines[i]) << i;
    EXPECT_EQ(mark2D[2 * 10 + 2], 1);
    EXPECT_EQ(mark2D[7 * 10 + 7], 1);
    EXPECT_EQ(mark2D[8 * 10 + 8], 0);
}

// Two blocks a side span at most 24 pixels, below the 30 that the 2-D shape rule asks for, so no
// region results, but the visited blocks are marked.
TEST(Growth2D, SmallPatchGrowsNothingButIsMarked) {
    TestGrid g = SquareGrid(4, 5);
    std::vector<uint8_t> mark2D(100, 0);
    float lines[6] = {undefFloat, 0, 0, 0, 0, 0};
    const GrownRegion2D r =
        BarcodeRegions::DynamicDetermination2DRegions(4, 4, g.data(), kBlock, 10, 10, 10, 0, 0, mark2D.data(), lines);
    EXPECT_EQ(r.angle, undefFloat);
    EXPECT_EQ(lines[0], undefFloat);
    EXPECT_EQ(mark2D[5 * 10 + 5], 1);
    EXPECT_EQ(mark2D[3 * 10 + 3], 0);
}

}  // namespace
