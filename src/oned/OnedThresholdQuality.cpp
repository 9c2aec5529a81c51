// Per-threshold matching errors of candidates and blocks, and the choice of a block's
// grey threshold from them.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "oned/OnedBase.h"
#include "oned/OnedChecked.h"

namespace {

// One entry per threshold: a reading at a threshold already listed adds to it.
void MergeQualities(std::vector<ThresholdQuality>& target, const std::vector<ThresholdQuality>& source) {
    for (const ThresholdQuality& e : source) {
        auto f = std::find_if(target.begin(), target.end(),
                              [&](const ThresholdQuality& q) { return q.threshold == e.threshold; });
        if (f == target.end()) {
            target.push_back(e);
            continue;
        }
        f->sum += e.sum;
        f->count += e.count;
        f->mean = f->sum / f->count;
    }
}

// An entry whose mean error is 2 or more carries no weight. Written so that a NaN
// mean also weighs nothing.
float ThresholdWeight(const ThresholdQuality& q) {
    const float w = 2.0f - q.mean;
    return w > 0.0f ? w : 0.0f;
}

// `quality` of a block whose thresholds carry no weight.
constexpr float kUnweightedQuality = 10000.0f;

}  // namespace

ThresholdQuality OnedBase::MakeThresholdQuality(int threshold, float error, int count) {
    ThresholdQuality q;
    q.threshold = threshold;
    q.sum = error;
    q.mean = error / count;
    q.count = count;
    return q;
}

void AddThresholdQualityCharacters(VXCharacterBlock& target, const VXOnedCharResult& source) {
    MergeQualities(target.qualities, source.qualities);
}

void AddThresholdQualityCharacters(VXCharacterBlock& target, VXCharacterBlock& source) {
    MergeQualities(target.qualities, source.qualities);
}

void AddThresholdQualityCharacters(VXOnedCharResult& target, VXOnedCharResult& source) {
    MergeQualities(target.qualities, source.qualities);
}

// The error-weighted mean of the thresholds decides, but the block takes the listed
// threshold nearest to it: one at which its members really matched.
int OnedBase::GetBestThreshold(VXCharacterBlock& block) {
    float totalWeight = 0.0f;
    float weightedThresholds = 0.0f;
    float maxWeight = 0.0f;
    for (const ThresholdQuality& q : block.qualities) {
        const float w = ThresholdWeight(q);
        totalWeight += q.count * w;
        weightedThresholds += q.threshold * (q.count * w);
        maxWeight = std::max(maxWeight, w);
    }
    int target = -1;
    if (totalWeight > 0.0f && VXOnedToInt(weightedThresholds / totalWeight, target)) {
        block.quality = block.lines * (1.0f / maxWeight);
    } else if (unweightedThresholdKeepsLines != 0 && !block.qualities.empty()) {
        // The matcher accepts readings whose error reaches 2 and more, which the
        // weights above do not count: such a block keeps the lines that saw it, at the
        // threshold of its least mean error (the first of equals), and ranks per line
        // as an unweighted block always did.
        const auto least = std::min_element(block.qualities.begin(), block.qualities.end(),
                                            [](const ThresholdQuality& a, const ThresholdQuality& b) {
                                                return a.mean < b.mean;
                                            });
        block.threshold = least->threshold;
        block.quality = static_cast<float>(block.lines) * kUnweightedQuality;
        return block.threshold;
    } else {
        target = -1;
        block.lines = 1;
        block.quality = kUnweightedQuality;
    }
    int bestDistance = -1;
    for (const ThresholdQuality& q : block.qualities) {
        const int d = std::abs(q.threshold - target);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            block.threshold = q.threshold;
        }
    }
    return block.threshold;
}
