// Perspective transforms between quadrilaterals.
#include "core/TransformationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Points.h"

namespace {

// Elements are compared row by row in the order of their names. A tolerance of 0 asks for equal
// values.
void ExpectMatrix(const TransformationMatrix& m, const double (&e)[9], double tol) {
    const double got[9] = {m.a11, m.a12, m.a13, m.a21, m.a22, m.a23, m.a31, m.a32, m.a33};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], e[i], tol) << "element " << i;
}

constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Four corners as x, y pairs in order round the shape; corner i of src belongs to corner i of dst.
struct QuadPair {
    const char* name;
    float src[8], dst[8];
};

// Tests below pick entries 0 and 1 by index, so new pairs belong at the end.
const QuadPair kPairs[] = {
    {"scale", {0, 0, 10, 0, 10, 10, 0, 10}, {0, 0, 20, 0, 20, 20, 0, 20}},
    {"perspective", {0, 0, 21, 0, 21, 21, 0, 21}, {105.5f, 40, 300, 62, 280, 250, 90, 230}},
    {"rotated", {10, 10, 110, 10, 110, 60, 10, 60}, {200, 100, 200, 200, 150, 200, 150, 100}},
    {"mirrored", {3.5f, 3.5f, 24.5f, 3.5f, 24.5f, 24.5f, 3.5f, 24.5f}, {40, 400, 40, 10, 410, 25, 380, 420}},
};

TransformationMatrix Between(const QuadPair& q) {
    const float* s = q.src;
    const float* d = q.dst;
    return quadrilateralToQuadrilateral(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], d[0], d[1], d[2], d[3],
                                        d[4], d[5], d[6], d[7]);
}

TEST(QuadToQuad, SquareOntoDoubleSquareIsNotNormalised) {
    // The matrix carries a common factor that the division by the third coordinate removes: 200 /
    // 100 is the scale of 2, so (10, 10) goes to (2000 / 100, 2000 / 100) = (20, 20). Comparing
    // elements directly with a normalised matrix would fail.
    ExpectMatrix(Between(kPairs[0]), {200, 0, 0, 0, 200, 0, 0, 0, 100}, 1e-9);
    ExpectMatrix(squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1), kIdentity, 0);
}

TEST(QuadToQuad, CornersMapOntoCornersAndBack) {
    for (const QuadPair& q : kPairs) {
        TransformationMatrix m = Between(q);
        float xy[8];
        std::copy(q.src, q.src + 8, xy);
        // The count is in floats, two to a point, so 8 means four corners.
        transformPoints(xy, 8, m);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(xy[i], q.dst[i], 1e-3f) << q.name << " " << i;
        // The inverse may be off by a factor as well, which cancels in the same division.
        transformPoints(xy, 8, inverseMatix(m));
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(xy[i], q.src[i], 1e-3f) << q.name << " " << i;
    }
}

TEST(QuadToQuad, MappingOfTheUnitSquare) {
    const QuadPair& q = kPairs[1];
    const float* s = q.src;
    TransformationMatrix toSquare = quadrilateralToSquare(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
    VXPoint pts[4] = {Pt(s[0], s[1]), Pt(s[2], s[3]), Pt(s[4], s[5]), Pt(s[6], s[7])};
    for (VXPoint& p : pts) {
        // Values set beforehand to show that the transform rewrites only the coordinates and
        // carries weight and valid through.
        p.weight = 0.75f;
        p.valid = 1;
    }
    // Here the count is in points, unlike the float count of transformPoints.
    transformPointsVX(pts, 4, toSquare);
    const float unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(pts[i].x, unit[i][0], 1e-5f);
        EXPECT_NEAR(pts[i].y, unit[i][1], 1e-5f);
        EXPECT_EQ(pts[i].weight, 0.75f);
        EXPECT_EQ(pts[i].valid, 1);
    }
}

TEST(MatrixAlgebra, ProductInverseAndSingular) {
    TransformationMatrix id = squareToQuadrilateral(0, 0, 1, 0, 1, 1, 0, 1);
    TransformationMatrix a = Between(kPairs[1]);
    const double ea[9] = {a.a11, a.a12, a.a13, a.a21, a.a22, a.a23, a.a31, a.a32, a.a33};
    // Multiplying by an exact identity must bring in no rounding, hence the tolerance of 0.
    ExpectMatrix(matrixMulyiply(a, id), ea, 0);
    ExpectMatrix(matrixMulyiply(id, a), ea, 0);
    // Applying a after its inverse (or before) gives a multiple of the identity: exactly identity here.
    ExpectMatrix(matrixMulyiply(a, inverseMatix(a)), kIdentity, 1e-9);
    ExpectMatrix(matrixMulyiply(inverseMatix(a), a), kIdentity, 1e-9);

    // B first, then A: a shift by (5, 0) followed by doubling sends (1, 1) to (12, 2).
    TransformationMatrix shift = squareToQuadrilateral(5, 0, 6, 0, 6, 1, 5, 1);
    // The shift takes (1, 1) to (6, 1) and the doubling takes that to (12, 2). In the other order
    // the result would be (7, 2), so the x value tells the two orders apart.
    TransformationMatrix twice = squareToQuadrilateral(0, 0, 2, 0, 2, 2, 0, 2);
    float p[2] = {1, 1};
    transformPoints(p, 2, matrixMulyiply(twice, shift));
    EXPECT_FLOAT_EQ(p[0], 12.0f);
    EXPECT_FLOAT_EQ(p[1], 2.0f);

    // The second row is twice the first, so with the unset elements at zero the determinant is 1 *
    // 4 - 2 * 2 = 0. The inverse reports no failure: a caller can only notice it by elements that
    // are not finite.
    TransformationMatrix singular;
    singular.a11 = 1, singular.a12 = 2, singular.a21 = 2, singular.a22 = 4, singular.a33 = 1;
    TransformationMatrix inv = inverseMatix(singular);
    EXPECT_FALSE(std::isfinite(inv.a11));
}

TEST(TransformPoints, OddCountLeavesTheLastFloat) {
    TransformationMatrix twice = squareToQuadrilateral(0, 0, 2, 0, 2, 2, 0, 2);
    float xy[4] = {1, 2, 3, 99};
    // Three floats make one whole point and a leftover. The 3 must not be doubled, and the 99 past
    // the count shows that nothing beyond it is written.
    transformPoints(xy, 3, twice);
    EXPECT_FLOAT_EQ(xy[0], 2);
    EXPECT_FLOAT_EQ(xy[1], 4);
    EXPECT_FLOAT_EQ(xy[2], 3);
    EXPECT_FLOAT_EQ(xy[3], 99);
}

TEST(RotateMatrix, QuarterTurnsOnly) {
    // Only the upper left 2 x 2 block is turned; the other five elements are expected as in base.
    // At 90 the second row moves up and the first goes down negated, 270 does the opposite, and 45
    // changes nothing.
    TransformationMatrix base = Between(kPairs[1]);
    struct Row {
        int angle;
        double a11, a12, a21, a22;
    } rows[] = {
        {45, base.a11, base.a12, base.a21, base.a22},
        {0, base.a11, base.a12, base.a21, base.a22},
        {180, -base.a11, -base.a12, -base.a21, -base.a22},
        {90, base.a21, base.a22, -base.a11, -base.a12},
        {270, -base.a21, -base.a22, base.a11, base.a12},
    };
    for (const Row& r : rows) {
        TransformationMatrix m = base;
        rotateMatrixByAngle(&m, r.angle);
        // The matrix has no fixed scale, so the tolerance is taken relative to its own elements.
        const double tol = 1e-9 * std::fabs(base.a11 + base.a21 + base.a12 + base.a22);
        ExpectMatrix(m, {r.a11, r.a12, base.a13, r.a21, r.a22, base.a23, base.a31, base.a32, base.a33}, tol);
    }
    // A quarter turn each way restores the matrix.
    TransformationMatrix there = base;
    rotateMatrixByAngle(&there, 90);
    // After the first turn the rows are (a21, a22) and (-a11, -a12); this one negates the second
    // into first place and moves the first back down.
    rotateMatrixByAngle(&there, 270);
    const double tol = 1e-9 * std::fabs(base.a11 + base.a21 + base.a12 + base.a22);
    ExpectMatrix(there, {base.a11, base.a12, base.a13, base.a21, base.a22, base.a23, base.a31, base.a32, base.a33},
                 tol);
}

}  // namespace
