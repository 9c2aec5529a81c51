#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "imaging/VXRegionDuplicates.h"

namespace {

VXPoint P(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

VXRegion Box(float x0, float y0, float x1, float y1, float scale, float score, float angle = 0.0f) {
    VXRegion r;
    r.corners[0] = P(x0, y0);
    r.corners[1] = P(x1, y0);
    r.corners[2] = P(x1, y1);
    r.corners[3] = P(x0, y1);
    r.scale = scale;
    r.score = score;
    r.angle = angle;
    return r;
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
        std::vector<VXRegion> list = {Box(101, 99, 202, 151, 2.0f, r.coarseScore),
                                      Box(100, 100, 200, 150, 1.0f, r.fineScore)};
        VXRemoveRegionsFoundTwice(list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_FLOAT_EQ(list[0].scale, 1.0f);
        EXPECT_FLOAT_EQ(list[0].score, r.expectedScore);
    }
    // Rotated corner order still matches.
    VXRegion rotated = Box(100, 100, 200, 150, 4.0f, 0.2f);
    std::swap(rotated.corners[0], rotated.corners[2]);
    std::swap(rotated.corners[1], rotated.corners[3]);
    std::vector<VXRegion> list = {Box(100, 100, 200, 150, 1.0f, 0.4f), rotated};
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
        {Box(100, 100, 200, 150, 1.0f, 0.5f), Box(100, 100, 200, 150, 1.0f, 0.5f), "same level"},
        {Box(100, 100, 200, 150, 1.0f, 0.5f), Box(300, 300, 400, 350, 2.0f, 0.5f), "apart"},
        {Box(100, 100, 200, 150, 1.0f, 0.5f, 0.0f), Box(100, 100, 200, 150, 2.0f, 0.5f, 0.2f), "other direction"},
        {Box(100, 100, 200, 150, 1.0f, 0.5f), Box(100, 100, 260, 190, 2.0f, 0.5f), "corners too far apart"},
    };
    for (const Row& r : rows) {
        std::vector<VXRegion> list = {r.a, r.b};
        VXRemoveRegionsFoundTwice(list);
        EXPECT_EQ(list.size(), 2u) << r.why;
    }
}

}  // namespace
