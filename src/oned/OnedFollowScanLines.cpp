// Following characters on the region's own scan lines: each line that crosses a
// block's end edge is split again near the block's threshold, the run starting at
// the crossing is matched, and what agrees across lines becomes the block's children.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/VXBarsAngle.h"
#include "core/VXFloatKeys.h"
#include "core/VXGeometry.h"
#include "oned/OnedBase.h"
#include "oned/OnedChecked.h"
#include "oned/OnedFollowingShared.h"

namespace {

constexpr float kEdgeReach = 3.0f;     // pixels between the block's end edge and the next run
constexpr float kFollowTolerance = 1.7f;
constexpr int kMaxLinesPerBlock = 20;

bool OnLine(const VXPoint& p) { return p.x > 0.0f && p.y > 0.0f; }

// Index of the edge nearest to the distance d0 from edge 0, by binary search over the
// edges (which lie in order along the line); -1 when the line has none.
int NearestEdge(const ScanLine* line, float d0) {
    const VXPoint e0 = VXElementEdge(line, 0);
    int lo = 0, hi = line->elements.count - 1, k = -1;
    float best = 999999.0f;
    while (lo <= hi) {
        const int m = lo + (hi - lo) / 2;
        const float dm = VXDistanceBetweenTwoPoints(VXElementEdge(line, m), e0);
        if (std::fabs(dm - d0) < best) {
            best = std::fabs(dm - d0);
            k = m;
        }
        if (dm > d0)
            hi = m - 1;
        else
            lo = m + 1;
    }
    return k;
}

// What the checks of one pass cached on one line: a range of the candidate cache, and
// what the pass read them at.
struct PassFinds {
    const ScanLine* line;
    int threshold;
    int element;
    int runs;
    float across;  // the fixed coordinate of the line's edges (y along a row, x down a column)
    size_t begin;
    size_t end;
};

// The line whose samples the line took; the line itself when it read its own.
const ScanLine* SampleSource(const ScanLine* line) { return line->Twin() != nullptr ? line->Twin() : line; }

// Along a frame one pixel high (wide) every line steps along the one row (column) and
// keeps its own fixed coordinate across it.
bool AlongRow(const ScanLine* line) { return line->stepY == 0.0f; }
float CrossCoordinate(const ScanLine* line, VXPoint p) { return AlongRow(line) ? p.y : p.x; }
VXPoint PlacedAcross(const ScanLine* line, VXPoint p, float across) {
    (AlongRow(line) ? p.y : p.x) = across;
    return p;
}

// Whether a child's start edge lies beside some stretch of its block's end edge, seen
// along the bars: a symbol's neighbouring characters are crossed by common lines. The
// lines searched reach a little past the block's ends, and a child found there alone
// and grown along its bars can lie wholly beyond them: where two symbols overlap, the
// union of their bars forms characters that lead from one symbol into the other.
bool SharesStretch(const VXCharacterBlock& block, const VXCharacterBlock& child) {
    const std::pair<float, float> t = VXStretchAlongEnd(block, child);
    return t.second > 0.0f && t.first < 1.0f;
}

}  // namespace

int OnedBase::CheckNextCharacterOnScanlines(int b) {
    if (!VXMayFollow(*this, b) || scanLines == nullptr || scanLines->empty()) return -1;
    const VXCharacterBlock block = blocks[b];  // a copy: `blocks` grows below
    if (charactersAfterStart != 0 && block.level == 1 && block.parent >= 0 &&
        static_cast<size_t>(block.parent) < blocks.size() && blocks[block.parent].valueAfterStart != block.value)
        return -1;

    const float step = VXGetLineStepForDecodingSpeed(VXOnedSpeed(config));
    candidates.clear();
    groups.clear();
    const VXPoint p0 = block.corners[0], p1 = block.corners[1], p2 = block.corners[2], p3 = block.corners[3];
    const float width0 = VXDistanceBetweenTwoPoints(p0, p1);
    float w = width0;
    if (block.type == VXCharStart && startElements > 0)
        w = w / static_cast<float>(startElements) * static_cast<float>(elementsPerCharacter);
    const float h = VXDistanceBetweenTwoPoints(p1, p3);
    const std::vector<ScanLine*>& lines = *scanLines;
    const int lineCount = static_cast<int>(lines.size());
    auto isLine = [&](int i) { return i >= 0 && i < lineCount && lines[i] != nullptr; };

    // The scan lines that cross the block's end edge.
    if (!(lineSpacing > 0.0f)) return -1;
    const VXPoint x0 = VXLineIntersection(p1, p3, lines[0]->start, lines[0]->end);
    int i1 = 0, i3 = 0;
    if (!VXOnedToInt(std::min(VXDistanceBetweenTwoPoints(p1, x0) / lineSpacing, 1e6f), i1) ||
        !VXOnedToInt(std::min(VXDistanceBetweenTwoPoints(p3, x0) / lineSpacing, 1e6f), i3))
        return -1;
    const int lo = std::min(i1, i3), hi = std::max(i1, i3);
    int first = lo + 2, last = hi - 2;
    for (int i = lo + 2; i >= lo - 4; --i) {
        if (!isLine(i)) continue;
        if (!OnLine(VXLineSegmentIntersection(p1, p3, lines[i]->start, lines[i]->end))) break;
        first = std::min(first, i);
    }
    for (int i = hi - 2; i <= hi + 4; ++i) {
        if (!isLine(i)) continue;
        if (!OnLine(VXLineSegmentIntersection(p1, p3, lines[i]->start, lines[i]->end))) break;
        last = std::max(last, i);
    }

    // Tall blocks are sampled on fewer of their lines.
    int n = 0;
    VXOnedToInt(w > 0.0f ? std::min(h / w * 4.0f, 100.0f) : 0.0f, n);
    if (n < 4) n = 3;
    n = std::min(n, kMaxLinesPerBlock);
    const int span = last - first;
    const int skip = span / n <= 0 ? 0 : span / n - 1;
    int margin = span / 5;
    if (margin < 3) margin = 2;
    first -= margin;
    last += margin;

    const VXFollowRequest request = VXFollowRequestAfter(*this, block, true);
    const int level = block.level + 1;
    const float farDistance = block.elements > 0 ? 2.0f * (width0 / static_cast<float>(block.elements)) : 0.0f;

    // Along a frame one pixel high (wide) the lines took their samples from one line and
    // split them alike, their edges differing only in the fixed coordinate across the
    // frame. The checks read a pattern's run widths and colours, its two edges and the
    // bar direction measured between them: a pass that meets the same run at the same
    // threshold as a pass on an earlier line finds what that one found, moved across onto
    // this line (the edges keep their distance), wherever the bar directions there are
    // kept under the same key and the lines run alike. Its candidates are cached again
    // so moved, in the same order; elsewhere the checks run. The line geometry (where the
    // block's edge crosses the line, the run found there) is worked out on every line.
    std::vector<PassFinds> finds;
    auto findsFor = [&](const ScanLine* line, int t, int element, int count) -> const PassFinds* {
        if (!twinLines || barsAngleMemo == nullptr || image == nullptr) return nullptr;
        const float across = CrossCoordinate(line, VXElementEdge(line, 0));
        for (const PassFinds& f : finds) {
            const ScanLine* other = f.line;
            if (f.threshold != t || f.element != element || f.runs != count ||
                SampleSource(other) != SampleSource(line) || !VXSameBits(other->angle, line->angle) ||
                !VXSameBits(other->stepX, line->stepX) || !VXSameBits(other->stepY, line->stepY) ||
                !VXSameBits(other->spacing, line->spacing))
                continue;
            bool alike = true;
            for (size_t c = f.begin; c < f.end && alike; ++c) {
                const VXOnedCharResult& r = candidates[c];
                alike = VXSameBits(CrossCoordinate(line, r.startEdge), f.across) &&
                        VXSameBits(CrossCoordinate(line, r.endEdge), f.across) &&
                        VXBarsAngleMemo::SameKey(image, r.startEdge, r.endEdge,
                                                 PlacedAcross(line, r.startEdge, across),
                                                 PlacedAcross(line, r.endEdge, across));
            }
            if (alike) return &f;
        }
        return nullptr;
    };

    // One pass over one line at one threshold: the run that begins where the block's
    // end edge crosses the line is matched; what matches goes to the cache.
    auto pass = [&](ScanLine* line, int t) {
        const int count = line->GetElementsByThreshold(static_cast<float>(t), -1, 1);
        if (count <= 0) return;
        const VXPoint x = VXLineIntersection(p1, p3, line->start, line->end);
        const int k = NearestEdge(line, VXDistanceBetweenTwoPoints(VXElementEdge(line, 0), x));
        if (k <= 0) return;

        int wFirst = k - 1, wLast = k + 1;
        if (request.far) {
            wFirst = block.direction > 0 ? k - 1 : k - 2;
            wLast = block.direction > 0 ? k + 2 : k + 1;
        }
        int element = -1;
        float best = 9999.0f;
        for (int e = std::max(wFirst, 0); e <= wLast; ++e) {
            const int j = block.direction < 0 ? e - 1 : e;
            if (!VXHasElement(line, j)) continue;
            const float dist = VXDistanceBetweenTwoPoints(VXElementEdge(line, e), x);
            if (request.far ? !(dist > farDistance) : j == 0) continue;
            if (dist < best && VXElementColour(line, j) == request.colour) {
                best = dist;
                element = j;
            }
        }
        if (element < 0 || (!request.far && best > kEdgeReach)) return;

        if (const PassFinds* found = findsFor(line, t, element, count)) {
            const float across = CrossCoordinate(line, VXElementEdge(line, 0));
            for (size_t c = found->begin; c < found->end; ++c) {
                VXOnedCharResult r = candidates[c];
                r.startEdge = PlacedAcross(line, r.startEdge, across);
                r.endEdge = PlacedAcross(line, r.endEdge, across);
                AddResultToCache(std::move(r));
            }
            return;
        }
        const size_t begin = candidates.size();
        if (request.type != 0) {
            CheckCharacter(line, element, element, block.direction, request.colour, width0 / step, kFollowTolerance,
                           1, level, request.type, -1, nullptr);
        } else if (hasAddOn) {
            for (int type : {VXCharUpcEEnd, VXCharCentreGuard, VXCharStop, VXCharData})
                CheckCharacter(line, element, element, block.direction, request.colour, -1.0f, kFollowTolerance, 1,
                               level, type, -1, nullptr);
        } else {
            const float f = VXNextWidthFactor(*this, block);
            const VXOnedCharResult found = CheckCharacter(line, element, element, block.direction, request.colour,
                                                          f * width0 / step, kFollowTolerance, 1, level, -1, b, nullptr);
            if (gapInWidth && found.value < 0) {
                const float ws = stopWidthRatio > 0.0f && line->spacing > 0.0f
                                     ? width0 / stopWidthRatio / line->spacing
                                     : static_cast<float>(stopElements) * width0 /
                                           static_cast<float>(std::max(elementsPerCharacter, 1));
                CheckStop(line, element, element, block.direction, request.colour, ws, kFollowTolerance, 1, level, b);
            }
        }
        if (twinLines)
            finds.push_back(
                {line, t, element, count, CrossCoordinate(line, VXElementEdge(line, 0)), begin, candidates.size()});
    };

    float lastAngle = 0.0f;
    // Lines outside the list would be skipped one by one, so the walk may start at the
    // first real line.
    for (int i = std::max(first, 0); i <= std::min(last, lineCount - 1); ++i) {
        if (!isLine(i)) continue;
        ScanLine* line = lines[i];
        lastAngle = line->angle;
        for (int t : {block.threshold - followThresholdStep, block.threshold, block.threshold + followThresholdStep}) {
            pass(line, t);
            // Away from the block's ends, lines are skipped.
            if (i - first > 2 * margin && last - i > 2 * margin) i += skip;
        }
    }
    if (candidates.empty()) return -1;

    GroupCharacterCache(VXCharAnyType, 1);
    MergeBlocks(0);
    CleanupBlocks(5.0f);
    const float cx = 10000.0f * std::cos(lastAngle), cy = 10000.0f * std::sin(lastAngle);

    std::vector<int> list;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!groups[g].valid) continue;
        ExpandBlock(&groups[g], groups[g].level);
        VXCharacterBlock& grown = groups[g];
        if (grown.lines < minBlockLines) continue;
        if (!SharesStretch(block, grown)) continue;
        grown.parent = b;
        // Deep in a chain, a child must lie beyond the block, seen from the block's own
        // parent along the scan direction, not back towards it.
        if (block.level >= 3 && block.parent >= 0 && static_cast<size_t>(block.parent) < blocks.size()) {
            const VXCharacterBlock& parent = blocks[block.parent];
            const VXPoint m = VXMiddlePoint(parent.corners[0], parent.corners[3]);
            VXPoint far = m;
            far.x += cx;
            far.y += cy;
            const VXPoint xa = VXLineIntersection(m, far, p0, p2);
            const VXPoint xb = VXLineIntersection(m, far, grown.corners[0], grown.corners[2]);
            if (VXDistanceBetweenTwoPoints(xb, xa) >= VXDistanceBetweenTwoPoints(xb, m)) {
                grown.valid = 0;
                continue;
            }
        }
        if (!VXFollowBudgetLeft(*this)) break;
        blocks.push_back(grown);
        list.push_back(static_cast<int>(blocks.size()) - 1);
    }
    const std::vector<int> all = list;
    VXPruneSameType(blocks, list);
    VXDropDisagreeing(blocks, all, list, disagreeingTie);
    if (disagreeingTie > 0.0f) VXDropConfined(blocks, block, all, list);

    for (int c : list) {
        if (blocks[c].valid && block.level <= kVXMaxFollowLevel) CheckNextCharacterOnScanlines(c);
        blocks[b].children.push_back(c);
    }
    return -1;
}
