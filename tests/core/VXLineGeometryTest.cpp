// Line and segment crossings, segment measures and the extension of scan segments.
#include <gtest/gtest.h>

#include <limits>

#include "core/VXGeometry.h"
#include "support/Points.h"

namespace {

// The coordinates x and y are read only when a crossing is expected; other rows leave them 0.
struct CrossingRow {
    const char* name;
    VXPoint a1, a2, b1, b2;
    bool crosses;
    float x, y;
};

void ExpectCrossing(const CrossingRow& r, VXPoint got) {
    if (r.crosses) {
        EXPECT_NEAR(got.x, r.x, 1e-4f) << r.name;
        EXPECT_NEAR(got.y, r.y, 1e-4f) << r.name;
    } else {
        // The functions report "no crossing" as exactly (-1, -1), so these are compared without
        // tolerance. A row with a real crossing should avoid that point, since the two could not
        // be told apart.
        EXPECT_EQ(got.x, -1.0f) << r.name;
        EXPECT_EQ(got.y, -1.0f) << r.name;
    }
}

TEST(LineIntersection, InfiniteLines) {
    // Ends do not limit the lines: y = 0 given up to x = 1 and x = 5 given from y = 1 still meet
    // at (5, 0). Identical lines count as parallel, and a line given by two equal points has no
    // direction, so neither has a crossing.
    const CrossingRow rows[] = {
        {"diagonals", Pt(0, 0), Pt(2, 2), Pt(0, 2), Pt(2, 0), true, 1, 1},
        {"beyond both ends", Pt(0, 0), Pt(1, 0), Pt(5, 1), Pt(5, 2), true, 5, 0},
        {"parallel", Pt(0, 0), Pt(4, 0), Pt(-3, 1), Pt(9, 1), false, 0, 0},
        {"same line", Pt(0, 0), Pt(0, 4), Pt(0, 7), Pt(0, 9), false, 0, 0},
        {"first is a point", Pt(1, 1), Pt(1, 1), Pt(0, 2), Pt(2, 0), false, 0, 0},
        {"second is a point", Pt(0, 0), Pt(2, 2), Pt(1, 0), Pt(1, 0), false, 0, 0},
    };
    for (const CrossingRow& r : rows) {
        ExpectCrossing(r, VXLineIntersection(r.a1, r.a2, r.b1, r.b2));
        // The overload taking eight coordinates has to agree with the one taking points.
        ExpectCrossing(r, VXLineIntersection(r.a1.x, r.a1.y, r.a2.x, r.a2.y, r.b1.x, r.b1.y, r.b2.x, r.b2.y));
    }
}

TEST(LineSegmentIntersection, TenthOfAPixelSlackAlongFirstSegment) {
    const VXPoint a1 = Pt(0, 0), a2 = Pt(10, 0);
    // The first segment may be overrun by 0.1 px at either end, and the crossing is returned where
    // it lies, not pulled back to the end: x = 10.05 stays 10.05. The second segment has no such
    // slack; its ends must fall on different sides of the first line. An end exactly on the line
    // counts with the positive side, so from (5, 0) the segment to (5, 5) does not cross, but the
    // one to (5, -5) does.
    const CrossingRow rows[] = {
        {"middle", a1, a2, Pt(5, -5), Pt(5, 5), true, 5, 0},
        {"at the end", a1, a2, Pt(10, -5), Pt(10, 5), true, 10, 0},
        {"within slack", a1, a2, Pt(10.05f, -5), Pt(10.05f, 5), true, 10.05f, 0},
        {"before the start within slack", a1, a2, Pt(-0.05f, -5), Pt(-0.05f, 5), true, -0.05f, 0},
        {"beyond slack", a1, a2, Pt(10.2f, -5), Pt(10.2f, 5), false, 0, 0},
        {"shared end", a1, a2, a2, Pt(10, 5), false, 0, 0},
        {"touching, other end positive", a1, a2, Pt(5, 0), Pt(5, 5), false, 0, 0},
        {"touching, other end negative", a1, a2, Pt(5, 0), Pt(5, -5), true, 5, 0},
        {"second does not reach the line", a1, a2, Pt(5, 1), Pt(5, 5), false, 0, 0},
        {"parallel", a1, a2, Pt(0, 1), Pt(10, 1), false, 0, 0},
        {"degenerate first", a1, a1, Pt(0, -5), Pt(0, 5), false, 0, 0},
        {"non-finite end", Pt(0, 0), Pt(0, 10), Pt(std::numeric_limits<float>::infinity(), 5), Pt(-5, 5), false,
         0, 0},
    };
    for (const CrossingRow& r : rows) {
        ExpectCrossing(r, VXLineSegmentIntersection(r.a1, r.a2, r.b1, r.b2));
        ExpectCrossing(r, VXLineSegmentIntersection(r.a1.x, r.a1.y, r.a2.x, r.a2.y, r.b1.x, r.b1.y, r.b2.x,
                                                    r.b2.y));
    }
}

// Two segments and the value expected of a measure between them.
struct PairRow {
    const char* name;
    VXPoint a1, a2, b1, b2;
    float expected;
};

TEST(LineSegmentsDistance, ZeroWhenCrossingOrSideBySide) {
    // Segments that overlap when viewed along their direction count as distance 0 however far
    // apart they are, even 500 px. Otherwise the nearest ends decide: (10, 0) to (13, 4) is 5.
    const PairRow rows[] = {
        {"side by side", Pt(0, 0), Pt(10, 0), Pt(5, 3), Pt(15, 3), 0},
        {"far apart side by side", Pt(0, 0), Pt(10, 0), Pt(-20, 500), Pt(5, 500), 0},
        {"crossing", Pt(0, 0), Pt(10, 10), Pt(0, 10), Pt(10, 0), 0},
        {"end to end", Pt(0, 0), Pt(10, 0), Pt(13, 4), Pt(20, 4), 5},
        {"collinear gap", Pt(0, 0), Pt(10, 0), Pt(17, 0), Pt(30, 0), 7},
    };
    for (const PairRow& r : rows) {
        EXPECT_NEAR(VXLineSegmentsDistance(r.a1, r.a2, r.b1, r.b2), r.expected, 1e-4f) << r.name;
        // Swapping the two segments must not change the result.
        EXPECT_NEAR(VXLineSegmentsDistance(r.b1, r.b2, r.a1, r.a2), r.expected, 1e-4f) << r.name;
    }
}

// Taking the larger distance keeps a line from counting as near just because one midpoint happens
// to fall on the other line: distances of 0 and 15 give 15.
TEST(LinesProximity, LargerOfTheMidpointDistances) {
    // b's midpoint (20, 3) is 3 from a's line; a's midpoint (5, 0) is 3 from b's line.
    EXPECT_NEAR(VXLinesProximity(Pt(0, 0), Pt(10, 0), Pt(15, 3), Pt(25, 3)), 3.0f, 0.01f);
    // b's midpoint lies on a's line, but a's midpoint is 15 px from b's line x = 20.
    EXPECT_NEAR(VXLinesProximity(Pt(0, 0), Pt(10, 0), Pt(20, -5), Pt(20, 5)), 15.0f, 0.05f);
}

TEST(LineSegmentsDifference, GapAcrossTheFirstSegmentsDirection) {
    // Only the offset perpendicular to the first segment counts, so a gap along it adds nothing.
    // In the diagonal row 3.5355339 is 5 / sqrt(2): the step (3.5355339, -3.5355339) is 5 px
    // straight across the direction (1, 1), and the added 20 in x and y only slides the segment
    // along it.
    const PairRow rows[] = {
        {"horizontal", Pt(0, 0), Pt(10, 0), Pt(20, 3), Pt(30, 3), 3},
        {"vertical", Pt(0, 0), Pt(0, 10), Pt(4, 20), Pt(4, 30), 4},
        // Parallel diagonals 5 px apart, b shifted along the direction as well.
        {"diagonal", Pt(0, 0), Pt(10, 10), Pt(3.5355339f + 20, -3.5355339f + 20),
         Pt(13.5355339f + 20, 6.4644661f + 20), 5},
        {"same line", Pt(0, 0), Pt(10, 5), Pt(20, 10), Pt(40, 20), 0},
    };
    for (const PairRow& r : rows) {
        EXPECT_NEAR(VXLineSegmentsDifference(r.a1, r.a2, r.b1, r.b2), r.expected, 0.01f) << r.name;
    }
}

TEST(ExpandLine, MovesEachEndByPercentOfLength) {
    // The percentage applies to each end separately, so 10 % of a 10 px line moves both ends by 1
    // px and the line becomes 12 px long. A negative value shortens it.
    struct Row {
        VXPoint p1, p2;
        float percent;
        VXPoint e1, e2;
    } rows[] = {
        {Pt(0, 0), Pt(10, 0), 10, Pt(-1, 0), Pt(11, 0)},
        {Pt(0, 0), Pt(0, -20), 25, Pt(0, 5), Pt(0, -25)},
        {Pt(0, 0), Pt(10, 0), -10, Pt(1, 0), Pt(9, 0)},
        {Pt(0, 0), Pt(0.5f, 0), 10, Pt(0, 0), Pt(0.5f, 0)},  // under 1 px: unchanged
    };
    // Rows are taken by value because the call moves the two points it is given.
    for (Row r : rows) {
        VXExpandLine(r.p1, r.p2, r.percent);
        EXPECT_FLOAT_EQ(r.p1.x, r.e1.x);
        EXPECT_FLOAT_EQ(r.p1.y, r.e1.y);
        EXPECT_FLOAT_EQ(r.p2.x, r.e2.x);
        EXPECT_FLOAT_EQ(r.p2.y, r.e2.y);
    }
}

}  // namespace
