// Joining blocks of one grouping pass that overlap or continue one another along the
// bars, and dropping blocks too thin to be real.
#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "oned/OnedBase.h"
#include "oned/OnedBlockGeometry.h"

namespace {

constexpr float kMinOverlapSpan = 3.0f;
constexpr float kNearbyAngle = 0.3f;
constexpr float kNearbyAlongNormal = 0.2f;

// Intersection of the diagonals 0-3 and 1-2, or the midpoint of 0 and 3 when they do
// not cross.
VXPoint BlockCentre(const VXCharacterBlock& b) {
    const VXPoint c = VXLineIntersection(b.corners[0], b.corners[3], b.corners[1], b.corners[2]);
    if (c.x == kVXNoIntersection && c.y == kVXNoIntersection) return VXMiddlePoint(b.corners[0], b.corners[3]);
    return c;
}

// `into` takes over the members of `from`, which stays in its list marked invalid.
void Absorb(VXCharacterBlock& into, VXCharacterBlock& from) {
    from.valid = 0;
    into.lines += from.lines;
    into.quality += from.quality;
    into.votes += from.votes;
    into.leadingRatio = (into.leadingRatio + from.leadingRatio) * 0.5f;
    into.trailingRatio = (into.trailingRatio + from.trailingRatio) * 0.5f;
    into.frameEdgeRuns |= from.frameEdgeRuns;
    AddThresholdQualityCharacters(into, from);
}

}  // namespace

bool OnedBase::BlocksOverlap(VXCharacterBlock* a, VXCharacterBlock* b) {
    if (!VXSameKind(*a, *b, charactersAfterStart)) return false;
    if (VXBlockSpan(*a) < kMinOverlapSpan || VXBlockSpan(*b) < kMinOverlapSpan) return false;
    return VXInsideBlock(*a, VXBlockM01(*b)) || VXInsideBlock(*a, VXBlockM23(*b)) ||
           VXInsideBlock(*b, VXBlockM01(*a)) || VXInsideBlock(*b, VXBlockM23(*a));
}

// Two parts of one character seen on separate groups of lines: same bar angle, centres
// along the bars' normal, and a gap between their nearest sides no wider than the
// character.
bool OnedBase::BlocksNearby(VXCharacterBlock* a, VXCharacterBlock* b) {
    if (!VXSameKind(*a, *b, charactersAfterStart)) return false;
    if (std::min(VXMinAnglesDifference2Pi(a->barsAngle, b->initialBarsAngle),
                 VXMinAnglesDifference2Pi(a->initialBarsAngle, b->barsAngle)) > kNearbyAngle)
        return false;
    const VXPoint ca = BlockCentre(*a);
    const VXPoint cb = BlockCentre(*b);
    const float alpha = std::atan2(cb.y - ca.y, cb.x - ca.x);
    if (VXMinAnglesDifferencePi(alpha, a->barsAngle + kVXPiF / 2) > kNearbyAlongNormal ||
        VXMinAnglesDifferencePi(alpha, b->barsAngle + kVXPiF / 2) > kNearbyAlongNormal)
        return false;
    const VXPoint sidesA[2] = {VXBlockM01(*a), VXBlockM23(*a)};
    const VXPoint sidesB[2] = {VXBlockM01(*b), VXBlockM23(*b)};
    float gap = 100000.0f;
    for (const VXPoint& p : sidesA)
        for (const VXPoint& q : sidesB) gap = std::min(gap, VXDistanceBetweenTwoPoints(p, q));
    return gap <= std::min(VXBlockSide01(*a), VXBlockSide01(*b));
}

// The joined block keeps a's side farthest from b and takes b's side of the other
// label: blocks grown in one reading direction label their sides alike.
void OnedBase::BlocksUnion(VXCharacterBlock* a, VXCharacterBlock* b) {
    const VXPoint a01 = VXBlockM01(*a), a23 = VXBlockM23(*a);
    const VXPoint b01 = VXBlockM01(*b), b23 = VXBlockM23(*b);
    struct Pair {
        VXPoint p, q;
        int side;  // 0: a's side 01 is the far one, 1: its side 23
    };
    const Pair pairs[4] = {{a01, b01, 0}, {a01, b23, 0}, {a23, b01, 1}, {a23, b23, 1}};
    float farthest = 0.0f;
    int side = -1;  // all four distances 0
    for (const Pair& pr : pairs) {
        const float d = VXDistanceBetweenTwoPoints(pr.p, pr.q);
        if (d > farthest) {
            farthest = d;
            side = pr.side;
        }
    }

    // Blocks whose side midpoints all coincide give no direction to join along.
    if (side == -1) return;
    if (VXInsideBlock(*b, a01) && VXInsideBlock(*b, a23)) {
        Absorb(*b, *a);
        return;
    }
    if (!(VXInsideBlock(*a, b01) && VXInsideBlock(*a, b23))) {
        const int first = side == 1 ? 0 : 2;
        a->corners[first] = b->corners[first];
        a->corners[first + 1] = b->corners[first + 1];
    }
    Absorb(*a, *b);
}

void OnedBase::MergeBlocks(int) {
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = i + 1; j < groups.size(); ++j) {
            VXCharacterBlock& a = groups[i];
            VXCharacterBlock& b = groups[j];
            if (a.valid != 1 || b.valid != 1 || a.parent != b.parent) continue;
            if (BlocksOverlap(&a, &b) || BlocksNearby(&a, &b)) BlocksUnion(&a, &b);
        }
    }
    for (VXCharacterBlock& g : groups)
        if (g.valid != 0) GetBestThreshold(g);
}

void OnedBase::CleanupBlocks(float minSpan) {
    // Where even a block seen on every line would be thinner than asked for (a frame a
    // few pixels high), one seen on half of them is tall enough.
    auto within = [this](float span) { return linesSpan >= 0.0f && linesSpan < span ? 0.5f * linesSpan : span; };
    if (groups.size() >= 2) {
        const float need = within(minSpan);
        for (VXCharacterBlock& g : groups) {
            if (g.valid != 1) continue;
            if (VXDistanceBetweenTwoPoints(g.corners[0], g.corners[2]) < need ||
                VXDistanceBetweenTwoPoints(g.corners[1], g.corners[3]) < need)
                g.valid = 0;
        }
        return;
    }
    // A lone block is kept even when thin, except a stop that has no height at all.
    const float stopNeed = 2.0f * within(1.0f);
    for (VXCharacterBlock& g : groups) {
        if (g.type == VXCharStop &&
            VXDistanceBetweenTwoPoints(g.corners[0], g.corners[2]) +
                    VXDistanceBetweenTwoPoints(g.corners[1], g.corners[3]) <
                stopNeed)
            g.valid = 0;
    }
}
