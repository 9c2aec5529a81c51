// Least-squares curves through point lists, used to model how the spacing of a row
// of points grows along it (perspective): an exponential y = c0 + c1 exp(c2 x), a
// parabola y = c0 x^2 + c1 x + c2, and a five-value polynomial computation.
#pragma once

#include <vector>

#include "core/VXTypes.h"

// Points in increasing x. c2 comes from the integral-equation method, then c0 and c1
// from a straight fit of y against exp(c2 x); `valid` is that fit's. An empty list
// gives `valid` 0.
VXLine VXExponentialLineFromPointsArray(std::vector<VXPoint>* points);

// The same, for a caller that refuses a curve whose rate c2 is below minRate: such a
// fit stops once c2 is known, with c0, c1 and `valid` left 0 (NaN rates go on).
VXLine VXExponentialLineFromPointsArray(std::vector<VXPoint>* points, double minRate);

// The same with each point counted trunc(weight + 0.6) times (weights below 0.4 drop
// the point).
VXLine VXExponentialLineFromPointsArrayWeight(std::vector<VXPoint>* points);

// Normal equations in double. Coefficients 0 (and `valid` 0) when x takes fewer than
// three distinct values.
VXLine VXQuadraticLineFromPointsArray(std::vector<VXPoint>* points);
VXLine VXQuadraticLineFromPointsArrayWeight(std::vector<VXPoint>* points);

// Five values q0..q4 from the power sums of the points. Empty when the system is
// singular (|determinant| < 1e-6).
std::vector<double> VXFitFourthDegreePolynomial(const std::vector<VXPoint>& points);
