// Least-squares straight lines through point lists. A fit returns its line by value
// with `valid` 1, or `valid` 0 on degenerate input. The regression runs along the
// wider axis, so steep and flat point rows fit equally well.
#pragma once

#include <vector>

#include "core/VXMagnitudeLine.h"
#include "core/VXTypes.h"

// y on x (c0 intercept, c1 slope) when x varies and spans more than y, or forceYonX
// is set, or y is constant; otherwise x on y. c2 = exp(slope). Ends at the extremes.
VXLine VXLineFromPointsArray(std::vector<VXPoint>* points, int forceYonX);

// The same with every sum weighted by the point's weight. Refuses points whose
// weighted x variance is 0 (an exactly vertical row).
VXLine VXLineFromPointsArrayWeight(std::vector<VXPoint>* points, int forceYonX);

// Weighted fit that erases, one at a time, the point farthest from the line while it
// lies more than maxDistance away; fails once fewer than minPoints remain. Erases
// from the caller's list.
VXLine VXLineFromPointsArrayWithCorrection(std::vector<VXPoint>* points, int forceYonX,
                                           int minPoints, float maxDistance);

// Line through traced edge pixels: end is the foot of the first pixel on the fitted
// line, start that of the last ((-1, -1) when the fit collapses to a point); weight
// is the sum of the pixel scores. The returned line's pixel list is empty.
VXMagnitudeLine VXLineFromPointsArray(std::vector<VXMagnitudeLinePixel>* pixels);
