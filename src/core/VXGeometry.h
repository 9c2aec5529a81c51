// Point, line and angle geometry used by every decoder. Pure functions: they read
// only x and y of their points, and points they return carry only x and y.
// Degenerate input gives fixed values that callers test for: (-1, -1) for "no
// intersection", 100000 for an undefined ratio.
#pragma once

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/DecodingSpeed.h"
#include "core/VXTypes.h"

// Returned by the intersection functions when there is no crossing.
constexpr float kVXNoIntersection = -1.0f;
// Returned by VXPositiveDeviation when the smaller value is not positive.
constexpr float kVXUndefinedRatio = 100000.0f;

// A point with only x and y set, as the helpers here return them.
inline VXPoint VXMakePoint(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

// Approximate 1/sqrt(s) for s > 0: one Newton step from the classic bit estimate.
// Relative error below 0.2 %.
float VXFastInverseSqrt(float s);

// Distances, midpoint, ratio. The distances are inline: the scan lines and pattern
// tests measure one at almost every step.
inline float VXDistanceBetweenTwoPoints(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float s = dx * dx + dy * dy;
    return s > 0.0f ? std::sqrt(s) : s;
}
inline float VXDistanceBetweenTwoPoints(VXPoint a, VXPoint b) { return VXDistanceBetweenTwoPoints(a.x, a.y, b.x, b.y); }
VXPoint VXMiddlePoint(VXPoint a, VXPoint b);
// Inline, as the distances: the pattern tests take one at almost every run.
inline float VXPositiveDeviation(float a, float b) {
    if (a > b) return b <= 0.0f ? kVXUndefinedRatio : a / b;
    return a <= 0.0f ? kVXUndefinedRatio : b / a;
}
float VXFastApproxDistanceInt(int x1, int y1, int x2, int y2);

// Orientation, area and angle of triangles and quadrilaterals.
float VXSign(VXPoint p1, VXPoint p2, VXPoint p3);
float VXArea(VXPoint p1, VXPoint p2, VXPoint p3);
float VXCrossProduct(const VXPoint& a, const VXPoint& b, const VXPoint& c);
// 0 on the line, 1 on the positive side, 2 on the negative side of a->b.
int VXPointSide(const VXPoint& p, const VXPoint& a, const VXPoint& b);
// Four corners; true when they run clockwise on the image (y downwards).
bool VXIsClockwise(const VXPoint* corners);
float VXAreaQuad(const VXPoint& p1, const VXPoint& p2, const VXPoint& p3, const VXPoint& p4);
// Angle at b between the directions to a and to c, in [0, pi].
float VXCalculateAngle(const VXPoint& a, const VXPoint& b, const VXPoint& c);
bool VXIsPolygonConcave(const VXPoint& p1, const VXPoint& p2, const VXPoint& p3, const VXPoint& p4);
// Crossing of the diagonals c0-c2 and c1-c3, or (-1, -1).
VXPoint VXGetLocationCenter(VXPoint* corners);

// Angles and circular bins.
// a brought into [0, period) by steps of the period, each sum rounded to float (the
// callers' angles lie within a few turns; beyond 64 periods one remainder is taken
// first, so that a stray huge value cannot stall the loop); NaN when a is not finite.
// Inline: loops over many lines fold each angle once and then compare them in pairs.
inline float VXFoldAngle(float a, double period) {
    if (!std::isfinite(a)) return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(static_cast<double>(a)) > 64.0 * period) a = static_cast<float>(std::fmod(static_cast<double>(a), period));
    while (a < 0.0f) a = static_cast<float>(a + period);
    while (static_cast<double>(a) >= period) a = static_cast<float>(a - period);
    return a;
}
// The smaller way round between two angles already folded on `period`.
inline float VXFoldedAnglesDifference(float foldedA, float foldedB, double period) {
    const float d = std::fabs(foldedA - foldedB);
    const float rest = static_cast<float>(period) - d;
    return d < rest ? d : rest;
}
float VXMinAnglesDifferencePi(float a, float b);
float VXMinAnglesDifference2Pi(float a, float b);
// Inline: the edge tracers compare a bin at every step.
inline int VXCircularDifference(int a, int b, int n) {
    // Each index folded once into (-n, n); values further out are left as they come.
    auto fold = [n](int v) {
        if (v >= n) v -= n;
        if (v <= -n) v += n;
        return v;
    };
    a = fold(a);
    b = fold(b);
    const int d = std::abs(a - b);
    const int up = std::abs(a - b + n);
    const int down = std::abs(a - b - n);
    const int best = d < up ? d : up;
    return best < down ? best : down;
}

// Point against lines, segments and polygons. The polygon tests accept a point when
// the triangle areas it spans add up to the triangle's own area within 2 square px.
float VXPointDistanceFromLine(VXPoint p, VXPoint a, VXPoint b);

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
        return FromTerms(p, dy, dx, axby, aybx, inverseLength);
    }

    // The distance from the terms alone, where they hold (for callers that keep the
    // terms of many lines side by side).
    static float FromTerms(VXPoint p, float dy, float dx, float axby, float aybx, float inverseLength) {
        return std::fabs(p.x * dy + p.y * dx + axby - aybx) * inverseLength;
    }
};
float VXPointDistanceFromLineSegment(VXPoint p, VXPoint a, VXPoint b);
// The point of segment a-b nearest to p, given the segment's direction (dx, dy) = b - a and
// its squared length s, for callers that test many points against one segment. Inline,
// as the distances: the crossing search tests every point it places.
inline VXPoint VXNearestPointOnSegment(VXPoint p, VXPoint a, VXPoint b, float dx, float dy, float s) {
    VXPoint n = a;
    if (s != 0.0f) {
        const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / s;
        if (t < 0.0f) {
            n = a;
        } else if (t > 1.0f) {
            n = b;
        } else {
            n = VXMakePoint(a.x + t * dx, a.y + t * dy);
        }
    }
    return n;
}
bool VXPointBetweenPoints(VXPoint p, VXPoint a, VXPoint b);
// The area of the triangle pqr.
inline float VXTriangleArea(VXPoint p, VXPoint q, VXPoint r) {
    return std::fabs(p.x * (q.y - r.y) + q.x * (r.y - p.y) + r.x * (p.y - q.y)) * 0.5f;
}
// Whether p lies in the triangle abc whose area is `whole`: the three triangles p makes
// with its sides add up to it within 2 square pixels, generous enough that a point a
// hair outside a large polygon's edge still counts as inside.
inline bool VXPointInTriangleOfArea(VXPoint p, VXPoint a, VXPoint b, VXPoint c, float whole) {
    const float parts = VXTriangleArea(p, a, c) + VXTriangleArea(p, b, c) + VXTriangleArea(p, a, b);
    return std::fabs(whole - parts) < 2.0f;
}
bool VXPointInTriangle(VXPoint p, VXPoint a, VXPoint b, VXPoint c);
bool VXPointInQuad(VXPoint p, VXPoint c0, VXPoint c1, VXPoint c2, VXPoint c3);
// VXPointInQuad against one quad for many points, each triangle's whole area worked
// out once.
class VXQuadTest {
public:
    VXQuadTest(VXPoint c0, VXPoint c1, VXPoint c2, VXPoint c3)
        : c0_(c0), c1_(c1), c2_(c2), c3_(c3), first_(VXTriangleArea(c0, c1, c2)), second_(VXTriangleArea(c0, c2, c3)) {}

    bool operator()(VXPoint p) const {
        return VXPointInTriangleOfArea(p, c0_, c1_, c2_, first_) || VXPointInTriangleOfArea(p, c0_, c2_, c3_, second_);
    }

private:
    VXPoint c0_, c1_, c2_, c3_;
    float first_, second_;
};
bool VXPointBetweenLines(VXPoint p, VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2, float margin);

// Lines and segments against each other.
VXPoint VXLineIntersection(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2);
VXPoint VXLineIntersection(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y, float b2x,
                           float b2y);
// Segments sharing an end point do not intersect; 0.1 px of slack along a1-a2.
VXPoint VXLineSegmentIntersection(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2);
VXPoint VXLineSegmentIntersection(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y,
                                  float b2x, float b2y);
// 0 for crossing segments and for segments that overlap side by side.
float VXLineSegmentsDistance(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2);
float VXLinesProximity(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2);
// Distance of b's midpoint from the line through a's midpoint in a's direction.
float VXLineSegmentsDifference(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2);

// Scan segments and speed.
// Moves each end outward by percent % of the length; segments under 1 px stay.
void VXExpandLine(VXPoint& p1, VXPoint& p2, float percent);
float VXGetLineStepForDecodingSpeed(NSVexilon::DecodingSpeed speed);
bool VXCharacterPrintable(char c);
