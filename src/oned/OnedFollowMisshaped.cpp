// Following characters of bent or perspective-distorted symbols: short new lines start
// at each block's end edge and run along the block's own bar direction, so every
// character is read across its own bars.
#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "oned/OnedBase.h"
#include "oned/OnedChecked.h"
#include "oned/OnedFollowingShared.h"

namespace {

constexpr float kFollowTolerance = 1.7f;
constexpr float kEdgeReach = 5.0f;  // pixels between the block's end and the next run
constexpr int kMaxLinesPerBlock = 20;
constexpr int kRunsPerLine = 20;
constexpr float kStopReach = 2.5f;           // stop lines, in character widths
constexpr float kStopCrossTolerance = 1.5f;  // a stop's width against its character's

// Lines laid across a block of height h for characters of width w: 3 to 20, more for
// tall blocks.
int LinesFor(float h, float w) {
    int n = 0;
    VXOnedToInt(w > 0.0f ? std::min(2.0f * h / w, 100.0f) : 0.0f, n);
    if (n < 4) n = 3;
    return std::min(n, kMaxLinesPerBlock);
}

// Among runs 1 to 3 of the line's latest split, the one of the given colour that begins
// nearest `at`; -1 when none begins within kEdgeReach of it.
int NearestRunStart(ScanLine* line, VXPoint at, int colour) {
    int edge = -1;
    float best = 0.0f;
    for (int e = 1; e <= 3; ++e) {
        if (VXElementColour(line, e) != colour) continue;
        const float dist = VXDistanceBetweenTwoPoints(VXElementEdge(line, e), at);
        if (edge < 0 || dist < best) {
            edge = e;
            best = dist;
        }
    }
    return edge >= 0 && best > kEdgeReach ? -1 : edge;
}

VXPoint Along(VXPoint p, float angle, float distance) {
    p.x += distance * std::cos(angle);
    p.y += distance * std::sin(angle);
    return p;
}

}  // namespace

int OnedBase::CheckNextCharacter(int b) {
    if (!VXMayFollow(*this, b)) return -1;
    const VXCharacterBlock block = blocks[b];  // a copy: `blocks` grows below
    candidates.clear();
    groups.clear();

    const VXPoint p0 = block.corners[0], p1 = block.corners[1], p2 = block.corners[2], p3 = block.corners[3];
    float w = VXDistanceBetweenTwoPoints(p0, p1);
    if (block.type == VXCharStart && startElements > 0)
        w = w / static_cast<float>(startElements) * static_cast<float>(elementsPerCharacter);
    if (block.type == VXCharAddOnDelimiter) w *= 3.5f;
    if (block.type == VXCharAddOnStart) w *= 2.0f;
    const float h = VXDistanceBetweenTwoPoints(p1, p3);
    const float step = VXGetLineStepForDecodingSpeed(VXOnedSpeed(config));
    const int n = LinesFor(h, w);
    const VXPoint move0{(p2.x - p0.x) / static_cast<float>(n), (p2.y - p0.y) / static_cast<float>(n)};
    const VXPoint move1{(p3.x - p1.x) / static_cast<float>(n), (p3.y - p1.y) / static_cast<float>(n)};

    // Lines reach further when a stop may come next: it is longer than a character
    // with its quiet zone.
    float reach = block.type == VXCharStart || IsStopExpectedAtPosition(block.level + 1) || block.votes > 0 ? 3.5f : 2.0f;
    float backOff = 1.5f;
    const VXFollowRequest request = VXFollowRequestAfter(*this, block, false);
    const int level = block.level + 1;
    const bool stopKind = block.type == VXCharStop || block.type == VXCharUpcEEnd;
    const int sharpen = region != nullptr && region->sharpness >= 25.0f ? 1 : 0;

    // The walk of the block's threshold, then one following step to each side of it:
    // where light changes along the symbol the block's own threshold may merge the
    // runs of the next character, and scan-line following tries those neighbours on
    // every line too.
    std::vector<int> thresholds;
    for (int s = 0; s <= 2 * extraThresholdSteps; ++s) {
        const int k = (s + 1) / 2;
        thresholds.push_back(block.threshold + (s % 2 == 1 ? k : -k) * thresholdStep);
    }
    VXAddNeighbourThresholds(*this, block.threshold, thresholds);
    VXPoint a0 = p0, a1 = p1;
    for (int line = 0; line < n; ++line, a0.x += move0.x, a0.y += move0.y, a1.x += move1.x, a1.y += move1.y) {
        const float along = std::atan2(a1.y - a0.y, a1.x - a0.x);
        const float charWidth = VXDistanceBetweenTwoPoints(a0, a1);
        if (stopKind && hasAddOn) {
            // An add-on lies beyond a gap: start the line back inside the stop.
            backOff = -static_cast<float>(addOnGapFactor) * charWidth * (block.type == VXCharUpcEEnd ? 0.7f : 1.0f);
            reach = 12.0f;
        }
        ScanLine probe;
        probe.region = region;
        probe.frameEdgeLightRuns = 1;
        probe.Construct(image, Along(a1, along, -backOff), Along(a1, block.barsAngle, reach * w), step, sharpen);

        for (int t : thresholds) {
            if (probe.GetElementsByThreshold(static_cast<float>(t), kRunsPerLine, 1) < minStartElements) continue;
            // The run that begins nearest the block's end.
            const int edge = NearestRunStart(&probe, a1, request.colour);

            if (request.type != 0) {
                CheckCharacter(&probe, 1, 3, +1, request.colour, charWidth / step, kFollowTolerance, 1, level,
                               request.type, -1, nullptr);
            } else if (edge < 0) {
                continue;
            } else if (hasAddOn) {
                for (int type : {VXCharUpcEEnd, VXCharCentreGuard, VXCharStop, VXCharData})
                    CheckCharacter(&probe, edge, edge, +1, request.colour, -1.0f / step, kFollowTolerance, 1, level,
                                   type, -1, nullptr);
            } else {
                // After a start the character is predicted through the symbology's width
                // ratio, as scan-line following does: a whole-number quotient of element
                // counts (10 / 4 gives 2) misjudges every 2 of 5 start.
                CheckCharacter(&probe, edge, edge, +1, request.colour,
                               VXNextWidthFactor(*this, block) * charWidth / step, kFollowTolerance, 1, level, -1, -1,
                               nullptr);
            }
        }
    }

    std::vector<int> list;
    if (!candidates.empty()) {
        GroupCharacterCache(VXCharAnyType, 0);
        MergeBlocks(0);
        CleanupBlocks(5.0f);
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!groups[g].valid) continue;
            ExpandBlock(&groups[g], groups[g].level);
            VXCharacterBlock& grown = groups[g];
            if (grown.lines < minBlockLines) continue;
            if (!VXFollowBudgetLeft(*this)) break;
            grown.parent = b;
            grown.threshold = (block.threshold + grown.threshold) / 2;
            blocks.push_back(grown);
            list.push_back(static_cast<int>(blocks.size()) - 1);
        }
        const std::vector<int> all = list;
        VXPruneSameType(blocks, list);
        VXDropDisagreeing(blocks, all, list, disagreeingTie);
        if (disagreeingTie > 0.0f) VXDropConfined(blocks, block, all, list);
        for (int c : list) {
            // Bounded like scan-line following, so a busy image cannot deepen the
            // tree without end.
            if (blocks[c].valid && block.level <= kVXMaxFollowLevel) CheckNextCharacter(c);
            blocks[b].children.push_back(c);
        }
    }
    // A stop the character test cannot match is searched on its own lines: one of
    // another length, or one the decoder tries only where a character fails (Matrix
    // 2 of 5 has a stop as long as a character that is no character row).
    if (stopElements != elementsPerCharacter || gapInWidth) CheckNextStop(b);
    return -1;
}

int OnedBase::CheckNextStop(int b) {
    if (b < 0 || static_cast<size_t>(b) >= blocks.size()) return -1;
    const VXCharacterBlock block = blocks[b];
    if (!block.valid || block.type != VXCharData) return -1;
    candidates.clear();
    groups.clear();

    const VXPoint p0 = block.corners[0], p1 = block.corners[1], p2 = block.corners[2], p3 = block.corners[3];
    const float w = VXDistanceBetweenTwoPoints(p0, p1);
    const float h = VXDistanceBetweenTwoPoints(p1, p3);
    // One line per half character of height, capped like the other following lines.
    int n = 0;
    VXOnedToInt(w > 0.0f ? std::min(2.0f * h / w, static_cast<float>(kMaxLinesPerBlock)) : 1.0f, n);
    n = std::max(1, n);
    const float step = VXGetLineStepForDecodingSpeed(VXOnedSpeed(config));
    const VXPoint move0{(p2.x - p0.x) / static_cast<float>(n), (p2.y - p0.y) / static_cast<float>(n)};
    const VXPoint move1{(p3.x - p1.x) / static_cast<float>(n), (p3.y - p1.y) / static_cast<float>(n)};
    const int sharpen = region != nullptr && region->sharpness >= 25.0f ? 1 : 0;

    const int stopColour = VXFollowRequestAfter(*this, block, false).colour;
    // As for characters: the block's threshold and one following step to each side.
    std::vector<int> thresholds{block.threshold};
    VXAddNeighbourThresholds(*this, block.threshold, thresholds);
    VXPoint a0 = p0, a1 = p1;
    for (int line = 0; line < n; ++line, a0.x += move0.x, a0.y += move0.y, a1.x += move1.x, a1.y += move1.y) {
        VXPoint start = a1;
        start.x -= 0.05f * (a1.x - a0.x);
        start.y -= 0.05f * (a1.y - a0.y);
        ScanLine probe;
        probe.region = region;
        probe.frameEdgeLightRuns = 1;
        // Long enough for the stop and the quiet zone its test asks for: a Code 25
        // stop needs 4 wide bars of light after it, more than 1.5 characters leave.
        probe.Construct(image, start, Along(start, block.barsAngle, kStopReach * w), step, sharpen);
        const float charWidth = VXDistanceBetweenTwoPoints(a0, a1);
        for (int t : thresholds) {
            if (probe.GetElementsByThreshold(static_cast<float>(t), kRunsPerLine, 1) < minStopElements) continue;
            const size_t before = candidates.size();
            CheckStop(&probe, 1, 3, +1, stopColour, charWidth / step, kFollowTolerance, 1, block.level + 1, -1);
            // The stop follows the last character at once, as a character follows the
            // one before it. Along a symbol's ragged top or bottom edge a line can miss
            // the next character's bars and find a stop-like group past them, with a
            // light stretch of that edge for its quiet zone.
            candidates.erase(std::remove_if(candidates.begin() + static_cast<std::ptrdiff_t>(before),
                                            candidates.end(),
                                            [&](const VXOnedCharResult& stop) {
                                                return VXDistanceBetweenTwoPoints(stop.startEdge, a1) > kEdgeReach;
                                            }),
                             candidates.end());
            // The walk from run 1 leaves out a stop whose quiet zone is the line's last
            // run (the line ends in it, as at the frame's edge) unless the stop is run
            // 1: the stop is tried again where the run nearest the block's end begins.
            if (candidates.size() == before) {
                const int edge = NearestRunStart(&probe, a1, stopColour);
                if (edge > 1)
                    CheckStop(&probe, edge, edge, +1, stopColour, charWidth / step, kFollowTolerance, 1,
                              block.level + 1, -1);
            }
            // A decoder that checks its stops against the character before them (on
            // the region's lines that character is read again) gets at least the
            // width test here, where the character lies behind the line's start: a
            // stop read from a symbol's far end, its start seen backwards, is not as
            // wide as a stop.
            if (crossCheckStop) {
                const float ratio = stopWidthRatio > 0.0f ? stopWidthRatio
                                                          : static_cast<float>(elementsPerCharacter) /
                                                                static_cast<float>(std::max(stopElements, 1));
                candidates.erase(std::remove_if(candidates.begin() + static_cast<std::ptrdiff_t>(before),
                                                candidates.end(),
                                                [&](const VXOnedCharResult& stop) {
                                                    return VXPositiveDeviation(stop.width * ratio, charWidth) >
                                                           kStopCrossTolerance;
                                                }),
                                 candidates.end());
            }
        }
    }
    if (candidates.empty()) return -1;

    GroupCharacterCache(VXCharStop, 0);
    MergeBlocks(0);
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g].valid) continue;
        ExpandBlock(&groups[g], 1);
        if (groups[g].lines < minBlockLines) continue;
        if (!VXFollowBudgetLeft(*this)) break;
        groups[g].parent = b;
        blocks.push_back(groups[g]);
        blocks[b].children.push_back(static_cast<int>(blocks.size()) - 1);
    }
    return -1;
}
