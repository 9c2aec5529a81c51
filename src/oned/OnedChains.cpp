// From a start block, following grows a tree of character blocks; here the tree is
// cut into start-to-stop chains, and each chain is handed to the symbology's Decode.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// The stretch of the bars a data character was read on (across the scan lines),
// out of step with its taller neighbour's below this share or above this one.
constexpr float kShortStretch = 0.75f;
constexpr float kLongStretch = 1.6f;
// Stretches that differ by up to a line spacing are in step.
constexpr float kLinesOfNoSign = 1.0f;
// Block expansion probes 4 px apart at first: the pixels a stretch may differ by.
constexpr float kProbesOfNoSign = 8.0f;
// The margin of fit shrinks with the stretch's share, down to this part of it.
constexpr float kLeastMarginShare = 0.5f;
// Pixels across the bars the region's lines must span for characters to be followed
// along the bars (misshaped following): frames one to three pixels thick span less.
constexpr float kMinFollowedSpan = 4.0f;

float Stretch(const VXCharacterBlock& b) { return VXDistanceBetweenTwoPoints(b.corners[0], b.corners[2]); }

// The lines that cross a symbol read all its characters over much the same stretch
// of its bars. A data character read over a much shorter stretch than its taller
// neighbour (the other lines that cross it read nothing there) or a much longer one
// (it took lines that cross something else too) was read where another symbol, a
// fold or a smudge changed its bars, and a neighbour pattern forced onto changed
// bars fits worse than the symbol's own characters. Such a character stands only
// while its least mean error stays within `margin` of the chain's median.
bool CrossedConsistently(const std::vector<VXCharacterBlock>& blocks, const std::vector<int>& chain, float margin,
                         float lineSpacing) {
    if (!(margin > 0.0f) || chain.size() < 3) return true;
    std::vector<float> errors;
    errors.reserve(chain.size());
    for (int index : chain) errors.push_back(VXBestMeanError(blocks[index]));
    std::vector<float> sorted = errors;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const float median = sorted[sorted.size() / 2];
    for (size_t i = 1; i + 1 < chain.size(); ++i) {
        const VXCharacterBlock& b = blocks[chain[i]];
        if (b.type != VXCharData || errors[i] <= median) continue;
        const float taller = std::max(Stretch(blocks[chain[i - 1]]), Stretch(blocks[chain[i + 1]]));
        const float stretch = Stretch(b);
        // Stretches are measured on whole lines and probes: one line or probe step
        // more or less at each end is no sign.
        if (!(taller > 0.0f) || std::fabs(taller - stretch) <= std::max(kLinesOfNoSign * lineSpacing, kProbesOfNoSign))
            continue;
        // The shorter the stretch, the fewer lines agree on the character, and the
        // closer to the chain's own its fit must be.
        const float share = stretch / taller;
        const float allowed = margin * std::clamp(share / kShortStretch, kLeastMarginShare, 1.0f);
        if (errors[i] <= median + allowed) continue;
        if (share < kShortStretch || share > kLongStretch) return false;
    }
    return true;
}

// The point `extra` times the segment from -> to beyond to, on the same line.
VXPoint Beyond(const VXPoint& from, const VXPoint& to, float extra) {
    VXPoint p = to;
    p.x = to.x + (to.x - from.x) * extra;
    p.y = to.y + (to.y - from.y) * extra;
    return p;
}

}  // namespace

int OnedBase::SearchCharacters(int startBlock) {
    // Bars followed along their own length need some length to follow: where the
    // region's lines span under kMinFollowedSpan across the bars (a frame a pixel or
    // three thick), the characters are followed on the lines, as without the option.
    const bool alongBars = linesSpan < 0.0f || linesSpan >= kMinFollowedSpan;
    if (config != nullptr && config->enableMisshaped1D != 0 && alongBars)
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
        if (!CrossedConsistently(blocks, chain, crossingFitMargin, lineSpacing)) continue;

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
