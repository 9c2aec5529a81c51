// Perspective transforms built through the unit square: quadrilateral -> unit square
// -> quadrilateral.
#include "core/TransformationMatrix.h"

#include <cmath>
#include <initializer_list>

#include "core/VXPi.h"

namespace {

// Cofactors of the transposed matrix: the inverse up to the factor 1 / determinant.
TransformationMatrix Adjugate(const TransformationMatrix& m) {
    // Nothing is divided here, so a zero determinant brings no infinities at this stage;
    // inverseMatix does the division itself.
    TransformationMatrix r;
    r.a11 = m.a22 * m.a33 - m.a23 * m.a32;
    r.a12 = m.a13 * m.a32 - m.a12 * m.a33;
    r.a13 = m.a12 * m.a23 - m.a13 * m.a22;
    r.a21 = m.a23 * m.a31 - m.a21 * m.a33;
    r.a22 = m.a11 * m.a33 - m.a13 * m.a31;
    r.a23 = m.a13 * m.a21 - m.a11 * m.a23;
    r.a31 = m.a21 * m.a32 - m.a22 * m.a31;
    r.a32 = m.a12 * m.a31 - m.a11 * m.a32;
    r.a33 = m.a11 * m.a22 - m.a12 * m.a21;
    return r;
}

// A factor common to all nine coefficients cancels in the division by w, so a matrix and its
// multiples move a point alike.
void MapPoint(const TransformationMatrix& m, float& x, float& y) {
    // Copies, because x is overwritten before y is computed and both results need the old pair.
    double px = x, py = y;
    double w = m.a13 * px + m.a23 * py + m.a33;
    x = static_cast<float>((m.a11 * px + m.a21 * py + m.a31) / w);
    y = static_cast<float>((m.a12 * px + m.a22 * py + m.a32) / w);
}

}  // namespace

TransformationMatrix squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                           float x3, float y3) {
    // Single precision throughout; each coefficient is widened when stored.
    float dx3 = x0 - x1 + x2 - x3;
    float dy3 = y0 - y1 + y2 - y3;
    float dx1 = x1 - x2, dy1 = y1 - y2;
    float dx2 = x3 - x2, dy2 = y3 - y2;
    // Corners 1, 2 and 3 must not lie on one line, since den is then 0 and the divisions below
    // give infinities or NaN.
    float den = dx1 * dy2 - dx2 * dy1;
    // For a parallelogram dx3 and dy3 are 0, so a13 and a23 vanish and the transform is affine
    // without a case of its own. Corners (0, 0), (2, 0), (2, 2), (0, 2) give den = -4, a11 = a22 =
    // 2 and a12 = a21 = 0.
    float a13 = (dx3 * dy2 - dx2 * dy3) / den;
    float a23 = (dx1 * dy3 - dy1 * dx3) / den;
    TransformationMatrix m;
    // The a13 * x1 term makes up for the division: (1, 0) gives (x1 + a13 * x1) / (a13 + 1) = x1.
    // The a23 terms do the same for corner 3.
    m.a11 = x1 - x0 + a13 * x1;
    m.a12 = y1 - y0 + a13 * y1;
    m.a13 = a13;
    m.a21 = x3 - x0 + a23 * x3;
    m.a22 = y3 - y0 + a23 * y3;
    m.a23 = a23;
    m.a31 = x0;
    m.a32 = y0;
    m.a33 = 1.0;
    return m;
}

TransformationMatrix quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2, float y2,
                                           float x3, float y3) {
    // The missing division by the determinant only scales the matrix, and mapping a point divides
    // that scale out.
    return Adjugate(squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3));
}

TransformationMatrix matrixMulyiply(TransformationMatrix A, TransformationMatrix B) {
    const double a[3][3] = {{A.a11, A.a12, A.a13}, {A.a21, A.a22, A.a23}, {A.a31, A.a32, A.a33}};
    const double b[3][3] = {{B.a11, B.a12, B.a13}, {B.a21, B.a22, B.a23}, {B.a31, B.a32, B.a33}};
    double r[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Rows of b meet columns of a; as points are row vectors, the left factor b acts on
            // them first.
            r[row][col] = b[row][0] * a[0][col] + b[row][1] * a[1][col] + b[row][2] * a[2][col];
        }
    }
    TransformationMatrix m;
    m.a11 = r[0][0], m.a12 = r[0][1], m.a13 = r[0][2];
    m.a21 = r[1][0], m.a22 = r[1][1], m.a23 = r[1][2];
    m.a31 = r[2][0], m.a32 = r[2][1], m.a33 = r[2][2];
    return m;
}

TransformationMatrix quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                                  float x3, float y3, float x0p, float y0p, float x1p,
                                                  float y1p, float x2p, float y2p, float x3p, float y3p) {
    TransformationMatrix toSquare = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
    TransformationMatrix fromSquare = squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
    // The second argument acts first: a point goes to the unit square and from there to the
    // target. Swapping the arguments would give a different transform.
    return matrixMulyiply(fromSquare, toSquare);
}

void transformPoints(float* xy, int count, TransformationMatrix m) {
    // Whole pairs only: an odd count leaves its last float alone instead of reading
    // one past the end.
    for (int i = 0; i + 1 < count; i += 2) MapPoint(m, xy[i], xy[i + 1]);
}

void transformPointsVX(VXPoint* points, int n, TransformationMatrix m) {
    for (int i = 0; i < n; ++i) MapPoint(m, points[i].x, points[i].y);
}

TransformationMatrix inverseMatix(TransformationMatrix m) {
    // Expansion along the first row. m must be invertible, as a determinant of 0 makes the
    // division below yield infinities or NaN.
    double det = m.a11 * (m.a22 * m.a33 - m.a23 * m.a32) - m.a12 * (m.a21 * m.a33 - m.a23 * m.a31) +
                 m.a13 * (m.a21 * m.a32 - m.a22 * m.a31);
    TransformationMatrix r = Adjugate(m);
    // Dividing all nine coefficients gives the true inverse, so an affine matrix with a33 = 1
    // keeps a33 = 1.
    for (double* v : {&r.a11, &r.a12, &r.a13, &r.a21, &r.a22, &r.a23, &r.a31, &r.a32, &r.a33}) *v /= det;
    return r;
}

void rotateMatrixByAngle(TransformationMatrix* m, int angle) {
    const double s = std::sin(angle * kVXPi / 180);
    const double c = std::cos(angle * kVXPi / 180);
    // The old values are kept because the second row is computed after the first has been
    // overwritten.
    const double a11 = m->a11, a12 = m->a12, a21 = m->a21, a22 = m->a22;
    switch (angle) {
        case 90:
        case 270:
            // One rotation formula for both quarter turns: a separate 270 form that
            // mirrors instead of rotating would not undo a turn by 90.
            m->a11 = c * a11 + s * a21, m->a12 = c * a12 + s * a22;
            // At 90 the rows (1, 0), (0, 1) become (0, 1), (-1, 0) up to rounding, as c is only
            // nearly 0. The third row stays, so the source origin still lands where it did.
            m->a21 = c * a21 - s * a11, m->a22 = c * a22 - s * a12;
            break;
        case 180:
            // Plain negation keeps a half turn exact, free of the rounding in s and c.
            m->a11 = -a11, m->a12 = -a12;
            m->a21 = -a21, m->a22 = -a22;
            break;
        default:
            break;
    }
}
