#include "imaging/VXRegionDuplicates.h"

#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXQuadOverlap.h"

namespace {

constexpr int kDuplicatePasses = 3;
constexpr double kSameDirection = kVXPi / 32;
constexpr float kSameCornersPercent = 10.0f;
constexpr double kConvincingScore = 0.9;
// The finest level's block, in pixels of level 0.
constexpr float kFrameEdgeBlock = 12.0f;

// The larger of two scores; a score that is not a number does not count.
float LargerScore(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

// Same symbol: some rotation of the corners lies, on average, within 10 % of the
// longest side of either region.
bool SameCorners(const VXRegion& a, const VXRegion& b) {
    float best = 100000.0f;
    float longest = 0.0f;
    for (int q = 0; q < 4; ++q) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) sum += VXDistanceBetweenTwoPoints(a.corners[(q + i) % 4], b.corners[i]);
        best = std::min(best, sum / 4.0f);
        longest = std::max(longest, VXDistanceBetweenTwoPoints(a.corners[q], a.corners[(q + 1) % 4]));
        longest = std::max(longest, VXDistanceBetweenTwoPoints(b.corners[q], b.corners[(q + 1) % 4]));
    }
    return 100.0f * best / longest < kSameCornersPercent;
}

// How far p lies inside the frame, from its nearest side; negative outside.
float InsideFrame(const VXPoint& p, const VXFrameExtent& frame) {
    const float right = static_cast<float>(frame.width - 1), bottom = static_cast<float>(frame.height - 1);
    return std::min(std::min(p.x, p.y), std::min(right - p.x, bottom - p.y));
}

// A 1D region's two ends across its bars (it is scanned from side 3-0 to side 1-2):
// the middles of those sides.
void RegionEnds(const VXRegion& r, VXPoint ends[2]) {
    ends[0] = VXMiddlePoint(r.corners[3], r.corners[0]);
    ends[1] = VXMiddlePoint(r.corners[1], r.corners[2]);
}

// The coarser copy of a 1D region reaches the frame's edge at an end where the finer
// copy stops more than a block short of it: bars at the frame's edge (a symbol cropped
// tight to its first bar) lie in the coarser copy only.
bool CoarserReachesFrameEdge(const VXRegion& coarse, const VXRegion& fine, const VXFrameExtent& frame) {
    if (frame.width <= 0 || frame.height <= 0 || coarse.angle != coarse.angle2 || fine.angle != fine.angle2)
        return false;
    VXPoint c[2], f[2];
    RegionEnds(coarse, c);
    RegionEnds(fine, f);
    for (const VXPoint& end : c) {
        const float reach = InsideFrame(end, frame);
        if (reach > kFrameEdgeBlock) continue;
        const VXPoint& near = VXDistanceBetweenTwoPoints(end, f[0]) <= VXDistanceBetweenTwoPoints(end, f[1]) ? f[0] : f[1];
        if (InsideFrame(near, frame) - std::max(reach, 0.0f) > kFrameEdgeBlock) return true;
    }
    return false;
}

// The coarser copy of a 1D region reaches past an end of the finer copy, along its bars'
// normal, by more than two of the coarser level's blocks: the finer copy has lost bars
// there. A block column on which a symbol's wide elements leave too few edges is typed
// empty, the finer level's growth stops at it, and the start and first characters beyond
// it lie in the coarser copy only (how many such columns a symbol has depends on where
// the grid falls on it). A coarser region overshoots the bars by up to about a block of
// its own, the finer one stops short by up to one of its own.
bool CoarserReachesFarther(const VXRegion& coarse, const VXRegion& fine) {
    if (coarse.angle != coarse.angle2 || fine.angle != fine.angle2) return false;
    VXPoint c[2], f[2];
    RegionEnds(coarse, c);
    RegionEnds(fine, f);
    const float length = VXDistanceBetweenTwoPoints(f[0], f[1]);
    if (!(length > 0.0f)) return false;
    const float ux = (f[1].x - f[0].x) / length, uy = (f[1].y - f[0].y) / length;
    const float lost = 2.0f * kFrameEdgeBlock * coarse.scale;
    for (const VXPoint& end : c) {
        // How far the coarser end lies beyond each finer end, outward.
        const float before = (f[0].x - end.x) * ux + (f[0].y - end.y) * uy;
        const float after = (end.x - f[1].x) * ux + (end.y - f[1].y) * uy;
        if (before > lost || after > lost) return true;
    }
    return false;
}

bool MaybeSame(VXRegion& a, VXRegion& b, const VXFrameExtent& frame) {
    // The whole region of interest stands for no symbol: a localiser region that spans
    // the frame must not be given up for it.
    if (a.kind == RegionKindWholeROI || b.kind == RegionKindWholeROI) return false;
    if (a.scale == b.scale) return false;
    if (!VXQuadsOverlap(a.corners, b.corners)) return false;
    if (!(static_cast<double>(VXMinAnglesDifferencePi(a.angle, b.angle)) < kSameDirection)) return false;
    if (!SameCorners(a, b)) return false;
    const VXRegion& coarse = a.scale > b.scale ? a : b;
    const VXRegion& fine = a.scale > b.scale ? b : a;
    return !CoarserReachesFrameEdge(coarse, fine, frame) && !CoarserReachesFarther(coarse, fine);
}

}  // namespace

void VXRemoveRegionsFoundTwice(std::vector<VXRegion>& list, const VXFrameExtent& frame) {
    for (int pass = 0; pass < kDuplicatePasses; ++pass) {
        size_t ai = 0;
        while (ai < list.size()) {
            bool removedA = false;
            size_t bi = 0;
            while (bi < list.size()) {
                if (bi == ai || !MaybeSame(list[ai], list[bi], frame)) {
                    ++bi;
                    continue;
                }
                const float s = LargerScore(list[ai].score, list[bi].score);
                const bool dropA = list[ai].scale > list[bi].scale;
                const size_t keep = dropA ? bi : ai;
                if (static_cast<double>(s) > kConvincingScore) list[keep].score = s;
                if (dropA) {
                    list.erase(list.begin() + static_cast<long>(ai));
                    removedA = true;
                    break;
                }
                list.erase(list.begin() + static_cast<long>(bi));
                if (bi < ai) --ai;
            }
            if (!removedA) ++ai;
        }
    }
}

