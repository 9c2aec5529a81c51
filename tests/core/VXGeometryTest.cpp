// Points, triangles, quadrilaterals and point-in-polygon tests.
#include "core/VXGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/VXPi.h"
#include "support/Points.h"

namespace {


// Probes run from 1e-6 to 1e8, so the result spans seven orders of magnitude, from 1000 down to
// 0.0001.
TEST(FastInverseSqrt, WithinTwoTenthsOfAPercent) {
    for (float s : {1e-6f, 0.1f, 1.0f, 2.0f, 3.0f, 100.0f, 12345.6f, 1e8f}) {
        float exact = 1.0f / std::sqrt(s);
        // Dividing by the exact value makes 0.002 a relative bound. At s = 1e8 the exact result is
        // 0.0001, and an absolute bound of 0.002 would accept even 0.
        EXPECT_NEAR(VXFastInverseSqrt(s) / exact, 1.0f, 0.002f) << s;
    }
}

TEST(Distances, PointsAndMidpoint) {
    EXPECT_FLOAT_EQ(VXDistanceBetweenTwoPoints(Pt(1, 1), Pt(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(VXDistanceBetweenTwoPoints(1, 1, 4, 5), 5.0f);
    EXPECT_EQ(VXDistanceBetweenTwoPoints(Pt(2, 3), Pt(2, 3)), 0.0f);
    VXPoint m = VXMiddlePoint(Pt(1, 2), Pt(4, -6));
    EXPECT_FLOAT_EQ(m.x, 2.5f);
    EXPECT_FLOAT_EQ(m.y, -2.0f);
    // The approximation drops the signs and weighs the larger offset by 0.941246 and the smaller
    // by 0.41: 3.765 + 1.23 = 4.995, where the exact distance is 5.
    EXPECT_FLOAT_EQ(VXFastApproxDistanceInt(0, 0, -3, 4), 0.941246f * 4 + 0.41f * 3);
}

TEST(PositiveDeviation, LargerOverSmallerOrUndefined) {
    struct Row {
        // A zero or negative operand gives 100000 in place of a ratio. Positive pairs give larger
        // over smaller whatever their order, so 1 means equal.
        float a, b, expected;
    } rows[] = {{3, 0, 100000}, {0, 3, 100000}, {-2, -5, 100000}, {2, 4, 2}, {4, 2, 2}, {4, 4, 1}};
    for (const Row& r : rows) EXPECT_FLOAT_EQ(VXPositiveDeviation(r.a, r.b), r.expected) << r.a << " " << r.b;
}

TEST(Orientation, PointSideAndClockwise) {
    // The first point is judged against the line through the other two. (5, 0) lies past the end
    // at (1, 0) and still counts as on the line; for this direction, positive y gives 2 and
    // negative y gives 1.
    EXPECT_EQ(VXPointSide(Pt(5, 0), Pt(0, 0), Pt(1, 0)), 0);
    EXPECT_EQ(VXPointSide(Pt(0, 1), Pt(0, 0), Pt(1, 0)), 2);
    EXPECT_EQ(VXPointSide(Pt(0, -1), Pt(0, 0), Pt(1, 0)), 1);

    // Clockwise is meant with y pointing down, as in an image: right along the top, then down. The
    // second array holds the same corners in reverse order.
    VXPoint cw[4] = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)};
    VXPoint ccw[4] = {Pt(0, 10), Pt(10, 10), Pt(10, 0), Pt(0, 0)};
    EXPECT_TRUE(VXIsClockwise(cw));
    EXPECT_FALSE(VXIsClockwise(ccw));

    // The sign value is the cross product of two edges, twice the triangle's area, hence 100 here
    // against 50 from the area function.
    EXPECT_FLOAT_EQ(VXSign(Pt(0, 0), Pt(10, 0), Pt(0, 10)), 100.0f);
    EXPECT_FLOAT_EQ(VXArea(Pt(0, 0), Pt(10, 0), Pt(0, 10)), 50.0f);
    EXPECT_FLOAT_EQ(VXCrossProduct(Pt(0, 0), Pt(10, 0), Pt(10, 10)), 100.0f);
}

TEST(QuadMeasures, AreaConcavityAndCentre) {
    EXPECT_FLOAT_EQ(VXAreaQuad(Pt(0, 0), Pt(10, 0), Pt(10, 20), Pt(0, 20)), 200.0f);
    // Winding must not matter, so the convex square is tried both ways round. In the third case
    // (3, 3) lies inside the diagonal from (10, 0) to (0, 10), since 3 + 3 < 10, which makes that
    // corner reflex.
    EXPECT_FALSE(VXIsPolygonConcave(Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)));
    EXPECT_FALSE(VXIsPolygonConcave(Pt(0, 10), Pt(10, 10), Pt(10, 0), Pt(0, 0)));
    EXPECT_TRUE(VXIsPolygonConcave(Pt(0, 0), Pt(10, 0), Pt(3, 3), Pt(0, 10)));

    VXPoint square[4] = {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)};
    VXPoint c = VXGetLocationCenter(square);
    EXPECT_FLOAT_EQ(c.x, 5.0f);
    EXPECT_FLOAT_EQ(c.y, 5.0f);
    VXPoint flat[4] = {Pt(0, 0), Pt(0, 0), Pt(10, 10), Pt(0, 10)};  // diagonal c1-c3 still fine
    VXPoint collapsed[4] = {Pt(3, 3), Pt(0, 0), Pt(3, 3), Pt(0, 10)};  // diagonal c0-c2 is a point
    // The centre is where the diagonals cross, and (-1, -1) reports that there is none. Two equal
    // neighbouring corners leave both diagonals usable, here meeting at (0, 0); two equal opposite
    // corners do not.
    EXPECT_NE(VXGetLocationCenter(flat).x, -1.0f);
    EXPECT_EQ(VXGetLocationCenter(collapsed).x, -1.0f);
    EXPECT_EQ(VXGetLocationCenter(collapsed).y, -1.0f);
}

TEST(CalculateAngle, RangeZeroToPi) {
    // The angle is measured at b, between the arms to a and c.
    struct Row {
        VXPoint a, b, c;
        float expected;
    } rows[] = {
        {Pt(10, 0), Pt(0, 0), Pt(0, 10), kVXPiF / 2},
        {Pt(-10, 0), Pt(0, 0), Pt(10, 0), kVXPiF},
        {Pt(3, 0), Pt(0, 0), Pt(3, 3), kVXPiF / 4},
        // Collinear, same direction: rounding must not push acos out of its domain.
        {Pt(0.1f, 0.3f), Pt(0, 0), Pt(0.7f, 2.1f), 0.0f},
        {Pt(-0.1f, -0.3f), Pt(0, 0), Pt(0.7f, 2.1f), kVXPiF},
    };
    for (const Row& r : rows) EXPECT_NEAR(VXCalculateAngle(r.a, r.b, r.c), r.expected, 1e-3f);
    // With a equal to b one arm has no length, so the angle is undefined and comes back as NaN;
    // callers have to expect that.
    EXPECT_TRUE(std::isnan(VXCalculateAngle(Pt(1, 1), Pt(1, 1), Pt(5, 5))));
}

TEST(PointInPolygon, AreaTestToleratesTwoSquarePixels) {
    // Triangle (0,0), (100,0), (100,100): 0.1 px outside adds 10 px^2, 0.01 px adds 1.
    EXPECT_FALSE(VXPointInTriangle(Pt(50, -0.1f), Pt(0, 0), Pt(100, 0), Pt(100, 100)));
    // A point outside a side adds twice the area of the sliver it forms with that side: 2 * (100 *
    // 0.01 / 2) = 1, which is within the tolerance of 2.
    EXPECT_TRUE(VXPointInTriangle(Pt(50, -0.01f), Pt(0, 0), Pt(100, 0), Pt(100, 100)));

    struct Row {
        VXPoint p;
        bool inside;
    } rows[] = {
        {Pt(50, 50), true},     {Pt(30, 30), true},  // on the diagonal c0-c2
        {Pt(50, -0.01f), true}, {Pt(100.01f, 40), true}, {Pt(50, -1), false},
        {Pt(101, 50), false},   {Pt(-1, -1), false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(VXPointInQuad(r.p, Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100)), r.inside)
            << r.p.x << "," << r.p.y;
    }
    // A collapsed quadrilateral has zero-area triangles and swallows points on its line.
    EXPECT_TRUE(VXPointInQuad(Pt(500, 0), Pt(0, 0), Pt(10, 0), Pt(10, 0), Pt(0, 0)));
}

TEST(PointInPolygon, BetweenLinesFallsBackToMargin) {
    // The second line runs backwards so that the four ends go round the strip in order. The point
    // (50, 13) is 3 px beyond the line y = 10, so a margin of 4 accepts it and a margin of 2 does
    // not.
    VXPoint a1 = Pt(0, 0), a2 = Pt(100, 0), b1 = Pt(100, 10), b2 = Pt(0, 10);
    EXPECT_TRUE(VXPointBetweenLines(Pt(50, 5), a1, a2, b1, b2, 0));
    EXPECT_FALSE(VXPointBetweenLines(Pt(50, 13), a1, a2, b1, b2, 0));
    EXPECT_TRUE(VXPointBetweenLines(Pt(50, 13), a1, a2, b1, b2, 4));
    EXPECT_FALSE(VXPointBetweenLines(Pt(50, 13), a1, a2, b1, b2, 2));
}

TEST(PointToLine, DistanceFromLineUsesApproximation) {
    EXPECT_NEAR(VXPointDistanceFromLine(Pt(0, 5), Pt(-10, 0), Pt(10, 0)), 5.0f, 0.01f);
    // The line is infinite: the foot of the perpendicular lies 5.8 along a segment of length 5,
    // yet the result is the perpendicular distance, |3 * 2 - 4 * 7| / 5 = 4.4.
    EXPECT_NEAR(VXPointDistanceFromLine(Pt(7, 2), Pt(0, 0), Pt(3, 4)), 4.4f, 0.01f);
    // Ends 0.2 px apart: measured from a.
    EXPECT_NEAR(VXPointDistanceFromLine(Pt(3, 4), Pt(0, 0), Pt(0.2f, 0)), 5.0f, 0.01f);
    EXPECT_EQ(VXPointDistanceFromLine(Pt(0, 0), Pt(0, 0), Pt(0.2f, 0)), 0.0f);
}

TEST(PointToLine, DistanceFromSegment) {
    // Unlike the line distance, points beyond an end are measured to that end: (-3, 4) is 5 from
    // (0, 0). A segment of zero length acts as a point.
    struct Row {
        VXPoint p, a, b;
        float expected;
    } rows[] = {
        {Pt(15, 0), Pt(0, 0), Pt(10, 0), 5},   {Pt(-3, 4), Pt(0, 0), Pt(10, 0), 5},
        {Pt(5, 3), Pt(0, 0), Pt(10, 0), 3},    {Pt(3, 4), Pt(0, 0), Pt(0, 0), 5},
        {Pt(5, -2), Pt(10, 0), Pt(0, 0), 2},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(VXPointDistanceFromLineSegment(r.p, r.a, r.b), r.expected);
    EXPECT_TRUE(VXPointBetweenPoints(Pt(5, 0.9f), Pt(0, 0), Pt(10, 0)));
    // The limit of 1 px off the segment is itself excluded.
    EXPECT_FALSE(VXPointBetweenPoints(Pt(5, 1.0f), Pt(0, 0), Pt(10, 0)));
}

TEST(Printable, LineBreaksAndAscii) {
    for (char c : {'\n', '\r', ' ', 'A', '~'}) EXPECT_TRUE(VXCharacterPrintable(c)) << int(c);
    // 0xE9 is negative where char is signed, and must be refused whichever signedness the platform
    // uses.
    for (char c : {'\t', '\0', '\x7f', '\x1f', static_cast<char>(0xE9)}) {
        EXPECT_FALSE(VXCharacterPrintable(c)) << int(c);
    }
}

}  // namespace
