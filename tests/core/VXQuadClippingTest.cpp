// Central block inside a quadrilateral and clipping of scan segments to one.
#include <gtest/gtest.h>

#include <limits>

#include "core/VXRectangles.h"
#include "support/Points.h"

namespace {

void ExpectCorners(const VXQuad& q, const float (&e)[4][2], const char* name) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.corners[i].x, e[i][0]) << name << " corner " << i;
        EXPECT_FLOAT_EQ(q.corners[i].y, e[i][1]) << name << " corner " << i;
    }
    EXPECT_EQ(q.valid, 0) << name;
}

TEST(LargestBlockInQuad, CentralBlockRoundedToTheStep) {
    // Grows in steps of 8 up to [4, 196]; 30 % of 192 is 57, rounded up to 64.
    ExpectCorners(VXLargestBlockInQuad(Square(0, 0, 200), 16, 30),
                  {{68, 68}, {132, 68}, {132, 132}, {68, 132}}, "square");
    // A wide rectangle: phase 2 keeps growing sideways after the height is used up.
    // Width [4, 396] -> 117.6 -> 128; height [4, 96] -> 27.6 -> 32.
    ExpectCorners(VXLargestBlockInQuad(Quad(Pt(0, 0), Pt(400, 0), Pt(400, 100), Pt(0, 100)), 16, 30),
                  {{136, 34}, {264, 34}, {264, 66}, {136, 66}}, "wide");
    // A step of 1 or 2 is taken as 2 (growth 1 px).
    ExpectCorners(VXLargestBlockInQuad(Square(0, 0, 20), 1, 50), {{5, 5}, {15, 5}, {15, 15}, {5, 15}},
                  "small step");
}

TEST(LargestBlockInQuad, EndsOnDegenerateQuadrilaterals) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every point passes the inside test of a collapsed quadrilateral: growth stops one
    // step beyond its bounding box.
    ExpectCorners(VXLargestBlockInQuad(Square(50, 50, 0), 16, 30), {{42, 42}, {58, 42}, {58, 58}, {42, 58}},
                  "point");
    VXQuad line = Quad(Pt(0, 100), Pt(200, 100), Pt(200, 100), Pt(0, 100));
    VXQuad block = VXLargestBlockInQuad(line, 16, 30);
    EXPECT_LE(block.corners[1].x - block.corners[0].x, 80.0f);
    VXQuad far = Square(1e30f, 1e30f, 0);
    VXLargestBlockInQuad(far, 16, 30);
    for (float bad : {inf, nan}) {
        VXQuad q = VXLargestBlockInQuad(Quad(Pt(0, 0), Pt(bad, 0), Pt(200, 200), Pt(0, 200)), 16, 30);
        EXPECT_EQ(q.valid, 0);
    }
}

struct CropRow {
    const char* name;
    VXPoint p1, p2;
    int result;
    VXPoint e1, e2;
};

TEST(CropLineToRect, ClipsToTheSquare) {
    const VXQuad square = Square(0, 0, 200);
    const CropRow rows[] = {
        {"inside", Pt(10, 10), Pt(150, 120), 0, Pt(10, 10), Pt(150, 120)},
        {"first end outside", Pt(-50, 100), Pt(100, 100), 0, Pt(0, 100), Pt(100, 100)},
        {"second end outside", Pt(100, 50), Pt(100, 300), 0, Pt(100, 50), Pt(100, 200)},
        {"through", Pt(-50, 100), Pt(250, 100), 0, Pt(0, 100), Pt(200, 100)},
        {"through, reversed", Pt(250, 100), Pt(-50, 100), 0, Pt(200, 100), Pt(0, 100)},
        {"outside", Pt(300, 300), Pt(400, 400), -1, Pt(300, 300), Pt(400, 400)},
        {"outside, beside an edge", Pt(-10, -50), Pt(-10, 250), -1, Pt(-10, -50), Pt(-10, 250)},
        // Both ends outside, one side crossed within the slack of the segment's end:
        // both ends end on the crossing.
        {"grazing a side", Pt(-30, 100), Pt(-0.05f, 100), 0, Pt(0, 100), Pt(0, 100)},
    };
    for (CropRow r : rows) {
        EXPECT_EQ(VXCropLineToRect(r.p1, r.p2, square), r.result) << r.name;
        EXPECT_NEAR(r.p1.x, r.e1.x, 1e-3f) << r.name;
        EXPECT_NEAR(r.p1.y, r.e1.y, 1e-3f) << r.name;
        EXPECT_NEAR(r.p2.x, r.e2.x, 1e-3f) << r.name;
        EXPECT_NEAR(r.p2.y, r.e2.y, 1e-3f) << r.name;
    }
}

TEST(CropLineToRect, SegmentThroughACornerNeverTakesTheNoCrossingPoint) {
    // The segment runs exactly through corner (0, 0) and into the square.
    VXPoint p1 = Pt(-50, -50), p2 = Pt(100, 100);
    EXPECT_EQ(VXCropLineToRect(p1, p2, Square(0, 0, 200)), 0);
    EXPECT_NE(p1.x, -1.0f);
    EXPECT_NE(p1.y, -1.0f);
    EXPECT_NEAR(p1.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p1.y, 0.0f, 1e-3f);
    EXPECT_EQ(p2.x, 100.0f);
    EXPECT_EQ(p2.y, 100.0f);
}

}  // namespace
