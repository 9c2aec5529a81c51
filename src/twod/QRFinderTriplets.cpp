// Grouping QR finder patterns into the right-angled triplets of QR symbols.
#include <cmath>

#include "core/VXGeometry.h"
#include "twod/VXCommon2D.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMaxArmRatio = 1.5f;        // longer over shorter side of the symbol
constexpr float kMaxModuleSizeRatio = 2.0f;  // module sizes of the three finders
constexpr float kMaxRightAngleRatio = 1.6f;  // pi/2 over the angle between the sides
constexpr float kMaxSideMisalignment = 0.2f;  // radians between a side and a finder's edges
constexpr float kVetoModules = 7.0f;         // a finder this close to a side is part of the picture

// The enumeration is cubic: a frame full of finder-like squares must not explode.
// Only the first QR finders of the list take part, and the number of triplets (each
// a full decoding attempt) is bounded.
constexpr int kMaxTripletFinders = 64;
constexpr size_t kMaxTriplets = 32;

float Direction(const VXPoint& from, const VXPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

VXPoint Centre(const VXFinder& f) { return VXMakePoint(f.x, f.y); }

// The smallest angle between a direction and the four edges of the finder's outline.
float Misalignment(const VXFinder& f, float direction) {
    float best = kPi;
    for (int k = 0; k < 4; ++k) {
        const float edge = Direction(f.corners.corners[k], f.corners.corners[(k + 1) % 4]);
        const float d = VXMinAnglesDifferencePi(direction, edge);
        if (d < best) best = d;
    }
    return best;
}

// IsQRTriplet without copying the three records (each carries its bullseye outline).
int TripletTest(const VXFinder& a, const VXFinder& b, const VXFinder& c, const std::vector<VXFinder>* finders) {
    if (a.centreColour != b.centreColour || a.centreColour != c.centreColour) return 0;

    const VXPoint pa = Centre(a), pb = Centre(b), pc = Centre(c);
    const float dAB = VXDistanceBetweenTwoPoints(pa, pb);
    const float dAC = VXDistanceBetweenTwoPoints(pa, pc);
    if (dAB <= 0.0f || dAC <= 0.0f) return 0;
    if (VXPositiveDeviation(dAB, dAC) > kMaxArmRatio) return 0;

    if (VXPositiveDeviation(b.moduleSize, a.moduleSize) > kMaxModuleSizeRatio ||
        VXPositiveDeviation(c.moduleSize, a.moduleSize) > kMaxModuleSizeRatio)
        return 0;

    const float angleAB = Direction(pa, pb);
    const float angleAC = Direction(pa, pc);
    const float alpha = VXMinAnglesDifferencePi(angleAB, angleAC);
    if (alpha <= 0.0f || (kPi / 2.0f) / alpha > kMaxRightAngleRatio) return 0;

    // B must lie clockwise of C as seen from A (image y grows downwards), so that A, B
    // and C are the top-left, top-right and bottom-left finders.
    if ((pb.y - pc.y) * (pa.x - pc.x) - (pb.x - pc.x) * (pa.y - pc.y) < 0.0f) return 0;

    if (Misalignment(b, angleAB) > kMaxSideMisalignment || Misalignment(a, angleAB) > kMaxSideMisalignment ||
        Misalignment(c, angleAC) > kMaxSideMisalignment || Misalignment(a, angleAC) > kMaxSideMisalignment)
        return 0;

    if (finders == nullptr) return 1;
    const VXPoint pd = VXMakePoint(pb.x + pc.x - pa.x, pb.y + pc.y - pa.y);
    for (const VXFinder& f : *finders) {
        if (f.index == a.index || f.index == b.index || f.index == c.index) continue;
        const VXPoint p = Centre(f);
        if (VXPointInQuad(p, pa, pb, pd, pc)) return 0;
        const float near = kVetoModules * f.moduleSize;
        if (VXPointDistanceFromLineSegment(p, pa, pb) < near || VXPointDistanceFromLineSegment(p, pb, pd) < near ||
            VXPointDistanceFromLineSegment(p, pd, pc) < near || VXPointDistanceFromLineSegment(p, pc, pa) < near)
            return 0;
    }
    return 1;
}

}  // namespace

int VXCommon2D::IsQRTriplet(VXFinder a, VXFinder b, VXFinder c, std::vector<VXFinder>* finders) {
    return TripletTest(a, b, c, finders);
}

std::vector<VXFindersQR> VXCommon2D::GetQRFinderTriplets(std::vector<VXFinder>* finders) {
    std::vector<VXFindersQR> triplets;
    if (finders == nullptr) return triplets;
    std::vector<const VXFinder*> qr;
    for (const VXFinder& f : *finders) {
        if (f.kind != FINDER_QR) continue;
        if (static_cast<int>(qr.size()) == kMaxTripletFinders) break;
        qr.push_back(&f);
    }
    const size_t n = qr.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            for (size_t k = 0; k < n; ++k) {
                if (k == i || k == j) continue;
                if (!TripletTest(*qr[i], *qr[j], *qr[k], finders)) continue;
                VXFindersQR triplet;
                triplet.finders[0] = *qr[i];
                triplet.finders[1] = *qr[j];
                triplet.finders[2] = *qr[k];
                triplets.push_back(triplet);
                if (triplets.size() == kMaxTriplets) return triplets;
            }
        }
    }
    return triplets;
}
