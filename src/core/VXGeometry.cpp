// Distances, ratios and measures of triangles and quadrilaterals.
#include "core/VXGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Cross product of the edges entering and leaving a corner, in double.
double Turn(const VXPoint& prev, const VXPoint& at, const VXPoint& next) {
    // Positive and negative results mean turns in opposite directions; zero means a straight
    // corner or coinciding points.
    double ix = at.x - prev.x, iy = at.y - prev.y;
    double ox = next.x - at.x, oy = next.y - at.y;
    return ix * oy - iy * ox;
}

}  // namespace

// Approximates 1 / sqrt(s) for positive s. Shifting the bits halves the exponent and the
// subtraction negates it, giving a rough guess that one Newton step then refines; s = 4 comes out
// just under 0.5.
float VXFastInverseSqrt(float s) {
    // std::memcpy keeps the bit reinterpretation well defined.
    int32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    bits = 0x5F3759DF - (bits >> 1);
    float y0;
    std::memcpy(&y0, &bits, sizeof y0);
    return ((s * -0.5f) * y0 * y0 + 1.5f) * y0;
}

VXPoint VXMiddlePoint(VXPoint a, VXPoint b) { return VXMakePoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f); }

// Weights the longer and shorter side instead of taking a root: offsets 3 and 4 give about 4.995.
// The coordinate differences must fit an int.
float VXFastApproxDistanceInt(int x1, int y1, int x2, int y2) {
    int dx = std::abs(x2 - x1);
    int dy = std::abs(y2 - y1);
    int hi = dx > dy ? dx : dy;
    int lo = dx > dy ? dy : dx;
    return 0.941246f * static_cast<float>(hi) + 0.41f * static_cast<float>(lo);
}

// Twice the signed area of the triangle: swapping two points flips the sign, and points in line
// give 0.
float VXSign(VXPoint p1, VXPoint p2, VXPoint p3) {
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
}

float VXArea(VXPoint p1, VXPoint p2, VXPoint p3) {
    return std::fabs((p1.y - p2.y) * p3.x + (p2.y - p3.y) * p1.x + (p3.y - p1.y) * p2.x) * 0.5f;
}

float VXCrossProduct(const VXPoint& a, const VXPoint& b, const VXPoint& c) {
    double ux = b.x - a.x, uy = b.y - a.y;
    double vx = c.x - b.x, vy = c.y - b.y;
    return static_cast<float>(ux * vy - vx * uy);
}

int VXPointSide(const VXPoint& p, const VXPoint& a, const VXPoint& b) {
    // The zero test is exact, with no tolerance. For a = (0,0), b = (10,0) and p = (5,3), c is -30
    // and the answer 2.
    float c = (b.y - a.y) * (p.x - a.x) - (b.x - a.x) * (p.y - a.y);
    if (c == 0.0f) return 0;
    return c > 0.0f ? 1 : 2;
}

// Sums the turns at the four corners. With y pointing down, (0,0), (1,0), (1,1), (0,1) gives 4,
// clockwise on screen; a sum of 0 reads as not clockwise.
bool VXIsClockwise(const VXPoint* corners) {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const VXPoint& c0 = corners[i];
        const VXPoint& c1 = corners[(i + 1) % 4];
        const VXPoint& c2 = corners[(i + 2) % 4];
        float ex = c1.x - c0.x, ey = c1.y - c0.y;
        float fx = c2.x - c1.x, fy = c2.y - c1.y;
        sum += ex * fy - ey * fx;
    }
    return sum > 0.0f;
}

// Works from the side lengths alone, so it is exact for corners on one circle, such as a
// rectangle's; otherwise it gives the largest area those sides can enclose.
float VXAreaQuad(const VXPoint& p1, const VXPoint& p2, const VXPoint& p3, const VXPoint& p4) {
    double a = VXDistanceBetweenTwoPoints(p1, p2);
    double b = VXDistanceBetweenTwoPoints(p2, p3);
    double c = VXDistanceBetweenTwoPoints(p3, p4);
    double d = VXDistanceBetweenTwoPoints(p4, p1);
    double s = (a + b + c + d) * 0.5;
    return static_cast<float>(std::sqrt((s - a) * (s - b) * (s - c) * (s - d)));
}

// The unsigned angle at b, from 0 to pi. If a or c coincides with b, the division is 0 / 0 and NaN
// comes back.
float VXCalculateAngle(const VXPoint& a, const VXPoint& b, const VXPoint& c) {
    float ax = a.x - b.x, ay = a.y - b.y;
    float cx = c.x - b.x, cy = c.y - b.y;
    double dot = static_cast<double>(ax) * cx + static_cast<double>(ay) * cy;
    float lengths = VXDistanceBetweenTwoPoints(a, b) * VXDistanceBetweenTwoPoints(c, b);
    double cosine = dot / lengths;
    // Rounding can push the cosine of a straight or null angle just past 1; keep it
    // in the domain of acos so such angles read 0 or pi instead of NaN.
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    return static_cast<float>(std::acos(cosine));
}

bool VXIsPolygonConcave(const VXPoint& p1, const VXPoint& p2, const VXPoint& p3, const VXPoint& p4) {
    double t2 = Turn(p1, p2, p3);
    double t3 = Turn(p2, p3, p4);
    double t4 = Turn(p3, p4, p1);
    double t1 = Turn(p4, p1, p2);
    // Only a negative turn followed by a positive one counts; zero turns match neither.
    return (t2 < 0 && t3 > 0) || (t3 < 0 && t4 > 0) || (t4 < 0 && t1 > 0) || (t1 < 0 && t2 > 0);
}

// Crosses the diagonals, so corners must run in order around the shape. Unlike the mean of the
// corners, this point stays the true centre under perspective.
VXPoint VXGetLocationCenter(VXPoint* corners) {
    return VXLineIntersection(corners[0], corners[2], corners[1], corners[3]);
}

bool VXPointInTriangle(VXPoint p, VXPoint a, VXPoint b, VXPoint c) {
    return VXPointInTriangleOfArea(p, a, b, c, VXTriangleArea(a, b, c));
}

// Splits along c0 to c2, so that diagonal must lie inside the quad.
bool VXPointInQuad(VXPoint p, VXPoint c0, VXPoint c1, VXPoint c2, VXPoint c3) {
    return VXPointInTriangle(p, c0, c1, c2) || VXPointInTriangle(p, c0, c2, c3);
}

float VXPointDistanceFromLineSegment(VXPoint p, VXPoint a, VXPoint b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float s = dx * dx + dy * dy;
    return VXDistanceBetweenTwoPoints(p, VXNearestPointOnSegment(p, a, b, dx, dy, s));
}

// Also accepts points less than one pixel past either end.
bool VXPointBetweenPoints(VXPoint p, VXPoint a, VXPoint b) {
    return VXPointDistanceFromLineSegment(p, a, b) < 1.0f;
}

// Line feed and carriage return pass, but tab does not; bytes above 126 fail whether char is
// signed or not.
bool VXCharacterPrintable(char c) { return c == 10 || c == 13 || (c >= 32 && c <= 126); }
