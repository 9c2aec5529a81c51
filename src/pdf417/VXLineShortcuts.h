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

// The terms of VXPointDistanceFromLine(p, a, b) for one line, worked out once: a loop
// that measures many points against the same line then pays a few products a point.
// The distance is the measure's own, bit for bit: its terms in its order for a line
// longer than a pixel; a shorter line, or one whose length is not a number, is left to
// the measure (which takes a very short line as its point a).
struct VXLineDistanceTerms {
    VXPoint a;
    VXPoint b;
    float dy = 0.0f;
    float dx = 0.0f;
    float axby = 0.0f;
    float aybx = 0.0f;
    float inverseLength = 0.0f;
    bool termsHold = false;

    static VXLineDistanceTerms Of(VXPoint a, VXPoint b) {
        VXLineDistanceTerms t;
        t.a = a;
        t.b = b;
        t.dy = a.y - b.y;
        t.dx = b.x - a.x;
        const float s = t.dx * t.dx + t.dy * t.dy;
        t.termsHold = s > 1.0f;
        t.axby = a.x * b.y;
        t.aybx = a.y * b.x;
        t.inverseLength = VXFastInverseSqrt(s);
        return t;
    }

    float From(VXPoint p) const {
        if (!termsHold) return VXPointDistanceFromLine(p, a, b);
        return std::fabs(p.x * dy + p.y * dx + axby - aybx) * inverseLength;
    }
};
