/*
 * Checks two operations on runs of points: extending a row in place with extrapolated points at
 * both ends, and smoothing a run against its neighbours. The extension tests load the known points
 * at the front of an oversized buffer, call the function, then read the row back shifted by the
 * number of points added before it. The smoothing tests compare the returned copy with what was
 * written back into the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PointsForTests.h"
#include "core/VXPointRun.h"

namespace {

// Ten tracking points 8 px apart along x from (20, 5), with marks that must survive.
std::vector<VXPoint> EvenRow() {
    std::vector<VXPoint> row;
    for (int i = 0; i < 10; ++i) row.push_back(P(20.0f + 8.0f * i, 5.0f, 0.5f, 7));
    return row;
}

TEST(ExpandLinePoints, ExtendsAnEvenRowBothWays) {
    for (int refitAll : {0, 1}) {
        SCOPED_TRACE(refitAll);
        std::vector<VXPoint> given = EvenRow();
        // Room for 7 + 10 + 7 points: the call gets only a pointer and counts, so the buffer must
        // already hold the extended row.
        std::vector<VXPoint> points(24);
        std::copy(given.begin(), given.end(), points.begin());
        VXExpandLinePoints(points.data(), 10, 7, 7, refitAll);
        for (int slot = 0; slot < 24; ++slot) {
            // Slot 7 holds the first given point, so slot 0 is k = -7 and expects x = 20 - 56 =
            // -36.
            const int k = slot - 7;
            SCOPED_TRACE(slot);
            EXPECT_NEAR(points[slot].x, 20.0f + 8.0f * k, 1e-3);
            EXPECT_NEAR(points[slot].y, 5.0f, 1e-3);
            const bool kept = refitAll == 0 && k >= 0 && k < 10;
            EXPECT_EQ(points[slot].weight, kept ? 0.5f : 1.0f);
            EXPECT_EQ(points[slot].valid, kept ? 7 : 1);
            if (kept) {
                // Exact, unlike the tolerance above: without a refit, given points are moved but
                // not recomputed.
                EXPECT_EQ(points[slot].x, given[k].x);
            }
        }
    }
}

TEST(ExpandLinePoints, PerspectiveRowGetsGrowingGaps) {
    // Gaps grow by 20 % per point along a 30-degree line.
    const float c = std::cos(0.5236f), s = std::sin(0.5236f);
    std::vector<VXPoint> points(6 + 2 + 3);
    float d = 0.0f, gap = 6.0f;
    for (int i = 0; i < 6; ++i) {
        points[i] = P(10.0f + c * d, 40.0f + s * d);
        d += gap;
        gap *= 1.2f;
    }
    // Six points span five gaps, so the last is 6 * 1.2^4 = 12.44; continuing the growth would
    // give about 14.93, above the 13.69 required below.
    const float firstGap = 6.0f, lastGap = 6.0f * std::pow(1.2f, 4.0f);
    VXExpandLinePoints(points.data(), 6, 2, 3, 0);

    auto dist = [&](int a, int b) { return std::hypot(points[b].x - points[a].x, points[b].y - points[a].y); };
    EXPECT_LT(dist(0, 1), dist(1, 2));
    EXPECT_LT(dist(1, 2), firstGap);
    EXPECT_GT(dist(7, 8), lastGap * 1.1f);
    EXPECT_GT(dist(9, 10), dist(8, 9));
    // The new points stay on the row's line.
    for (int i : {0, 1, 8, 9, 10}) {
        const float along = (points[i].x - 10.0f) * c + (points[i].y - 40.0f) * s;
        // Signed distance perpendicular to the row's direction (c, s).
        const float across = -(points[i].x - 10.0f) * s + (points[i].y - 40.0f) * c;
        EXPECT_NEAR(across, 0.0f, 1e-2) << i;
        EXPECT_TRUE(std::isfinite(along));
    }
}

TEST(ExpandLinePoints, NothingToModelWritesNothing) {
    std::vector<VXPoint> points = EvenRow();
    const std::vector<VXPoint> before = points;
    VXExpandLinePoints(points.data(), 0, 3, 3, 0);
    // 4 - 3 - 3 leaves a negative total, which must not move or write a point.
    VXExpandLinePoints(points.data(), 4, -3, -3, 0);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].x, before[i].x);
}

TEST(SmoothPoints, BlendsWithNeighboursAndKeepsTheEnds) {
    std::vector<VXPoint> points = {P(0, 0, 3.0f, 1), P(1, 3, 3.0f, 1), P(2, 0, 3.0f, 1)};
    const std::vector<VXPoint> smoothed = VXSmoothPoints(points, 1, 0.5f);
    ASSERT_EQ(smoothed.size(), 3u);
    // The window includes the point itself and is cut at the ends: mean x (0 + 1) / 2 = 0.5,
    // blended half with 0 gives 0.25.
    EXPECT_FLOAT_EQ(smoothed[0].x, 0.25f);
    EXPECT_FLOAT_EQ(smoothed[0].y, 0.75f);
    EXPECT_FLOAT_EQ(smoothed[1].x, 1.0f);
    // Mean y (0 + 3 + 0) / 3 = 1, blended half with 3 gives 2.
    EXPECT_FLOAT_EQ(smoothed[1].y, 2.0f);
    // Only the inner point is written back, and only its x and y.
    EXPECT_EQ(points[0].x, 0.0f);
    EXPECT_EQ(points[0].y, 0.0f);
    EXPECT_FLOAT_EQ(points[1].y, 2.0f);
    EXPECT_EQ(points[1].weight, 3.0f);
    EXPECT_EQ(points[1].valid, 1);
    EXPECT_EQ(points[2].x, 2.0f);
    EXPECT_EQ(points[2].y, 0.0f);
}

TEST(SmoothPoints, ShortRunsAreReturnedSmoothedButLeftAlone) {
    std::vector<VXPoint> pair = {P(0, 0), P(2, 4)};
    const std::vector<VXPoint> smoothed = VXSmoothPoints(pair, 1, 0.5f);
    ASSERT_EQ(smoothed.size(), 2u);
    EXPECT_FLOAT_EQ(smoothed[0].x, 0.5f);
    EXPECT_FLOAT_EQ(smoothed[1].y, 3.0f);
    // Both points are ends, so none is written back.
    EXPECT_EQ(pair[0].x, 0.0f);
    EXPECT_EQ(pair[1].y, 4.0f);

    std::vector<VXPoint> empty;
    EXPECT_TRUE(VXSmoothPoints(empty, 1, 0.5f).empty());
}

}  // namespace
