// Overlap test of two quadrilaterals: corners inside first (which also catches one
// lying wholly inside the other, where no sides cross), then crossing sides.
#include "core/VXQuadOverlap.h"

#include "core/VXGeometry.h"

namespace {

// Any corner of `q` inside `outline`, split along its diagonal 0-2.
bool AnyCornerInside(const VXPoint* q, const VXPoint* outline) {
    for (int i = 0; i < 4; ++i) {
        if (VXPointInQuad(q[i], outline[0], outline[1], outline[2], outline[3])) return true;
    }
    return false;
}

bool AnySidesCross(const VXPoint* a, const VXPoint* b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            VXPoint x = VXLineSegmentIntersection(a[i], a[(i + 1) % 4], b[j], b[(j + 1) % 4]);
            if (x.x != kVXNoIntersection && x.y != kVXNoIntersection) return true;
        }
    }
    return false;
}

}  // namespace

bool VXQuadsOverlap(VXPoint* a, VXPoint* b) {
    return AnyCornerInside(a, b) || AnyCornerInside(b, a) || AnySidesCross(a, b);
}

bool VXQuadsOverlap(VXQuad a, VXQuad b) { return VXQuadsOverlap(a.corners, b.corners); }

float VXQuadsArea(VXPoint* corners) {
    float d01 = VXDistanceBetweenTwoPoints(corners[0], corners[1]);
    float d12 = VXDistanceBetweenTwoPoints(corners[1], corners[2]);
    float d23 = VXDistanceBetweenTwoPoints(corners[2], corners[3]);
    float d30 = VXDistanceBetweenTwoPoints(corners[3], corners[0]);
    return (d01 + d23) * (d12 + d30);
}
