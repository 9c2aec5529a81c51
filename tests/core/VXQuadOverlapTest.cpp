// Overlap and size of quadrilaterals.
#include "core/VXQuadOverlap.h"

#include <gtest/gtest.h>

#include "support/Points.h"

namespace {

TEST(QuadsOverlap, CornersInsideOrSidesCrossing) {
    struct Row {
        const char* name;
        VXQuad a, b;
        bool overlap;
    } rows[] = {
        {"identical", Square(0, 0, 50), Square(0, 0, 50), true},
        {"one inside the other", Square(0, 0, 100), Square(40, 40, 10), true},
        {"corner inside", Square(0, 0, 50), Square(40, 40, 50), true},
        {"cross shape", Quad(Pt(0, 40), Pt(100, 40), Pt(100, 60), Pt(0, 60)),
         Quad(Pt(40, 0), Pt(60, 0), Pt(60, 100), Pt(40, 100)), true},
        {"apart", Square(0, 0, 50), Square(60, 0, 50), false},
        {"a hair apart", Square(0, 0, 50), Square(50.01f, 10, 30), true},  // within the 2 px^2 slack
        {"a pixel apart", Square(0, 0, 50), Square(51, 10, 30), false},
        {"collapsed inside", Square(0, 0, 50), Square(20, 20, 0), true},
        // Its triangles have area 0, so every point passes their area test.
        {"collapsed far away", Square(0, 0, 50), Square(800, 800, 0), true},
    };
    for (Row& r : rows) {
        EXPECT_EQ(VXQuadsOverlap(r.a.corners, r.b.corners), r.overlap) << r.name;
        EXPECT_EQ(VXQuadsOverlap(r.b.corners, r.a.corners), r.overlap) << r.name;
        EXPECT_EQ(VXQuadsOverlap(r.a, r.b), r.overlap) << r.name;
    }
}

TEST(QuadsOverlap, CornerSlackOfTwoSquarePixels) {
    // b's corner (50, -0.01) is 0.01 below a's top edge: area excess 1 (inside);
    // at -0.1 the excess is 10 (outside), and no sides cross.
    VXQuad a = Quad(Pt(0, 0), Pt(100, 0), Pt(100, 100), Pt(0, 100));
    VXQuad near = Quad(Pt(50, -0.01f), Pt(60, -20), Pt(70, -30), Pt(40, -25));
    VXQuad off = Quad(Pt(50, -0.1f), Pt(60, -20), Pt(70, -30), Pt(40, -25));
    EXPECT_TRUE(VXQuadsOverlap(a.corners, near.corners));
    EXPECT_FALSE(VXQuadsOverlap(a.corners, off.corners));
}

TEST(QuadsArea, FourTimesTheMeanRectangle) {
    VXQuad r = Quad(Pt(0, 0), Pt(10, 0), Pt(10, 20), Pt(0, 20));
    EXPECT_FLOAT_EQ(VXQuadsArea(r.corners), 800.0f);
    VXQuad p = Square(5, 5, 0);
    EXPECT_EQ(VXQuadsArea(p.corners), 0.0f);
}

}  // namespace
