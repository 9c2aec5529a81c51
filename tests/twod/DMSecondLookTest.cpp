// A second look samples a boundary's grid one point a module: it is made only where
// the boundary's modules lie a pixel or more apart along one side at least. A count
// made on noise (a large grid over a small patch) gets none, while the finest symbols a
// level can still hold keep theirs.
#include <gtest/gtest.h>

#include <cmath>

#include "twod/Boundary2DResult.h"
#include "twod/datamatrix/Datamatrix.h"

namespace {

// A boundary of columns x rows modules over a width x height rectangle turned by
// `degrees` about its first corner.
Boundary2DResult Boundary(int columns, int rows, float width, float height, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float ux = std::cos(a), uy = std::sin(a);
    Boundary2DResult b;
    b.found = 1;
    b.polarity = 0;
    b.columns = columns;
    b.rows = rows;
    const VXPoint o{20.0f, 30.0f};
    b.quad.corners[0] = o;
    b.quad.corners[1] = VXPoint{o.x + width * ux, o.y + width * uy};
    b.quad.corners[2] = VXPoint{o.x + width * ux - height * uy, o.y + width * uy + height * ux};
    b.quad.corners[3] = VXPoint{o.x - height * uy, o.y + height * ux};
    return b;
}

TEST(DMSecondLook, MadeOnlyWhereModulesReachAPixel) {
    const struct {
        const char* label;
        Boundary2DResult boundary;
        bool look;
    } cases[] = {
        {"104 x 104 counted over a 50 px patch, turned", Boundary(104, 104, 50.0f, 50.0f, 302.0f), false},
        {"32 x 32 over 31 px", Boundary(32, 32, 31.0f, 31.0f, 30.0f), false},
        {"16 x 48 under a pixel both ways", Boundary(48, 16, 40.0f, 15.0f, 0.0f), false},
        {"20 x 20 of 4 px modules", Boundary(20, 20, 80.0f, 80.0f, 302.0f), true},
        {"10 x 10 of 1 px modules", Boundary(10, 10, 10.0f, 10.0f, 0.0f), true},
        {"8 x 32 of 1 px modules, turned", Boundary(32, 8, 32.5f, 8.5f, 45.0f), true},
        {"a pixel along the rows alone", Boundary(48, 16, 40.0f, 20.0f, 0.0f), true},
        {"a pixel along the columns alone", Boundary(16, 48, 20.0f, 40.0f, 90.0f), true},
        {"no modules counted", Boundary(0, 0, 40.0f, 40.0f, 0.0f), false},
    };
    for (const auto& c : cases) EXPECT_EQ(Datamatrix::LookCanSample(c.boundary), c.look) << c.label;
}

}  // namespace
