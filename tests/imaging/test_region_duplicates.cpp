#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "imaging/VXRegionDuplicates.h"
#include "support/Points.h"
#include "support/Regions.h"

namespace {

// A 1D copy of a region: both its angles alike.
VXRegion oned(VXRegion r) {
    r.angle2 = r.angle;
    return r;
}

// A finer and a coarser copy of a region, and how many of the two stay.
struct CopiesRow {
    const char* what;
    VXRegion fine, coarse;
    VXFrameExtent frame;
    size_t kept;
};

// In either list order; when one stays, it is the finer copy.
void ExpectCopiesKept(const CopiesRow& r) {
    for (bool coarseFirst : {true, false}) {
        std::vector<VXRegion> list = coarseFirst ? std::vector<VXRegion>{r.coarse, r.fine}
                                                 : std::vector<VXRegion>{r.fine, r.coarse};
        VXRemoveRegionsFoundTwice(list, r.frame);
        ASSERT_EQ(list.size(), r.kept) << r.what;
        if (r.kept == 1) EXPECT_FLOAT_EQ(list[0].scale, 1.0f) << r.what;
    }
}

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

// A symbol cropped tight to the frame: the finest level's 1D region may stop short of
// the bars at the frame's edge (a wide space splits its blocks there) while a coarser
// level's copy reaches the edge. Both stay then; otherwise the finer copy alone.
TEST(RegionDuplicates, CoarserCopyReachingTheFramesEdgeStays) {
    const VXFrameExtent frame{480, 200};
    const float a = 1.6f;  // bars near the vertical
    const CopiesRow rows[] = {
        {"left edge, fine 48 px short", oned(RegionBox(48, 60, 470, 160, 1, 0.9f, a)),
         oned(RegionBox(-14, 40, 468, 162, 2, 0.95f, a)), frame, 2},
        {"right edge, fine 47 px short", oned(RegionBox(10, 60, 432, 160, 1, 0.9f, a)),
         oned(RegionBox(12, 40, 494, 162, 2, 0.95f, a)), frame, 2},
        {"fine within a block of the edge", oned(RegionBox(10, 60, 470, 160, 1, 0.9f, a)),
         oned(RegionBox(-14, 40, 468, 162, 2, 0.95f, a)), frame, 1},
        {"coarse short of the edge too", oned(RegionBox(48, 60, 470, 160, 1, 0.9f, a)),
         oned(RegionBox(20, 40, 468, 162, 2, 0.95f, a)), frame, 1},
        {"2D regions", RegionBox(48, 60, 470, 160, 1, 0.9f, a), RegionBox(-14, 40, 468, 162, 2, 0.95f, a), frame, 1},
        {"frame not known, fine 30 px short", oned(RegionBox(30, 60, 470, 160, 1, 0.9f, a)),
         oned(RegionBox(-14, 40, 468, 162, 2, 0.95f, a)), VXFrameExtent(), 1},
    };
    for (const CopiesRow& r : rows) ExpectCopiesKept(r);
}

// Away from the frame's edge: a finer 1D copy that stops more than two of the coarser
// level's blocks short of the coarser copy's end has lost bars there (an empty block
// column split its growth), and both stay; a smaller difference is the coarser grid's.
TEST(RegionDuplicates, CoarserCopyReachingFarPastTheFinerStays) {
    const float a = 1.571f;  // bars vertical
    const CopiesRow rows[] = {
        {"left end, 69 px past at level 2", oned(RegionBox(105, 37, 567, 287, 1, 0.9f, a)),
         oned(RegionBox(36, 37, 564, 275, 2, 0.95f, a)), VXFrameExtent(), 2},
        {"right end, 69 px past at level 2", oned(RegionBox(36, 37, 498, 287, 1, 0.9f, a)),
         oned(RegionBox(39, 37, 567, 275, 2, 0.95f, a)), VXFrameExtent(), 2},
        {"40 px past at level 2", oned(RegionBox(76, 37, 567, 287, 1, 0.9f, a)),
         oned(RegionBox(36, 37, 564, 275, 2, 0.95f, a)), VXFrameExtent(), 1},
        {"80 px past at level 4", oned(RegionBox(116, 37, 567, 287, 1, 0.9f, a)),
         oned(RegionBox(36, 37, 564, 275, 4, 0.95f, a)), VXFrameExtent(), 1},
        {"110 px past at level 4", oned(RegionBox(146, 37, 867, 287, 1, 0.9f, a)),
         oned(RegionBox(36, 37, 864, 275, 4, 0.95f, a)), VXFrameExtent(), 2},
        {"2D regions", RegionBox(105, 37, 567, 287, 1, 0.9f, a), RegionBox(36, 37, 564, 275, 2, 0.95f, a),
         VXFrameExtent(), 1},
    };
    for (const CopiesRow& r : rows) ExpectCopiesKept(r);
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
