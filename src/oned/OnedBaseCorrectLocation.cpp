#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "core/VXPi.h"
#include "oned/OnedBase.h"

namespace {

constexpr size_t kMinimumPoints = 8;

// Ends that differ by more than this are not taken as the two sides of one rectangle.
constexpr float kParallelEnds = kVXPiF / 16.0f;

void SetXY(VXPoint& p, float x, float y) {
    p.x = x;
    p.y = y;
}

// Corners of the rectangle along the longest chord that holds every point.
void ChordRectangle(VXPoint* corners, const std::vector<VXPoint>& p) {
    size_t ia = 0, ib = 0;
    float longest = 0.0f;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < p.size(); ++j) {
            if (i == j) continue;
            const float d = VXDistanceBetweenTwoPoints(p[i], p[j]);
            if (d > longest) {
                longest = d;
                ia = i;
                ib = j;
            }
        }
    const VXPoint a = p[ia], b = p[ib];
    float e1 = 0.0f, e2 = 0.0f;
    for (const VXPoint& q : p) {
        const float d = VXPointDistanceFromLine(q, a, b);
        const int side = VXPointSide(q, a, b);
        if (side == 1) e1 = std::max(e1, d);
        if (side == 2) e2 = std::max(e2, d);
    }
    const float t = std::atan2(b.y - a.y, b.x - a.x) + kVXPiF / 2.0f;
    const float c = std::cos(t), s = std::sin(t);
    SetXY(corners[0], a.x - e1 * c, a.y - e1 * s);
    SetXY(corners[1], a.x + e2 * c, a.y + e2 * s);
    SetXY(corners[2], b.x + e2 * c, b.y + e2 * s);
    SetXY(corners[3], b.x - e1 * c, b.y - e1 * s);
}

// Corners where least-squares lines along the first and last scan lines cross the
// lines through the chain's first and last point pairs.
void FittedCorners(VXPoint* corners, const std::vector<VXPoint>& p, size_t h) {
    const size_t n = p.size();
    std::vector<VXPoint> top(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(h));
    std::vector<VXPoint> bottom;
    for (size_t k = 0; k < h; ++k) bottom.push_back(p[n - 1 - k]);
    const VXLine t = VXLineFromPointsArray(&top, 0);
    const VXLine b = VXLineFromPointsArray(&bottom, 0);
    const VXPoint s1 = top.front(), s2 = bottom.front();
    const VXPoint e1 = top.back(), e2 = bottom.back();
    corners[0] = VXLineIntersection(t.start, t.end, s1, s2);
    corners[1] = VXLineIntersection(t.start, t.end, e1, e2);
    corners[2] = VXLineIntersection(b.start, b.end, e1, e2);
    corners[3] = VXLineIntersection(b.start, b.end, s1, s2);
}

}  // namespace

// Misshaped symbols (curved or creased labels) give chain outlines whose corners the
// decoders place poorly: the corners are refitted from the whole outline, and of each
// character's edge pair the one farther from the opposite line is kept.
int OnedBase::CorrectLocation(VXPoint* location, std::vector<VXPoint>& points) {
    if (location == nullptr || points.size() < kMinimumPoints) return 0;
    const std::vector<VXPoint>& p = points;
    const size_t n = p.size();
    const size_t h = n / 2;

    const float startSide = std::atan2(p[0].y - p[n - 1].y, p[0].x - p[n - 1].x);
    const float endSide = std::atan2(p[h - 1].y - p[h].y, p[h - 1].x - p[h].x);
    if (VXMinAnglesDifference2Pi(startSide, endSide) > kParallelEnds)
        ChordRectangle(location, p);
    else
        FittedCorners(location, p, h);

    std::vector<VXPoint> first, last;
    for (size_t k = 0; k < h; ++k) {
        const VXPoint& near = p[k];
        const VXPoint& opposite = p[n - 1 - k];
        if (k == 0 || k == h - 1) {
            first.push_back(near);
            last.push_back(opposite);
            continue;
        }
        const VXPoint& nextNear = p[k + 1];
        const VXPoint& nextOpposite = p[n - 2 - k];
        first.push_back(VXDistanceBetweenTwoPoints(near, opposite) > VXDistanceBetweenTwoPoints(nextNear, opposite)
                            ? near
                            : nextNear);
        last.push_back(VXDistanceBetweenTwoPoints(opposite, near) > VXDistanceBetweenTwoPoints(nextOpposite, near)
                           ? opposite
                           : nextOpposite);
    }
    first.insert(first.end(), last.rbegin(), last.rend());
    points = std::move(first);
    return 1;
}
