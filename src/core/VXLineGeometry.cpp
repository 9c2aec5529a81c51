// Lines and segments: distances of points from lines, crossings, segment measures,
// and the outward extension of scan segments.
#include <cmath>
#include <initializer_list>

#include "core/VXGeometry.h"
#include "core/VXPi.h"

namespace {

// Below this squared length a "line" is taken as its first point.
constexpr double kMinLineLengthSquared = 0.1;
// Slack allowed along the first segment when two segments cross near its ends.
constexpr double kSegmentEndSlack = 0.1;
// Half-length of the normals that project one segment onto another.
constexpr float kNormalHalfLength = 100000.0f;
constexpr double kHalfPi = kVXPi / 2;

VXPoint NoIntersection() { return VXMakePoint(kVXNoIntersection, kVXNoIntersection); }

bool IsNoIntersection(const VXPoint& p) { return p.x == kVXNoIntersection && p.y == kVXNoIntersection; }

// Frame of the first line: unit direction u from a1, and for a point its position
// along u and its signed offset across u.
struct LineFrame {
    float ax, ay, ux, uy, length;
    float Along(float x, float y) const { return ux * (x - ax) + uy * (y - ay); }
    float Across(float x, float y) const { return ux * (y - ay) - uy * (x - ax); }
};

LineFrame MakeFrame(float a1x, float a1y, float a2x, float a2y) {
    LineFrame f;
    f.ax = a1x;
    f.ay = a1y;
    f.length = VXDistanceBetweenTwoPoints(a1x, a1y, a2x, a2y);
    f.ux = (a2x - a1x) / f.length;
    f.uy = (a2y - a1y) / f.length;
    return f;
}

// Parameter along the first line where the line b1-b2 crosses it.
float CrossingAlong(const LineFrame& f, float b1x, float b1y, float b2x, float b2y) {
    float along1 = f.Along(b1x, b1y), along2 = f.Along(b2x, b2y);
    float across1 = f.Across(b1x, b1y), across2 = f.Across(b2x, b2y);
    return along2 + across2 * (along1 - along2) / (across2 - across1);
}

// Distance of (px, py) from the line through a and b with the approximate inverse
// square root; a line shorter than ~0.32 px is taken as the point a.
float DistanceFromLine(float px, float py, float ax, float ay, float bx, float by) {
    float dy = ay - by;
    float dx = bx - ax;
    float s = dx * dx + dy * dy;
    if (static_cast<double>(s) > kMinLineLengthSquared) {
        return std::fabs(px * dy + py * dx + ax * by - ay * bx) * VXFastInverseSqrt(s);
    }
    float qx = px - ax, qy = py - ay;
    float q = qx * qx + qy * qy;
    return q > 0.0f ? 1.0f / VXFastInverseSqrt(q) : 0.0f;
}

// Does the normal through end e of a segment with direction theta meet the other segment?
bool NormalMeets(VXPoint e, float theta, VXPoint o1, VXPoint o2) {
    float back = static_cast<float>(theta - kHalfPi);
    float front = static_cast<float>(theta + kHalfPi);
    VXPoint n1 = VXMakePoint(e.x + kNormalHalfLength * std::cos(back), e.y + kNormalHalfLength * std::sin(back));
    VXPoint n2 = VXMakePoint(e.x + kNormalHalfLength * std::cos(front), e.y + kNormalHalfLength * std::sin(front));
    return !IsNoIntersection(VXLineSegmentIntersection(n1, n2, o1, o2));
}

}  // namespace

float VXPointDistanceFromLine(VXPoint p, VXPoint a, VXPoint b) {
    return DistanceFromLine(p.x, p.y, a.x, a.y, b.x, b.y);
}

bool VXPointBetweenLines(VXPoint p, VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2, float margin) {
    if (VXPointInQuad(p, a1, a2, b1, b2)) return true;
    if (margin <= 0.0f) return false;
    float da = VXPointDistanceFromLine(p, a1, a2);
    float db = VXPointDistanceFromLine(p, b1, b2);
    return (da < db ? da : db) < margin;
}

VXPoint VXLineIntersection(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2) {
    return VXLineIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
}

VXPoint VXLineIntersection(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y, float b2x,
                           float b2y) {
    if ((a1x == a2x && a1y == a2y) || (b1x == b2x && b1y == b2y)) return NoIntersection();
    LineFrame f = MakeFrame(a1x, a1y, a2x, a2y);
    if (f.Across(b1x, b1y) == f.Across(b2x, b2y)) return NoIntersection();
    float t = CrossingAlong(f, b1x, b1y, b2x, b2y);
    return VXMakePoint(a1x + t * f.ux, a1y + t * f.uy);
}

VXPoint VXLineSegmentIntersection(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2) {
    return VXLineSegmentIntersection(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
}

VXPoint VXLineSegmentIntersection(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y,
                                  float b2x, float b2y) {
    auto same = [](float px, float py, float qx, float qy) { return px == qx && py == qy; };
    // Segments that only share an end point are not taken as crossing.
    if (same(a1x, a1y, a2x, a2y) || same(b1x, b1y, b2x, b2y) || same(a1x, a1y, b1x, b1y) ||
        same(a2x, a2y, b1x, b1y) || same(a1x, a1y, b2x, b2y) || same(a2x, a2y, b2x, b2y)) {
        return NoIntersection();
    }
    LineFrame f = MakeFrame(a1x, a1y, a2x, a2y);
    // The second segment must straddle the first one's line; 0 counts as non-negative.
    bool neg1 = f.Across(b1x, b1y) < 0.0f;
    bool neg2 = f.Across(b2x, b2y) < 0.0f;
    if (neg1 == neg2) return NoIntersection();
    float t = CrossingAlong(f, b1x, b1y, b2x, b2y);
    double td = t;
    // Written so that a NaN parameter (from non-finite input) also reads as no crossing.
    if (!(td >= -kSegmentEndSlack && td <= static_cast<double>(f.length) + kSegmentEndSlack)) {
        return NoIntersection();
    }
    return VXMakePoint(a1x + t * f.ux, a1y + t * f.uy);
}

float VXLineSegmentsDistance(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2) {
    if (!IsNoIntersection(VXLineSegmentIntersection(a1, a2, b1, b2))) return 0.0f;
    // Segments that overlap when projected onto one another count as touching,
    // however far apart they lie side by side.
    float thetaA = std::atan2(a2.y - a1.y, a2.x - a1.x);
    float thetaB = std::atan2(b2.y - b1.y, b2.x - b1.x);
    if (NormalMeets(a1, thetaA, b1, b2) || NormalMeets(a2, thetaA, b1, b2) || NormalMeets(b1, thetaB, a1, a2) ||
        NormalMeets(b2, thetaB, a1, a2)) {
        return 0.0f;
    }
    float best = VXDistanceBetweenTwoPoints(a1, b1);
    for (float d : {VXDistanceBetweenTwoPoints(a1, b2), VXDistanceBetweenTwoPoints(a2, b1),
                    VXDistanceBetweenTwoPoints(a2, b2)}) {
        if (d < best) best = d;
    }
    return best;
}

float VXLinesProximity(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2) {
    float da = VXPointDistanceFromLine(VXMiddlePoint(a1, a2), b1, b2);
    float db = VXPointDistanceFromLine(VXMiddlePoint(b1, b2), a1, a2);
    return da > db ? da : db;
}

float VXLineSegmentsDifference(VXPoint a1, VXPoint a2, VXPoint b1, VXPoint b2) {
    // The reference line runs through a's midpoint in a's own direction, so for two
    // parallel segments the result is the gap between them whatever their slope.
    float theta = std::atan2(a2.y - a1.y, a2.x - a1.x);
    VXPoint m = VXMiddlePoint(a1, a2);
    VXPoint onLine = VXMakePoint(m.x + std::cos(theta), m.y + std::sin(theta));
    return VXPointDistanceFromLine(VXMiddlePoint(b1, b2), m, onLine);
}

void VXExpandLine(VXPoint& p1, VXPoint& p2, float percent) {
    float length = VXDistanceBetweenTwoPoints(p1, p2);
    if (!(length >= 1.0f)) return;
    float ux = (p2.x - p1.x) / length;
    float uy = (p2.y - p1.y) / length;
    float e = percent * length / 100.0f;
    p1.x -= e * ux;
    p1.y -= e * uy;
    p2.x += e * ux;
    p2.y += e * uy;
}
