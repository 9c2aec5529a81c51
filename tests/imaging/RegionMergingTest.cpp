/*
 * Checks the geometry of direction-aligned boxes and the merging of nearby boxes into map entries.
 * Regions are built from directions in bins, 36 to a half turn, and from pixel bounds; the merge
 * functions fill a map whose integer keys hold the rounded bins and a running number. The tests
 * then read back the keys, the area-weighted mean directions and the rebuilt outline. The outline
 * checks use the line helpers that the first test exercises, so look at a failure there before the
 * later ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LocaliserTestGrid.h"
#include "core/VXPi.h"

namespace {


// Giving the same bin for both directions makes the box one-dimensional. The bounds are y before
// x.
VXRegionLocal Box1D(float angle, float minY, float minX, float maxY, float maxX) {
    return Box(angle, angle, minY, minX, maxY, maxX);
}

// Keeps the map's iteration order, so expected lists must be ascending: BinZeroIsWritten36 inserts
// 36001 first but expects 1001 in front of it.
std::vector<int> Keys(const VXMergeMap& map) {
    std::vector<int> keys;
    for (const auto& e : map) keys.push_back(e.first);
    return keys;
}

float Bins(float radians) { return static_cast<float>(radians / kVXPi * 36.0); }

TEST(RegionGeometry, AreaIgnoresOrientationAndInsideIncludesBounds) {
    VXRegionLocal r = Box1D(0, 10, 20, 40, 70);
    EXPECT_FLOAT_EQ(r.area, 1500.0f);
    const VXDoubleFloat* v = r.vertices;
    VXDoubleFloat reversed[4] = {v[3], v[2], v[1], v[0]};
    // Reversing the vertices flips the sign of a shoelace sum, so this catches an area returned
    // with its sign.
    EXPECT_FLOAT_EQ(VXRegionArea(reversed), 1500.0f);
    float lines[6];
    VXLinesOf(VXGeometryOf(r), lines);
    // Points are y first: (10, 70) is the top-right corner, which lies on two bounds at once and
    // still counts as inside.
    EXPECT_TRUE(VXIsInsideRegion(lines, {10.0f, 70.0f}));
    EXPECT_FALSE(VXIsInsideRegion(lines, {9.99f, 70.0f}));
    // Vertex order with a family of rows: V3 top-left, V0 bottom-left, V1 bottom-right.
    EXPECT_FLOAT_EQ(v[3].y, 10.0f);
    EXPECT_FLOAT_EQ(v[3].x, 20.0f);
    EXPECT_FLOAT_EQ(v[0].y, 40.0f);
    EXPECT_FLOAT_EQ(v[0].x, 20.0f);
    EXPECT_FLOAT_EQ(v[1].x, 70.0f);
    // Block units: intercept 12 of slope 1 is 1 block; of a family of rows, 0.5.
    EXPECT_FLOAT_EQ(VXInterceptToBlockUnits(12.0f, 1.0f, 12), 1.0f);
    // Block centres sit half a block in, so a row bound gives 12 / 12 - 0.5. At slope 1 the half
    // blocks of x and y cancel, leaving 12 / 12.
    EXPECT_FLOAT_EQ(VXInterceptToBlockUnits(12.0f, VX_kInf, 12), 0.5f);
}

struct IntersectCase {
    const char* name;
    VXRegionLocal a, b;
    bool expected;
};

class RegionsIntersect : public ::testing::TestWithParam<IntersectCase> {};

// The roles differ: a is passed as full geometry, b as vertices and bounding lines. Corners are
// not probes: in CornerOnly the corner (100, 100) of a lies inside b, yet false is expected,
// because the quarter point at 75 stops short of 90.
TEST_P(RegionsIntersect, ProbePoints) {
    IntersectCase c = GetParam();
    float bLines[6];
    VXregionVerticesLines a = VXGeometryOf(c.a);
    VXLinesOf(VXGeometryOf(c.b), bLines);
    EXPECT_EQ(BarcodeRegions::regionsIntersect(a, c.b.vertices, bLines), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionsIntersect,
    ::testing::Values(IntersectCase{"Overlapping", Box1D(0, 0, 0, 100, 100), Box1D(0, 50, 50, 150, 150), true},
                      IntersectCase{"Disjoint", Box1D(0, 0, 0, 100, 100), Box1D(0, 200, 200, 300, 300), false},
                      // Only a's own centre lies in b.
                      IntersectCase{"Cross", Box1D(0, 40, 0, 60, 200), Box1D(0, 0, 90, 200, 110), true},
                      // Only a quarter point of a's diagonal lies in b.
                      IntersectCase{"QuarterPointOfA", Box1D(0, 0, 0, 100, 100), Box1D(0, 0, 70, 100, 300), true},
                      // Corners overlapping by a small square touch no probe point.
                      IntersectCase{"CornerOnly", Box1D(0, 0, 0, 100, 100), Box1D(0, 90, 90, 200, 200), false}),
    [](const ::testing::TestParamInfo<IntersectCase>& info) { return std::string(info.param.name); });

TEST(Merge1D, WrapAroundBin36) {
    // 35.6 rounds to 36 and 0.3 to 0, written 36: both meet under key 36001.
    const std::vector<VXRegionLocal> regions = {Box1D(35.6f, 0, 0, 100, 100), Box1D(0.3f, 10, 10, 90, 90)};
    VXMergeMap map;
    BarcodeRegions::merge1DRegions(regions, map);
    ASSERT_EQ(Keys(map), std::vector<int>{36001});
    const VXdataForMerging& e = map.at(36001);
    // The window is 36 - 18 to 36 + 18. A direction of 0.3 falls below 18 and is raised by 36
    // before it is averaged.
    EXPECT_EQ(e.unwrapLow, 18);
    EXPECT_EQ(e.unwrapHigh, 54);
    // The second direction is unwrapped to 36.3 before averaging; the mean wraps into [0, 36).
    const float mean = (35.6f * 10000.0f + 36.3f * 6400.0f) / 16400.0f;
    // The mean is about 35.87. Averaging the raw 0.3 instead would give about 21.8, far from both
    // directions.
    EXPECT_NEAR(Bins(e.angle), mean, 1e-4);
    EXPECT_FLOAT_EQ(e.areaSum, 16400.0f);
    // Two regions with four corners of two coordinates each.
    EXPECT_EQ(e.points.size(), 16u);
}

struct KeyCase {
    const char* name;
    std::vector<VXRegionLocal> regions;
    std::vector<int> keys;
};

class Merge1DKeys : public ::testing::TestWithParam<KeyCase> {};

// Comparing the whole list catches a surplus entry as well as a missing one.
TEST_P(Merge1DKeys, Entries) {
    VXMergeMap map;
    BarcodeRegions::merge1DRegions(GetParam().regions, map);
    EXPECT_EQ(Keys(map), GetParam().keys);
}

// A key is bin * 1000 plus a number counted from 1 within the bin. The first region fixes it: in
// TwoBinsAwayMerges the weighted mean is about 10.5, which rounds to 11, but the key stays 10001.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge1DKeys,
    ::testing::Values(
        KeyCase{"TwoBinsAwayMerges", {Box1D(10, 0, 0, 100, 100), Box1D(12, 20, 20, 80, 80)}, {10001}},
        KeyCase{"ThreeBinsAwayStartsNewEntry", {Box1D(10, 0, 0, 100, 100), Box1D(13, 20, 20, 80, 80)}, {10001, 13001}},
        KeyCase{"SameBinApartIsNumbered",
                {Box1D(5, 0, 0, 100, 100), Box1D(5, 0, 200, 100, 290), Box1D(5.2f, 0, 400, 100, 480)},
                {5001, 5002, 5003}},
        // A region that meets the second entry of its bin joins it.
        KeyCase{"MergesIntoSecondEntryOfBin",
                {Box1D(5, 0, 0, 100, 100), Box1D(5, 0, 200, 100, 290), Box1D(5, 10, 210, 90, 280)},
                {5001, 5002}},
        KeyCase{"BinZeroIsWritten36", {Box1D(0.2f, 0, 0, 100, 100), Box1D(1.0f, 0, 500, 100, 600)}, {1001, 36001}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

struct RebuildCase {
    const char* name;
    float angle;  // bins of both members
    // The two families are perpendicular: 9 bins are 45 degrees, giving 1 and -1. Close to an axis
    // the slopes are expected to be exactly 0 and VX_kInf, not a steep finite value.
    float slope1, slope2;
};

class Merge1DGeometry : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(Merge1DGeometry, EnclosesTruncatedCorners) {
    const RebuildCase& c = GetParam();
    const std::vector<VXRegionLocal> regions = {Box1D(c.angle, 10.7f, 20.9f, 100.2f, 140.6f),
                                                Box1D(c.angle, 30.5f, 60.5f, 120.8f, 160.3f)};
    VXMergeMap map;
    BarcodeRegions::merge1DRegions(regions, map);
    ASSERT_EQ(map.size(), 1u);
    const VXdataForMerging& e = map.begin()->second;
    EXPECT_FLOAT_EQ(e.geometry.slope1, c.slope1);
    EXPECT_FLOAT_EQ(e.geometry.slope2, c.slope2);
    float lines[6];
    VXLinesOf(e.geometry, lines);
    // The points are a flat list of y, x pairs. In lines, elements 0 and 1 are the slopes, 2 and 3
    // the bounds of the first family, 4 and 5 those of the second.
    for (size_t i = 0; i + 1 < e.points.size(); i += 2) {
        const VXDoubleFloat p{static_cast<float>(e.points[i]), static_cast<float>(e.points[i + 1])};
        const float i1 = VXLineIntercept(lines[0], p.y, p.x), i2 = VXLineIntercept(lines[1], p.y, p.x);
        EXPECT_GE(i1, lines[2] - 1e-3f);
        EXPECT_LE(i1, lines[3] + 1e-3f);
        EXPECT_GE(i2, lines[4] - 1e-3f);
        EXPECT_LE(i2, lines[5] + 1e-3f);
    }
    // The vertices lie on the bounding lines.
    for (const VXDoubleFloat& v : e.geometry.vertices) {
        const float i1 = VXLineIntercept(lines[0], v.y, v.x), i2 = VXLineIntercept(lines[1], v.y, v.x);
        // Each vertex is a crossing of one line from either family, so both intercepts must hit a
        // bound. The slack is wider than for the points because the crossing adds rounding.
        EXPECT_TRUE(std::fabs(i1 - lines[2]) < 1e-2f || std::fabs(i1 - lines[3]) < 1e-2f) << i1;
        EXPECT_TRUE(std::fabs(i2 - lines[4]) < 1e-2f || std::fabs(i2 - lines[5]) < 1e-2f) << i2;
    }
    // Rules out an outline collapsed to a line, which could still pass the vertex checks above.
    EXPECT_GT(VXRegionArea(e.geometry.vertices), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Merge1DGeometry,
                         ::testing::Values(RebuildCase{"NearZeroIsColumnBox", 0.1f, 0.0f, VX_kInf},
                                           RebuildCase{"NearPiIsColumnBox", 35.99f, 0.0f, VX_kInf},
                                           RebuildCase{"QuarterTurnIsRowBox", 18.0f, VX_kInf, 0.0f},
                                           RebuildCase{"Diagonal", 9.0f, 1.0f, -1.0f}),
                         [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

// Truncation turns 20.9 into 20 and 120.8 into 120; rounding would give 21 and 121. At slope 0 the
// first intercept is x, and the second is y.
TEST(Merge1DGeometryTruncation, BoxUsesTruncatedCorners) {
    const std::vector<VXRegionLocal> regions = {Box1D(0.1f, 10.7f, 20.9f, 100.2f, 140.6f),
                                                Box1D(0.1f, 30.5f, 60.5f, 120.8f, 160.3f)};
    VXMergeMap map;
    BarcodeRegions::merge1DRegions(regions, map);
    const VXregionVerticesLines& g = map.begin()->second.geometry;
    EXPECT_FLOAT_EQ(g.intercept1Min, 20.0f);
    EXPECT_FLOAT_EQ(g.intercept1Max, 160.0f);
    EXPECT_FLOAT_EQ(g.intercept2Min, 10.0f);
    EXPECT_FLOAT_EQ(g.intercept2Max, 120.0f);
}

TEST(Merge2D, SwappedDirectionsArePairedWithTheEntry) {
    const std::vector<VXRegionLocal> regions = {Box(4, 22, 0, 0, 100, 100), Box(22.4f, 4.4f, 10, 10, 90, 90)};
    VXMergeMap map;
    BarcodeRegions::merge2DRegions(regions, map);
    ASSERT_EQ(Keys(map), std::vector<int>{2204001});
    const VXdataForMerging& e = map.at(2204001);
    // The second region lists its directions the other way round, so 4.4 must join 4 and 22.4 join
    // 22. Pairing by position would average 4 with 22.4.
    EXPECT_NEAR(Bins(e.angle), (4.0f * 10000 + 4.4f * 6400) / 16400, 1e-4);
    EXPECT_NEAR(Bins(e.angle2), (22.0f * 10000 + 22.4f * 6400) / 16400, 1e-4);
    // Equals 13 - 18, where 13 is midway between the bins 4 and 22.
    EXPECT_EQ(e.unwrapLow, -5);
}

TEST(Merge2D, NeighbourPairOffsets) {
    // (23, 5) reaches (22, 4) by the offset (-1, -1); (26, 4) is too far and starts its own entry.
    const std::vector<VXRegionLocal> regions = {Box(4, 22, 0, 0, 100, 100), Box(22.6f, 5.4f, 10, 10, 90, 90),
                                                Box(26, 4, 20, 20, 80, 80)};
    VXMergeMap map;
    BarcodeRegions::merge2DRegions(regions, map);
    // The three boxes are nested, so position cannot separate them and the directions alone
    // decide. The larger bin leads the key: 22, 04, 001.
    EXPECT_EQ(Keys(map), (std::vector<int>{2204001, 2604001}));
}

}  // namespace
