// From a start block, following grows a tree of character blocks; here the tree is
// cut into start-to-stop chains, and each chain is handed to the symbology's Decode.
#include <cstdlib>

#include "core/VXGeometry.h"
#include "oned/OnedBase.h"
#include "oned/OnedFollowingShared.h"

namespace {

bool IsStopKind(int type) { return type == VXCharStop || type == VXCharStartStop || type == VXCharUpcEEnd; }

// Chains whose first and last blocks were seen on very different heights are not one
// symbol; MSI, whose characters are easily confused with noise, is held tighter.
constexpr float kHeightRatio = 10.0f;
constexpr float kMsiHeightRatio = 3.0f;
constexpr int kMsiSymbology = 9;

// The point `extra` times the segment from -> to beyond to, on the same line.
VXPoint Beyond(const VXPoint& from, const VXPoint& to, float extra) {
    VXPoint p = to;
    p.x = to.x + (to.x - from.x) * extra;
    p.y = to.y + (to.y - from.y) * extra;
    return p;
}

}  // namespace

int OnedBase::SearchCharacters(int startBlock) {
    if (config != nullptr && config->enableMisshaped1D != 0)
        CheckNextCharacter(startBlock);
    else
        CheckNextCharacterOnScanlines(startBlock);
    path.assign(kVXChainPathLength, 0);
    return 0;
}

int OnedBase::PutNextblock(int a, int depth) {
    if (depth < 0 || static_cast<size_t>(depth) >= path.size()) return 0;
    if (a < 0 || static_cast<size_t>(a) >= blocks.size()) return 0;
    path[depth] = a;

    // Walk back to the start: does the chain hold a stop, and where do the stop and an
    // add-on start lie? Parents come earlier in the list, so the walk ends.
    bool hasStop = false;
    int stopLevel = -1, addOnLevel = -1;
    for (int i = a; i >= 0 && static_cast<size_t>(i) < blocks.size() && blocks[i].level > 0;) {
        const VXCharacterBlock& v = blocks[i];
        if (IsStopKind(v.type)) {
            hasStop = true;
            if (!hasAddOn) break;
            stopLevel = v.level;
        }
        if (v.type == VXCharAddOnStart) addOnLevel = v.level;
        if (v.parent >= i) break;
        i = v.parent;
    }

    const VXCharacterBlock& block = blocks[a];
    bool complete = false;
    if (hasAddOn && addOnLevel >= 0) {
        // A 2-digit add-on ends 3 blocks after its start, a 5-digit one 9 blocks after.
        complete = (addOnLevel == stopLevel + 1 && (depth == addOnLevel + 3 || depth == addOnLevel + 9) &&
                    block.votes > 0) ||
                   (addOnLevel >= 6 && depth == addOnLevel + 9);
    }
    if (hasStop && block.votes > 0 && (IsStopKind(block.type) || block.children.empty() || complete))
        chains.emplace_back(path.begin(), path.begin() + depth + 1);
    if (complete) return a;

    const std::vector<int> children = blocks[a].children;
    for (int child : children) PutNextblock(child, depth + 1);
    return a;
}

int OnedBase::BuildDetectionResults() {
    detectorResults.clear();
    // The start blocks come first in the list; the walk stops at its end.
    for (size_t i = 0; i < blocks.size() && blocks[i].type == VXCharStart; ++i) PutNextblock(static_cast<int>(i), 0);

    const float limit = symbology == kMsiSymbology ? kMsiHeightRatio : kHeightRatio;
    for (const std::vector<int>& chain : chains) {
        if (chain.empty()) continue;
        VXOnedDetectorResult r;
        for (int index : chain) {
            r.values.push_back(blocks[index].value);
            r.blockIndices.push_back(index);
        }
        // The outline: along the first line from start to end, back along the last.
        for (int index : chain) {
            r.locationPoints.push_back(blocks[index].corners[0]);
            r.locationPoints.push_back(blocks[index].corners[1]);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            r.locationPoints.push_back(blocks[*it].corners[3]);
            r.locationPoints.push_back(blocks[*it].corners[2]);
        }

        const VXCharacterBlock& first = blocks[chain.front()];
        const VXCharacterBlock& last = blocks[chain.back()];
        const float hf = VXDistanceBetweenTwoPoints(first.corners[0], first.corners[2]);
        const float hl = VXDistanceBetweenTwoPoints(last.corners[0], last.corners[2]);
        if (!(hf > 0.0f && hl > 0.0f && hl / hf < limit && hf / hl < limit)) continue;

        Decode(&r);
        if (r.valid == 0) continue;
        r.location[0] = first.corners[0];
        r.location[1] = last.corners[1];
        r.location[2] = last.corners[3];
        r.location[3] = first.corners[2];
        // The stop's quiet-zone test saw the terminating bar after it: the symbol ends
        // where that bar ends, a stop's width times the bar's share beyond the stop on
        // each outer line. The outline's end points move with the corners.
        if (terminatingBarModules > 0 && stopMatchedModules > 0 && chain.size() > 1 && IsStopKind(last.type)) {
            const float extra = static_cast<float>(terminatingBarModules) / static_cast<float>(stopMatchedModules);
            r.location[1] = Beyond(last.corners[0], last.corners[1], extra);
            r.location[2] = Beyond(last.corners[2], last.corners[3], extra);
            const size_t endOfFirstLine = 2 * chain.size() - 1;
            r.locationPoints[endOfFirstLine] = r.location[1];
            r.locationPoints[endOfFirstLine + 1] = r.location[2];
        }
        detectorResults.push_back(r);
    }
    return static_cast<int>(chains.size());
}
