// Cheap stand-ins for geometric measures in the loops over traced lines, which compare
// every line with every other or test every seed against every line found: each gives
// the very answer of the measure it stands for.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXTypes.h"

// a brought into [0, pi) as VXMinAnglesDifferencePi folds it; NaN when a is not
// finite, so that every difference with it is NaN as that function's is.
inline float VXFoldAnglePi(float a) { return VXFoldAngle(a, kVXPi); }

// VXMinAnglesDifferencePi(a, b) of two angles given folded: a line's angle is folded
// once, and each pair costs a subtraction.
inline float VXFoldedAnglesDifferencePi(float foldedA, float foldedB) {
    return VXFoldedAnglesDifference(foldedA, foldedB, kVXPi);
}

// True when p lies more than two pixels beyond the bounding box of segment ab on some
// side: then VXPointDistanceFromLineSegment(p, a, b), however rounded, is above one
// pixel (the rounding of coordinates under a million pixels stays far below the
// margin). False for larger coordinates and for those that are not numbers: they are
// left to the measure.
inline bool VXOutsideSegmentBox(VXPoint p, VXPoint a, VXPoint b) {
    constexpr float kMargin = 2.0f;
    constexpr float kSmall = 1.0e6f;
    if (!(std::fabs(p.x) < kSmall && std::fabs(p.y) < kSmall && std::fabs(a.x) < kSmall && std::fabs(a.y) < kSmall &&
          std::fabs(b.x) < kSmall && std::fabs(b.y) < kSmall))
        return false;
    return p.x < std::min(a.x, b.x) - kMargin || p.x > std::max(a.x, b.x) + kMargin ||
           p.y < std::min(a.y, b.y) - kMargin || p.y > std::max(a.y, b.y) + kMargin;
}
