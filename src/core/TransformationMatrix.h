// Plane perspective transform between quadrilaterals. A point (x, y) maps to the row
// vector (x, y, 1) times the matrix, divided by its third component. Matrices are
// not normalised (a33 need not be 1): code that maps points always divides by w.
#pragma once

#include "core/VXTypes.h"

// Nine doubles, row by row.
struct TransformationMatrix {
    double a11 = 0.0, a12 = 0.0, a13 = 0.0;
    double a21 = 0.0, a22 = 0.0, a23 = 0.0;
    double a31 = 0.0, a32 = 0.0, a33 = 0.0;
};

// Maps corner i of the first quadrilateral onto corner i of the second.
TransformationMatrix quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                                  float x3, float y3, float x0p, float y0p, float x1p,
                                                  float y1p, float x2p, float y2p, float x3p, float y3p);
// Maps (0, 0), (1, 0), (1, 1), (0, 1) onto corners 0 to 3.
TransformationMatrix squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                           float x3, float y3);
// The reverse mapping, as an adjugate (not divided by the determinant).
TransformationMatrix quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2, float y2,
                                           float x3, float y3);
// B x A: the transform that applies B first and then A.
TransformationMatrix matrixMulyiply(TransformationMatrix A, TransformationMatrix B);
// In place on interleaved x, y pairs; count is the number of floats.
void transformPoints(float* xy, int count, TransformationMatrix m);
// In place on x and y of n points; weight and valid are kept.
void transformPointsVX(VXPoint* points, int n, TransformationMatrix m);
TransformationMatrix inverseMatix(TransformationMatrix m);
// Quarter turns of the linear part for 90, 180 and 270; other angles change nothing.
void rotateMatrixByAngle(TransformationMatrix* m, int angle);
