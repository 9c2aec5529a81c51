// The Data Matrix size table and the nearest-size lookup.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TestNames.h"
#include "twod/DMVersion.h"

namespace {
namespace dm_version_test {

TEST(DMVersionTable, EveryRowHoldsItsRegionsAndCodewords) {
    for (size_t i = 0; i < DM_VERSION_TABLE.size(); ++i) {
        const DMVersion& v = DM_VERSION_TABLE[i];
        SCOPED_TRACE(v.versionNumber);
        EXPECT_EQ(v.versionNumber, static_cast<int>(i) + 1);
        ASSERT_EQ(v.symbolRows % (v.regionRows + 2), 0);
        ASSERT_EQ(v.symbolColumns % (v.regionColumns + 2), 0);
        const int dataModules = (v.symbolRows / (v.regionRows + 2) * v.regionRows) *
                                (v.symbolColumns / (v.regionColumns + 2) * v.regionColumns);
        // Every codeword takes eight modules; at most a 2 x 2 corner is left over.
        EXPECT_EQ(v.TotalCodewords(), dataModules / 8);
        EXPECT_LE(dataModules % 8, 4);
        EXPECT_EQ(v.group2Blocks == 0, v.versionNumber != 24);
        EXPECT_EQ(v.IsSquare(), i < 24);
        // A block is one Reed-Solomon word over GF(256).
        EXPECT_LE(v.ecCodewords + v.group1DataCodewords, 255);
    }
}

// Rows known from elsewhere than the zint symbols the table was derived from: the
// smallest square, the largest with its two block groups, the first extension
// rectangle, and the four further rectangles no symbol of zint's shows.
TEST(DMVersionTable, KnownRows) {
    const std::vector<std::array<int, 10>> known = {
        {1, 10, 10, 8, 8, 5, 1, 3, 0, 0},      {24, 144, 144, 22, 22, 62, 8, 156, 2, 155},
        {31, 8, 48, 6, 22, 15, 1, 18, 0, 0},   {49, 12, 48, 10, 22, 23, 1, 32, 0, 0},
        {50, 24, 32, 22, 14, 28, 1, 49, 0, 0}, {51, 24, 36, 22, 16, 33, 1, 55, 0, 0},
        {52, 26, 32, 24, 14, 32, 1, 52, 0, 0},
    };
    for (const std::array<int, 10>& k : known) {
        SCOPED_TRACE(k[0]);
        const DMVersion& v = DM_VERSION_TABLE[static_cast<size_t>(k[0] - 1)];
        const std::array<int, 10> row = {v.versionNumber, v.symbolRows,   v.symbolColumns, v.regionRows,
                                         v.regionColumns, v.ecCodewords,  v.group1Blocks,  v.group1DataCodewords,
                                         v.group2Blocks,  v.group2DataCodewords};
        EXPECT_EQ(row, k);
    }
    EXPECT_EQ(DM_VERSION_TABLE[23].TotalCodewords(), 2178);
}

struct LookupRow {
    int a, b, tolerance;
    int rows, columns;  // 0 x 0: none
};

void PrintTo(const LookupRow& r, std::ostream* os) { *os << r.a << "x" << r.b << " tolerance " << r.tolerance; }

class VersionForDimensionsRows : public ::testing::TestWithParam<LookupRow> {};

TEST_P(VersionForDimensionsRows, FindsTheNearestSize) {
    const LookupRow& r = GetParam();
    const DMVersion* v = VersionForDimensions(r.a, r.b, r.tolerance, nullptr);
    if (r.rows == 0) {
        EXPECT_EQ(v, nullptr);
        return;
    }
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->symbolRows, r.rows);
    EXPECT_EQ(v->symbolColumns, r.columns);
}

INSTANTIATE_TEST_SUITE_P(Rows, VersionForDimensionsRows,
                         ::testing::Values(LookupRow{10, 10, 0, 10, 10}, LookupRow{144, 144, 1, 144, 144},
                                           LookupRow{145, 145, 1, 144, 144}, LookupRow{143, 144, 1, 144, 144},
                                           // Counts 4 apart are a square pair: 17 x 13 is nothing.
                                           LookupRow{17, 13, 1, 0, 0},
                                           // Both orientations of a rectangle.
                                           LookupRow{18, 8, 1, 8, 18}, LookupRow{8, 18, 1, 8, 18},
                                           LookupRow{64, 26, 0, 26, 64}, LookupRow{19, 9, 1, 8, 18},
                                           // A tie goes to the first row of the table.
                                           LookupRow{11, 11, 1, 10, 10}, LookupRow{11, 11, 0, 0, 0},
                                           LookupRow{30, 30, 1, 0, 0}, LookupRow{0, 0, 1, 0, 0},
                                           LookupRow{-5, 300, 1, 0, 0}),
                         NameRowsByPrint());

TEST(VersionForDimensionsExtras, SquareRegionLayout) {
    DMVersionExtras e;
    e.regionStarts = {99};
    const DMVersion* v = VersionForDimensions(64, 64, 1, &e);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(e.swapped, -1);
    EXPECT_EQ(e.horizontalRegions, 4);
    EXPECT_EQ(e.verticalRegions, 4);
    EXPECT_EQ(e.regionStarts, (std::vector<int>{0, 16, 32, 48}));
    EXPECT_EQ(e.regionEnds, (std::vector<int>{15, 31, 47, 63}));
}

TEST(VersionForDimensionsExtras, RectangleInEitherOrientation) {
    DMVersionExtras upright;
    ASSERT_NE(VersionForDimensions(32, 8, 1, &upright), nullptr);  // 8 x 32: two 6 x 14 regions
    EXPECT_EQ(upright.swapped, 0);
    EXPECT_EQ(upright.horizontalRegions, 2);
    EXPECT_EQ(upright.verticalRegions, 1);
    EXPECT_EQ(upright.regionStarts, (std::vector<int>{0, 16}));
    EXPECT_EQ(upright.regionEnds, (std::vector<int>{7}));

    // Lying on its side: the solid columns step by a region's rows and the solid
    // rows by its columns, as the grid holds the symbol.
    DMVersionExtras sideways;
    ASSERT_NE(VersionForDimensions(8, 32, 1, &sideways), nullptr);
    EXPECT_EQ(sideways.swapped, 1);
    EXPECT_EQ(sideways.regionStarts, (std::vector<int>{0}));
    EXPECT_EQ(sideways.regionEnds, (std::vector<int>{15, 31}));
}

}  // namespace dm_version_test
}  // namespace
