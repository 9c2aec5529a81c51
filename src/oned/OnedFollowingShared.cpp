/*
 * Steps for growing a one-dimensional barcode character by character over a tree of blocks, where
 * blocks name their parents by index into one vector. A block is first checked for whether it may
 * be followed, then its colour, type and width predict the next pattern. The children found are
 * thinned in place as lists of indices; the blocks themselves are not changed. The two tests that
 * compare survivors with their rivals need a copy of the list taken before pruning, because
 * pruning removes those rivals.
 */
#include "oned/OnedFollowingShared.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

bool ValidIndex(const std::vector<VXCharacterBlock>& blocks, int i) {
    return i >= 0 && static_cast<size_t>(i) < blocks.size();
}

bool IsAddOnPart(int type) { return type == VXCharAddOnDelimiter || type == VXCharAddOnStart; }

// A block without lines falls back to its raw quality, which avoids a division by zero.
float ErrorRatio(const VXCharacterBlock& b) { return b.lines > 0 ? b.quality / static_cast<float>(b.lines) : b.quality; }

}  // namespace

std::pair<float, float> VXStretchAlongEnd(const VXCharacterBlock& block, const VXCharacterBlock& child) {
    const VXPoint a = block.corners[1], b = block.corners[3];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN length also takes this exit, ahead of the division.
    if (!(length2 > 0.0f)) return {0.0f, 1.0f};
    // Projection onto the end edge, 0 at corner 1 and 1 at corner 3. With the edge from (100, 0)
    // to (100, 40), child corners at y = 30 and y = 10 give {0.25, 0.75}, whatever their x.
    auto along = [&](VXPoint p) { return ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2; };
    const float t0 = along(child.corners[0]), t2 = along(child.corners[2]);
    return {std::min(t0, t2), std::max(t0, t2)};
}

void VXDropConfined(const std::vector<VXCharacterBlock>& blocks, const VXCharacterBlock& parent,
                    const std::vector<int>& all, std::vector<int>& list) {
    // The test reads `all`, which must be a separate vector: remove_if moves the elements of
    // `list` while it runs.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](int kept) {
                                  const VXCharacterBlock& k = blocks[kept];
                                  const auto ks = VXStretchAlongEnd(parent, k);
                                  for (int other : all) {
                                      const VXCharacterBlock& o = blocks[other];
                                      if (o.type != k.type || o.value == k.value) continue;
                                      const auto os = VXStretchAlongEnd(parent, o);
                                      const float before = ks.first - os.first, after = os.second - ks.second;
                                      // A survivor at 0.3 to 0.6 against a rival at 0 to 1 gives
                                      // 0.3 + 0.4 = 0.7, above 0.25, and is dropped. A rival at
                                      // 0.5 to 1 gives before = -0.2, so it does not enclose the
                                      // survivor, which stays.
                                      if (before > -kVXConfinedSlack && after > -kVXConfinedSlack &&
                                          before + after > kVXConfinedReach) {
                                          return true;
                                      }
                                  }
                                  return false;
                              }),
               list.end());
}

VXFollowRequest VXFollowRequestAfter(const OnedBase& d, const VXCharacterBlock& b, bool parentNeedsLevel) {
    VXFollowRequest r;
    // The pattern after b begins with the colour after b's last run (and its gap).
    r.colour = (d.gapElements + b.elements) % 2 != 0 ? 1 - b.colour : b.colour;
    const bool stopKind = b.type == VXCharStop || b.type == VXCharUpcEEnd;
    if (stopKind && d.hasAddOn) {
        // The second flip passes over the run directly after the stop, so the add-on is sought
        // from the run beyond it.
        r.colour = 1 - r.colour;
        r.type = VXCharAddOnStart;
    }
    if (IsAddOnPart(b.type)) r.type = VXCharData;
    // Comes after the data rule and overrides it: a block whose parent is an add-on part asks for
    // a delimiter, with `far` left false.
    if (b.type != VXCharStart && (!parentNeedsLevel || b.level > 0) && ValidIndex(d.blocks, b.parent) &&
        IsAddOnPart(d.blocks[b.parent].type)) {
        r.type = VXCharAddOnDelimiter;
        return r;
    }
    r.far = r.type == VXCharAddOnStart;
    return r;
}

float VXNextWidthFactor(const OnedBase& d, const VXCharacterBlock& b) {
    // Equal element counts give 1 even where a width ratio is set.
    if (d.elementsPerCharacter == d.startElements || b.type != VXCharStart) return 1.0f;
    if (d.startWidthRatio > 0.0f) return 1.0f / d.startWidthRatio;
    // For example, 6 elements per character after a start of 3 give 2; the max keeps a start of 0
    // elements from dividing by zero.
    return static_cast<float>(d.elementsPerCharacter) / static_cast<float>(std::max(d.startElements, 1));
}

void VXAddNeighbourThresholds(const OnedBase& d, int t, std::vector<int>& thresholds) {
    for (int u : {t + d.followThresholdStep, t - d.followThresholdStep})
        if (std::find(thresholds.begin(), thresholds.end(), u) == thresholds.end()) thresholds.push_back(u);
}

std::vector<int> VXChainValues(const std::vector<VXCharacterBlock>& blocks, int b) {
    std::vector<int> values;
    // Parents always come earlier in the list, so the walk ends.
    for (int i = b; ValidIndex(blocks, i); i = blocks[i].parent) {
        values.push_back(blocks[i].value);
        // The root is known by its level, not by a missing parent; a walk that runs out before
        // level 0 returns an empty list.
        if (blocks[i].level <= 0) {
            std::reverse(values.begin(), values.end());
            return values;
        }
        // A parent at or after its child could make the walk loop for ever.
        if (blocks[i].parent >= i) break;
    }
    return {};
}

void VXPruneSameType(const std::vector<VXCharacterBlock>& blocks, std::vector<int>& list) {
    for (size_t i = 0; i < list.size() && list.size() >= 2; ++i) {
        for (size_t j = list.size(); j-- > 0 && list.size() >= 2;) {
            if (j == i || j >= list.size() || i >= list.size()) continue;
            const VXCharacterBlock& a = blocks[list[i]];
            const VXCharacterBlock& c = blocks[list[j]];
            // The comparison is strict, so blocks with equal ratios all stay: 0.3, 0.2 and 0.2
            // leave both of the 0.2s.
            if (a.type == c.type && ErrorRatio(c) > ErrorRatio(a)) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                // Erasing an earlier entry shifts the list, so i steps back to stay on the same
                // block.
                if (j < i) --i;
            }
        }
    }
}

bool VXMayFollow(OnedBase& d, int b) {
    if (!ValidIndex(d.blocks, b)) return false;
    const VXCharacterBlock& block = d.blocks[b];
    if ((block.type == VXCharStop || block.type == VXCharUpcEEnd) && !d.hasAddOn) return false;
    if (!block.valid) return false;
    // Tested last because it builds the whole chain of values; a start has no characters to judge
    // yet and skips it.
    if (d.useShouldCancel && block.type != VXCharStart && d.ShouldCancel(VXChainValues(d.blocks, b)) != 0) return false;
    return true;
}

float VXBestMeanError(const VXCharacterBlock& b) {
    // A block with no counted threshold keeps the largest float, so it ties only with another such
    // block.
    float best = std::numeric_limits<float>::max();
    for (const ThresholdQuality& q : b.qualities)
        if (q.count > 0) best = std::min(best, q.mean);
    return best;
}

void VXDropDisagreeing(const std::vector<VXCharacterBlock>& blocks, const std::vector<int>& all,
                       std::vector<int>& list, float tie) {
    if (!(tie > 0.0f)) return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](int kept) {
                                  const VXCharacterBlock& k = blocks[kept];
                                  const float e = VXBestMeanError(k);
                                  for (int other : all) {
                                      const VXCharacterBlock& o = blocks[other];
                                      // With a tie of 0.02, means of 0.10 and 0.11 for different
                                      // values drop the survivor; 0.10 and 0.15 keep it.
                                      if (o.type == k.type && o.value != k.value &&
                                          std::fabs(VXBestMeanError(o) - e) <= tie)
                                          return true;
                                  }
                                  return false;
                              }),
               list.end());
}
