// Boxes of points and regions, integer rectangles and inside tests.
#include "core/VXRectangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/Points.h"

namespace {

// Only the corners are filled in; the integer limits are left for the update function to compute
// from them.
VXRegion RegionWithCorners(VXPoint c0, VXPoint c1, VXPoint c2, VXPoint c3) {
    VXQuad q = Quad(c0, c1, c2, c3);
    VXRegion r;
    std::copy(q.corners, q.corners + 4, r.corners);
    return r;
}

TEST(PointInsideImage, StrictBoundsInsideMargin) {
    VXImage image;
    image.width = 100;
    image.height = 50;
    // A point is inside when margin < x < width - margin, and likewise for y. With margin 5 and
    // width 100, x = 5 and x = 95 are both out while 5.5 and 94.5 are in.
    struct Row {
        VXPoint p;
        int margin;
        bool inside;
    } rows[] = {
        {Pt(0, 10), 0, false},      {Pt(100, 10), 0, false}, {Pt(0.5f, 10), 0, true},
        {Pt(99.5f, 10), 0, true},   {Pt(10, 0), 0, false},   {Pt(10, 49.5f), 0, true},
        {Pt(5, 10), 5, false},      {Pt(5.5f, 10), 5, true}, {Pt(94.5f, 44.5f), 5, true},
        {Pt(95, 10), 5, false},
    };
    for (const Row& r : rows) EXPECT_EQ(VXIsPointInsideImage(r.p, &image, r.margin), r.inside) << r.p.x << "," << r.p.y;
}

TEST(PointInsideRegion, ScaledAboutIntegerCentreBoundsIncluded) {
    VXRegion region;
    // The centre is (20, 20) and the half size 10. Scale 2 doubles the half size to 20, so the
    // accepted range becomes 0 to 40 with both bounds included.
    region.minX = 10, region.maxX = 30, region.minY = 10, region.maxY = 30;
    struct Row {
        VXPoint p;
        float scale;
        bool inside;
    } rows[] = {
        {Pt(10, 10), 1, true},  {Pt(30, 30), 1, true},  {Pt(9.5f, 20), 1, false},
        {Pt(0, 20), 2, true},   {Pt(40, 20), 2, true},  {Pt(-0.5f, 20), 2, false},
        {Pt(20, 40.5f), 2, false},
    };
    for (const Row& r : rows) EXPECT_EQ(VXIsPointInsideRegion(r.p, nullptr, &region, r.scale), r.inside) << r.p.x;
}

TEST(RegionBoxes, RectangleAndIntegerLimits) {
    // The corners are in no particular order, so each limit has to come from comparing all four
    // and not from a corner's index: the fourth gives the smallest x, the second the largest x and
    // smallest y.
    VXRegion region = RegionWithCorners(Pt(12.7f, 3.2f), Pt(40.9f, -5.5f), Pt(35.1f, 22.8f), Pt(-1.5f, 18));
    VXQuad box = VXGetRegionRectangle(region);
    const float expected[4][2] = {{-1.5f, -5.5f}, {40.9f, -5.5f}, {40.9f, 22.8f}, {-1.5f, 22.8f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(box.corners[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(box.corners[i].y, expected[i][1]);
    }
    EXPECT_EQ(box.valid, 0);

    // The pointer passed in is returned, so calls can be chained.
    EXPECT_EQ(VXUpdateRegionLimits(&region), &region);
    EXPECT_EQ(region.minX, -1);  // truncated toward zero
    EXPECT_EQ(region.minY, -5);
    EXPECT_EQ(region.maxX, 40);
    EXPECT_EQ(region.maxY, 22);
}

TEST(RegionBoxes, NonFiniteCornersNeverReachTheIntegers) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN coordinates are skipped and infinities end at plus or minus 536870912, which is 2^29.
    // Converting either to int directly would be undefined behaviour.
    VXRegion region = RegionWithCorners(Pt(nan, 5), Pt(20, nan), Pt(inf, 30), Pt(10, -inf));
    VXUpdateRegionLimits(&region);
    EXPECT_EQ(region.minX, 10);
    EXPECT_EQ(region.minY, -536870912);
    EXPECT_EQ(region.maxX, 536870912);
    EXPECT_EQ(region.maxY, 30);
}

TEST(PointsToRectangle, MaximumCornerInWidthAndHeight) {
    VXPoint pts[2] = {Pt(1.7f, 2.2f), Pt(10.9f, 8.5f)};
    // Coordinates are truncated first and scaled afterwards: 1.7 at scale 0.5 gives 0.5, not 0.85.
    // Width and height hold the scaled maximum corner, so x from 1 to 10 gives 10, not 9. With no
    // points the starting limits of 100000 and -100000 come through unchanged.
    struct Row {
        int count;
        float scale, x, y, w, h;
    } rows[] = {
        {2, 1.0f, 1, 2, 10, 8},
        {2, 0.5f, 0.5f, 1, 5, 4},
        {1, 2.0f, 2, 4, 2, 4},
        {0, 1.0f, 100000, 100000, -100000, -100000},
    };
    for (const Row& r : rows) {
        VXRect rect = VXPointsToRectangle(pts, r.count, r.scale);
        EXPECT_FLOAT_EQ(rect.origin.x, r.x) << r.count << " " << r.scale;
        EXPECT_FLOAT_EQ(rect.origin.y, r.y);
        EXPECT_FLOAT_EQ(rect.width, r.w);
        EXPECT_FLOAT_EQ(rect.height, r.h);
    }
}

TEST(RectInt, GrowsAndKeepsBothSizeCopies) {
    VXRectInt rect;
    // A box for growing starts as a single point, with its minimum and maximum equal.
    rect.minX = rect.maxX = 5;
    rect.minY = rect.maxY = 7;
    VXPointInt p{2, 9};
    EXPECT_EQ(&VXExpandRectInt(rect, p), &rect);
    EXPECT_EQ(rect.minX, 2);
    EXPECT_EQ(rect.maxX, 5);
    EXPECT_EQ(rect.minY, 7);
    EXPECT_EQ(rect.maxY, 9);
    EXPECT_EQ(rect.x, 2);
    EXPECT_EQ(rect.y, 7);
    // Sizes count both end pixels: 5 - 2 + 1 = 4 and 9 - 7 + 1 = 3. The float rectangle below
    // takes over these inclusive sizes.
    EXPECT_EQ(rect.width, 4);
    EXPECT_EQ(rect.spanX, 4);
    EXPECT_EQ(rect.height, 3);
    EXPECT_EQ(rect.spanY, 3);

    VXRect f = VXRectWithRectInt(rect);
    EXPECT_FLOAT_EQ(f.origin.x, 2);
    EXPECT_FLOAT_EQ(f.origin.y, 7);
    EXPECT_FLOAT_EQ(f.width, 4);
    EXPECT_FLOAT_EQ(f.height, 3);
}

TEST(ExpandQuad, AlwaysNoQuadrilateral) {
    // Even a well-formed square comes back marked as not valid, so callers cannot count on getting
    // an enlarged quadrilateral.
    VXQuad q = VXExpandQuad(Square(10, 10, 50), nullptr, 5, 1.1f);
    EXPECT_EQ(q.valid, 0);
}

}  // namespace
