#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "imaging/VXRegionDuplicates.h"
#include "support/Points.h"
#include "support/Regions.h"

namespace {

TEST(RegionDuplicates, FinerLevelCopySurvivesWithTheConvincingScore) {
    struct Row {
        float fineScore, coarseScore;
        float expectedScore;
    };
    const Row rows[] = {
        {0.5f, 0.95f, 0.95f},
        {0.5f, 0.85f, 0.5f},  // the better score is not above 0.9
        {0.99f, 0.3f, 0.99f},
        {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f},
    };
    for (const Row& r : rows) {
        // The coarse copy first: the walk removes it as A.
        std::vector<VXRegion> list = {RegionBox(101, 99, 202, 151, 2.0f, r.coarseScore),
                                      RegionBox(100, 100, 200, 150, 1.0f, r.fineScore)};
        VXRemoveRegionsFoundTwice(list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_FLOAT_EQ(list[0].scale, 1.0f);
        EXPECT_FLOAT_EQ(list[0].score, r.expectedScore);
    }
    // Rotated corner order still matches.
    VXRegion rotated = RegionBox(100, 100, 200, 150, 4.0f, 0.2f);
    std::swap(rotated.corners[0], rotated.corners[2]);
    std::swap(rotated.corners[1], rotated.corners[3]);
    std::vector<VXRegion> list = {RegionBox(100, 100, 200, 150, 1.0f, 0.4f), rotated};
    VXRemoveRegionsFoundTwice(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].scale, 1.0f);
}

TEST(RegionDuplicates, DistinctRegionsStay) {
    struct Row {
        VXRegion a, b;
        const char* why;
    };
    const Row rows[] = {
        {RegionBox(100, 100, 200, 150, 1.0f, 0.5f), RegionBox(100, 100, 200, 150, 1.0f, 0.5f), "same level"},
        {RegionBox(100, 100, 200, 150, 1.0f, 0.5f), RegionBox(300, 300, 400, 350, 2.0f, 0.5f), "apart"},
        {RegionBox(100, 100, 200, 150, 1.0f, 0.5f, 0.0f), RegionBox(100, 100, 200, 150, 2.0f, 0.5f, 0.2f), "other direction"},
        {RegionBox(100, 100, 200, 150, 1.0f, 0.5f), RegionBox(100, 100, 260, 190, 2.0f, 0.5f), "corners too far apart"},
    };
    for (const Row& r : rows) {
        std::vector<VXRegion> list = {r.a, r.b};
        VXRemoveRegionsFoundTwice(list);
        EXPECT_EQ(list.size(), 2u) << r.why;
    }
}

// The whole region of interest (added for DotCode and direct part marking) matches a
// coarse region that spans the frame; neither is dropped nor takes the other's score.
TEST(RegionDuplicates, WholeRoiRegionDisplacesNothing) {
    VXRegion whole = RegionBox(0, 0, 256, 256, 1.0f, 0.3f);
    whole.kind = RegionKindWholeROI;
    const VXRegion spanning = RegionBox(2, 2, 254, 254, 4.0f, 0.95f);
    for (bool wholeFirst : {true, false}) {
        std::vector<VXRegion> list = wholeFirst ? std::vector<VXRegion>{whole, spanning}
                                                : std::vector<VXRegion>{spanning, whole};
        VXRemoveRegionsFoundTwice(list);
        ASSERT_EQ(list.size(), 2u);
        for (const VXRegion& r : list) EXPECT_FLOAT_EQ(r.score, r.kind == RegionKindWholeROI ? 0.3f : 0.95f);
    }
}

}  // namespace
