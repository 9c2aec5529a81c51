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

bool MaybeSame(VXRegion& a, VXRegion& b) {
    // The whole region of interest stands for no symbol: a localiser region that spans
    // the frame must not be given up for it.
    if (a.kind == RegionKindWholeROI || b.kind == RegionKindWholeROI) return false;
    if (a.scale == b.scale) return false;
    if (!VXQuadsOverlap(a.corners, b.corners)) return false;
    if (!(static_cast<double>(VXMinAnglesDifferencePi(a.angle, b.angle)) < kSameDirection)) return false;
    return SameCorners(a, b);
}

}  // namespace

void VXRemoveRegionsFoundTwice(std::vector<VXRegion>& list) {
    for (int pass = 0; pass < kDuplicatePasses; ++pass) {
        size_t ai = 0;
        while (ai < list.size()) {
            bool removedA = false;
            size_t bi = 0;
            while (bi < list.size()) {
                if (bi == ai || !MaybeSame(list[ai], list[bi])) {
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

