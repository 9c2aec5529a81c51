// Merging of grown regions: one symbol usually grows several overlapping regions from
// different seeds. Regions of close direction that overlap join one entry, whose
// geometry becomes the smallest parallelogram along the members' mean direction(s)
// that holds all their corners.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/VXPi.h"
#include "core/VXTruncate.h"
#include "imaging/BarcodeRegions.h"
#include "imaging/LocaliserGeometry.h"

namespace {

constexpr int kReservedPoints = 100;

// Offsets tried around a region's own bin(s), nearest first.
constexpr int k1DOffsets[] = {0, 1, -1, 2, -2};
// The first number shifts the larger bin, the second the smaller one; together they never exceed
// two bins.
constexpr int k2DOffsets[][2] = {{0, 0},  {0, 1},  {0, -1}, {1, 0},  {-1, 0}, {0, 2}, {0, -2},
                                 {1, 1},  {1, -1}, {-1, 1}, {-1, -1}, {2, 0}, {-2, 0}};

VXDoubleFloat Midpoint(VXDoubleFloat a, VXDoubleFloat b) { return {(a.y + b.y) * 0.5f, (a.x + b.x) * 0.5f}; }

// The point a quarter of the way from a to b.
VXDoubleFloat QuarterPoint(VXDoubleFloat a, VXDoubleFloat b) {
    return {(b.y * 0.33333334f + a.y) / 1.3333334f, (b.x * 0.33333334f + a.x) / 1.3333334f};
}

// Both rebuild functions rely on y coming before x, as they read the list in steps of two.
// Truncation moves a corner by less than a pixel.
void AppendPoints(std::vector<int>& points, const VXDoubleFloat* vertices) {
    for (int i = 0; i < 4; ++i) {
        points.push_back(VXTruncateToInt(vertices[i].y));
        points.push_back(VXTruncateToInt(vertices[i].x));
    }
}

// Starts inverted so that the first value sets both ends; a value that is not a number leaves the
// range as it was.
struct Range {
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    void Add(float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// Axis-aligned box of the points: V0 bottom-left, V1 bottom-right, V2 top-right, V3 top-left.
void BoxVertices(VXregionVerticesLines& g, const Range& ys, const Range& xs) {
    g.vertices[0] = {ys.hi, xs.lo};
    g.vertices[1] = {ys.hi, xs.hi};
    g.vertices[2] = {ys.lo, xs.hi};
    g.vertices[3] = {ys.lo, xs.lo};
}

// Geometry of a 1-D entry around its points along direction alpha (radians).
void Rebuild1DGeometry(VXdataForMerging& e) {
    VXregionVerticesLines& g = e.geometry;
    const float alpha = e.angle;
    const std::vector<int>& pts = e.points;
    Range ys, xs;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        ys.Add(static_cast<float>(pts[i]));
        xs.Add(static_cast<float>(pts[i + 1]));
    }
    // Within 0.01 of 0 or pi the perpendicular's tangent grows without bound, so the box of the
    // points is used. Lines are x = slope * y + intercept: slope 0 bounds x, and VX_kInf marks
    // lines of constant y whose intercept is that y.
    if (alpha < 0.01f || static_cast<double>(alpha) > 3.13159265381331) {
        g.slope1 = 0.0f;
        g.slope2 = VX_kInf;
        g.intercept1Min = xs.lo;
        g.intercept1Max = xs.hi;
        g.intercept2Min = ys.lo;
        g.intercept2Max = ys.hi;
        BoxVertices(g, ys, xs);
        return;
    }
    // Near pi/2 tan(alpha) itself blows up; the families trade places, so family 1 now bounds y.
    if (static_cast<double>(alpha) > 1.565 && static_cast<double>(alpha) < 1.575) {
        g.slope1 = VX_kInf;
        g.slope2 = 0.0f;
        g.intercept1Min = ys.lo;
        g.intercept1Max = ys.hi;
        g.intercept2Min = xs.lo;
        g.intercept2Max = xs.hi;
        BoxVertices(g, ys, xs);
        return;
    }
    const float t1 = std::tan(alpha);
    // A quarter turn gives the perpendicular family: alpha = pi/4 yields slopes 1 and -1.
    const float t2 = static_cast<float>(std::tan(static_cast<double>(alpha) + kVXPi / 2.0));
    Range b1, b2;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        const float y = static_cast<float>(pts[i]);
        const float x = static_cast<float>(pts[i + 1]);
        b1.Add(x - t1 * y);
        b2.Add(x - t2 * y);
    }
    g.slope1 = t1;
    g.slope2 = t2;
    g.intercept1Min = b1.lo;
    g.intercept1Max = b1.hi;
    g.intercept2Min = b2.lo;
    g.intercept2Max = b2.hi;
    // Family A has the smaller slope. V0 = A(P) x B(R), V1 = A(Q) x B(R), V2 = A(Q) x B(S),
    // V3 = A(P) x B(S); x is read on family 2 for V0 and V2, on family 1 for V1 and V3.
    const bool aIsFamily1 = !(t1 > t2);
    const float kA = aIsFamily1 ? t1 : t2, kB = aIsFamily1 ? t2 : t1;
    const Range& rA = aIsFamily1 ? b1 : b2;
    const Range& rB = aIsFamily1 ? b2 : b1;
    // Example with alpha = pi/4 and points (y, x) of (0, 5), (5, 0), (5, 10), (10, 5): family 1
    // spans -5 to 5, family 2 spans 5 to 15 and is A. The corners become V0 (5, 0), V1 (10, 5), V2
    // (5, 10) and V3 (0, 5): left, bottom, right, top.
    const float cornersA[4] = {rA.lo, rA.hi, rA.hi, rA.lo};
    const float cornersB[4] = {rB.lo, rB.lo, rB.hi, rB.hi};
    for (int i = 0; i < 4; ++i) {
        const float y = VXCrossingY(kA, cornersA[i], kB, cornersB[i]);
        const bool onFamily2 = (i == 0 || i == 2);
        const float c1 = aIsFamily1 ? cornersA[i] : cornersB[i];
        const float c2 = aIsFamily1 ? cornersB[i] : cornersA[i];
        g.vertices[i] = {y, onFamily2 ? t2 * y + c2 : t1 * y + c1};
    }
}

// Geometry of a 2-D entry around its points along its two mean directions.
void Rebuild2DGeometry(VXdataForMerging& e) {
    // Unlike the 1-D case the two directions need not be perpendicular. Slopes must be set before
    // the intercepts, and both before the vertices are derived.
    VXregionVerticesLines& g = e.geometry;
    g.slope1 = VXSlopeOfDirection(e.angle);
    g.slope2 = VXSlopeOfDirection(e.angle2);
    Range r1, r2;
    const std::vector<int>& pts = e.points;
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        const float y = static_cast<float>(pts[i]);
        const float x = static_cast<float>(pts[i + 1]);
        r1.Add(VXLineIntercept(g.slope1, y, x));
        r2.Add(VXLineIntercept(g.slope2, y, x));
    }
    g.intercept1Min = r1.lo;
    g.intercept1Max = r1.hi;
    g.intercept2Min = r2.lo;
    g.intercept2Max = r2.hi;
    VXVerticesFromLines(g);
}

// Corrects by one turn only, enough for shifts of at most two bins: 37 becomes 1 and -2 becomes
// 34.
int Wrap36(int bin) {
    if (bin >= VX_kAngleBins) return bin - VX_kAngleBins;
    if (bin < 0) return bin + VX_kAngleBins;
    return bin;
}

float ToRadians(float bins) { return static_cast<float>(static_cast<double>(bins) * kVXPi / 36.0); }

// Directions repeat every 36 bins, so a plain mean of 35 and 1 would be 18, at right angles to
// both. With an entry window of 17 to 53, 1 becomes 37 and the mean 36, which WrappedMean turns
// into 0.
float Unwrap(float theta, const VXdataForMerging& e) {
    if (static_cast<float>(e.unwrapLow) > theta) return theta + 36.0f;
    if (theta > static_cast<float>(e.unwrapHigh)) return theta - 36.0f;
    return theta;
}

// One correction is enough, because windows built from directions of 0 to 36 bins lie between -18
// and 54. areaSum must not be zero.
float WrappedMean(float sum, float areaSum) {
    float m = sum / areaSum;
    if (m >= 36.0f) m -= 36.0f;
    else if (m < 0.0f) m += 36.0f;
    return m;
}

// The first member's geometry is taken as it is and rebuilt only when another region joins. The
// window stays fixed while the mean moves, so that all terms of the weighted sums remain
// comparable.
VXdataForMerging NewEntry(const VXRegionLocal& r, float theta1, float theta2, int unwrapLow) {
    VXdataForMerging e;
    e.geometry = VXGeometryOf(r);
    e.angle = ToRadians(theta1);
    e.angle2 = ToRadians(theta2);
    e.angleAreaSum = theta1 * r.area;
    e.angle2AreaSum = theta2 * r.area;
    e.areaSum = r.area;
    e.unwrapLow = unwrapLow;
    e.unwrapHigh = unwrapLow + 36;
    e.points.reserve(kReservedPoints);
    AppendPoints(e.points, r.vertices);
    return e;
}

// Finds the first entry under keyBase + 1, + 2, ... that the region overlaps.
VXdataForMerging* FindIntersecting(VXMergeMap& map, int keyBase, const VXRegionLocal& r, int* entriesSeen) {
    VXDoubleFloat vertices[4];
    std::copy(r.vertices, r.vertices + 4, vertices);
    float lines[6];
    VXLinesOf(VXGeometryOf(r), lines);
    // Numbers under a key run from 1 without gaps, so the first missing one ends the search.
    // Erasing an entry would hide those after it.
    for (int n = 1;; ++n) {
        auto it = map.find(keyBase + n);
        if (it == map.end()) return nullptr;
        // Entries that do not overlap count too; after a failed search this is the number in use,
        // and a new entry takes the next one.
        if (entriesSeen) ++*entriesSeen;
        if (BarcodeRegions::regionsIntersect(it->second.geometry, vertices, lines)) return &it->second;
    }
}

}  // namespace

// Tests five points of each region, the centre and the quarter points of both diagonals, against
// the other's lines. One hit is enough; an overlap that contains none of these points is not
// reported. bLines must belong to bVertices.
bool BarcodeRegions::regionsIntersect(VXregionVerticesLines& a, VXDoubleFloat* bVertices, float* bLines) {
    float aLines[6];
    VXLinesOf(a, aLines);
    auto inA = [&](VXDoubleFloat p) { return VXIsInsideRegion(aLines, p); };
    auto inB = [&](VXDoubleFloat p) { return VXIsInsideRegion(bLines, p); };
    const VXDoubleFloat* av = a.vertices;
    const VXDoubleFloat* bv = bVertices;
    if (inA(Midpoint(bv[0], bv[2]))) return true;
    if (inB(Midpoint(av[0], av[2]))) return true;
    for (int d = 0; d < 2; ++d) {
        if (inA(QuarterPoint(bv[d], bv[d + 2])) || inA(QuarterPoint(bv[d + 2], bv[d]))) return true;
    }
    for (int d = 0; d < 2; ++d) {
        if (inB(QuarterPoint(av[d], av[d + 2])) || inB(QuarterPoint(av[d + 2], av[d]))) return true;
    }
    return false;
}

// A region joins the first overlapping entry found, own bin before neighbours, so the result
// depends on the order of the regions. An entry keeps its key even when its mean drifts into
// another bin.
void BarcodeRegions::merge1DRegions(const std::vector<VXRegionLocal>& regions, VXMergeMap& map) {
    for (const VXRegionLocal& r : regions) {
        const float theta = r.angle;
        const int A = static_cast<int>(std::round(theta));
        // Bins 0 and 36 are the same direction, so both are filed under 36.
        const int ownBin = A == 0 ? 36 : A;
        VXdataForMerging* target = nullptr;
        int entriesOfOwnBin = 0;
        for (int d : k1DOffsets) {
            int bin = d == 0 ? A : Wrap36(A + d);
            if (bin == 0) bin = 36;
            target = FindIntersecting(map, bin * 1000, r, d == 0 ? &entriesOfOwnBin : nullptr);
            if (target) break;
        }
        if (!target) {
            const int unwrapLow = static_cast<int>(std::round(theta) - 18.0f);
            // Bin 7 with two entries already gives key 7003.
            map.emplace(ownBin * 1000 + entriesOfOwnBin + 1, NewEntry(r, theta, theta, unwrapLow));
            continue;
        }
        VXdataForMerging& e = *target;
        AppendPoints(e.points, r.vertices);
        e.angleAreaSum += Unwrap(theta, e) * r.area;
        e.areaSum += r.area;
        // Must precede the rebuild, which reads the new mean and the appended corners.
        e.angle = ToRadians(WrappedMean(e.angleAreaSum, e.areaSum));
        Rebuild1DGeometry(e);
    }
}

// Works like merge1DRegions with a pair of bins as key, larger first, so that (4, 22) and (22, 4)
// both lead to 2204 * 1000.
void BarcodeRegions::merge2DRegions(const std::vector<VXRegionLocal>& regions, VXMergeMap& map) {
    for (const VXRegionLocal& r : regions) {
        float theta1 = r.angle, theta2 = r.angle2;
        const int b1 = static_cast<int>(std::round(theta1));
        const int b2 = static_cast<int>(std::round(theta2));
        const int h = std::max(b1, b2), l = std::min(b1, b2);
        VXdataForMerging* target = nullptr;
        int entriesOfOwnPair = 0;
        for (const auto& d : k2DOffsets) {
            const bool own = d[0] == 0 && d[1] == 0;
            const int hh = own ? h : Wrap36(h + d[0]);
            const int ll = own ? l : Wrap36(l + d[1]);
            target = FindIntersecting(map, (hh * 100 + ll) * 1000, r, own ? &entriesOfOwnPair : nullptr);
            if (target) break;
        }
        if (!target) {
            // One window serves both directions, centred on their midpoint: 4 and 22 give -5 to
            // 31, which holds both.
            const int unwrapLow = static_cast<int>(std::round((theta1 + theta2) * 0.5f) - 18.0f);
            map.emplace((h * 100 + l) * 1000 + entriesOfOwnPair + 1, NewEntry(r, theta1, theta2, unwrapLow));
            continue;
        }
        VXdataForMerging& e = *target;
        // Members may list the two directions in either order: pair them with the entry's.
        const double e1 = static_cast<double>(e.angle) / kVXPi * 36.0;
        // For an entry whose first direction is bin 4, a region listing 22 and 4 is swapped before
        // the sums; otherwise its area would pull the two means towards each other.
        if (theta1 < e1 - 2.0 || theta1 > e1 + 2.0) std::swap(theta1, theta2);
        AppendPoints(e.points, r.vertices);
        e.angleAreaSum += Unwrap(theta1, e) * r.area;
        e.angle2AreaSum += Unwrap(theta2, e) * r.area;
        e.areaSum += r.area;
        e.angle = ToRadians(WrappedMean(e.angleAreaSum, e.areaSum));
        e.angle2 = ToRadians(WrappedMean(e.angle2AreaSum, e.areaSum));
        Rebuild2DGeometry(e);
    }
}
