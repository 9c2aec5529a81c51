// Grouping of cached candidates into blocks: one real character crosses several scan
// lines and is found at several thresholds, so its candidates lie over one another.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "oned/OnedBase.h"
#include "oned/OnedBlockGeometry.h"

namespace {

// A candidate this far off the fitted start or end edge line is a stray.
constexpr float kStrayDistance = 2.0f;
// A candidate on the scan line of a block's side (within this many px of it) whose
// middle lies more than this share of its width along that line from the side's middle
// is another pattern of that line (a start matched a few modules into the symbol), not
// the block's character read on another line.
constexpr float kSameLineDistance = 1.0f;
constexpr float kSameLineShift = 0.25f;

// Whether `m`, the middle of a candidate `width` wide, lies on the line of the block side
// a -> b but away from that side along it.
bool ElsewhereOnSideLine(VXPoint a, VXPoint b, VXPoint m, float width) {
    const float length = VXDistanceBetweenTwoPoints(a, b);
    if (!(length > 0.0f)) return false;
    const float ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    const float vx = m.x - (a.x + b.x) * 0.5f, vy = m.y - (a.y + b.y) * 0.5f;
    const float along = std::fabs(vx * ux + vy * uy);
    const float across = std::fabs(vx * uy - vy * ux);
    return across < kSameLineDistance && along > kSameLineShift * width;
}

// Distance from the fitted line. Points that admit no fit all coincide, so every one
// of them lies on the line.
float DistanceFromFit(const VXLine& line, VXPoint p) {
    return line.valid ? VXPointDistanceFromLine(p, line.start, line.end) : 0.0f;
}

// Drops, one at a time, the candidate of type t farthest off the two edge lines while
// one lies more than 2 px off; never below `keep` candidates of the type.
void RemoveStrays(std::vector<VXOnedCharResult>& candidates, int t) {
    int c = static_cast<int>(std::count_if(candidates.begin(), candidates.end(),
                                           [t](const VXOnedCharResult& k) { return k.type == t; }));
    if (c < 4) return;
    const int keep = c < 8 ? 3 : c / 2;
    std::vector<VXPoint> starts, ends;
    while (true) {
        starts.clear();
        ends.clear();
        for (const VXOnedCharResult& k : candidates) {
            if (k.type != t) continue;
            starts.push_back(k.startEdge);
            ends.push_back(k.endEdge);
        }
        const VXLine s = VXLineFromPointsArray(&starts, 0);
        const VXLine e = VXLineFromPointsArray(&ends, 0);
        float worst = 0.0f;
        int chosen = -1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].type != t) continue;
            const float ds = DistanceFromFit(s, candidates[i].startEdge);
            const float de = DistanceFromFit(e, candidates[i].endEdge);
            if ((ds > kStrayDistance || de > kStrayDistance) && ds + de > worst) {
                worst = ds + de;
                chosen = static_cast<int>(i);
            }
        }
        if (chosen < 0) return;
        candidates.erase(candidates.begin() + chosen);
        if (--c <= keep) return;
    }
}

// Quiet-zone vote and ratio averages of a member that joins a block.
void CountMember(VXCharacterBlock& g, VXOnedCharResult& k) {
    g.votes += k.quietZone == 1 ? 1 : -1;
    g.leadingRatio = (g.leadingRatio + k.leadingRatio) * 0.5f;
    g.trailingRatio = (g.trailingRatio + k.trailingRatio) * 0.5f;
    g.frameEdgeRuns |= k.frameEdgeRuns;
    AddThresholdQualityCharacters(g, k);
}

VXCharacterBlock NewBlock(const VXOnedCharResult& k) {
    VXCharacterBlock b;
    b.corners[0] = k.startEdge;
    b.corners[1] = k.endEdge;
    b.corners[2] = k.startEdge;
    b.corners[3] = k.endEdge;
    b.threshold = -1;
    b.direction = k.direction;
    b.value = k.value;
    b.valueAfterStart = k.valueAfterStart;
    b.type = k.type;
    b.colour = k.colour;
    b.elements = k.elements;
    b.level = k.level;
    b.barsAngle = k.barsAngle;
    b.initialBarsAngle = k.barsAngle;
    b.valid = 1;
    b.lines = 1;
    b.parent = kVXNoParent;
    b.votes = k.quietZone;
    b.leadingRatio = k.leadingRatio;
    b.trailingRatio = k.trailingRatio;
    b.frameEdgeRuns = k.frameEdgeRuns;
    b.quality = k.score;
    b.qualities = k.qualities;
    return b;
}

}  // namespace

void OnedBase::GroupCharacterCache(VXCharacterType type, int mode) {
    if (mode == 1) {
        std::vector<int> types;
        for (const VXOnedCharResult& k : candidates)
            if (std::find(types.begin(), types.end(), k.type) == types.end()) types.push_back(k.type);
        for (int t : types) RemoveStrays(candidates, t);
    }

    const bool anyType = type == VXCharAnyType;
    // A start read with characters after it may lie further from its block: the block
    // was made from the start's own width, not the wider start-and-character read.
    const float reach = type == VXCharStart && charactersAfterStart != 0 ? 2.5f : 1.0f;
    for (VXOnedCharResult& k : candidates) {
        if (!anyType && k.type != type) continue;
        const VXPoint m = VXCandidateMidpoint(k);
        bool taken = false;
        for (VXCharacterBlock& g : groups) {
            if (!VXSameKind(g, k, charactersAfterStart)) continue;
            if (VXInsideBlock(g, m)) {
                CountMember(g, k);
                taken = true;
                break;
            }
            const float d1 = VXDistanceBetweenTwoPoints(m, VXBlockM01(g));
            const float d2 = VXDistanceBetweenTwoPoints(m, VXBlockM23(g));
            if (!anyType && std::min(d1, d2) > reach * k.width) continue;
            if (VXPositiveDeviation(std::min(VXBlockSide01(g), VXBlockSide23(g)), k.width) > 1.5f) continue;
            bool side01;
            if (d1 < d2)
                side01 = true;
            else if (d1 > d2)
                side01 = false;
            else
                side01 = VXOnPositiveSideOf01(g, k.startEdge);
            const int first = side01 ? 0 : 2;
            if (ElsewhereOnSideLine(g.corners[first], g.corners[first + 1], m, k.width)) continue;
            VXSetBlockSide(g, side01, k);
            CountMember(g, k);
            g.lines += 1;
            g.quality += k.score;
            taken = true;
            break;
        }
        if (!taken) groups.push_back(NewBlock(k));
    }
}
