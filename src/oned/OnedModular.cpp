#include "oned/OnedModular.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/VXFloatKeys.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "oned/OnedAcross.h"
#include "oned/OnedChecked.h"
#include "oned/OnedQuietWalk.h"

OnedModular::OnedModular(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedBase(image_, config_, region_) {
    // Modular errors add four terms and reach 2.5; clean characters in camera frames
    // differ by half a unit and more.
    crossingFitMargin = 0.6f;
    disagreeingTie = 0.0f;
}

OnedModular::~OnedModular() = default;

void OnedModular::SetModuleWidths(int row, const uint8_t* widths) {
    const int k = elementsPerCharacter;
    if (row < 0 || row >= kVXModularMaxPatterns || k < 1 || k > kVXModularMaxElements) return;
    for (int j = 0; j < k; ++j) moduleWidths[row][j] = widths[j];
    for (int j = 0; j + 1 < k; ++j) pairSums[row][j] = static_cast<float>(widths[j] + widths[j + 1]);
}

namespace {

// Largest deviation, in modules, of one element or pair sum from a table row.
constexpr float kMaxModuleDeviation = 0.6f;
// A character is accepted below this summed matching error.
constexpr float kMaxCharacterScore = 2.5f;

// The k element widths of a pattern starting at run i read in direction d, in
// reading order; false when any of them is not on the line.
bool ReadWidths(const ScanLine* line, int i, int d, int k, float* w, float& sum) {
    if (k > kVXModularMaxElements || !VXHasElement(line, i) || !VXHasElement(line, i + (k - 1) * d)) return false;
    sum = 0.0f;
    for (int j = 0; j < k; ++j) {
        w[j] = VXElementWidth(line, i + j * d);
        sum += w[j];
    }
    return sum > 0.0f;
}

// Edges of the pattern: where its first run begins and its last run ends, in reading
// order.
void PatternEdges(const ScanLine* line, int i, int d, int k, VXPoint& startEdge, VXPoint& endEdge) {
    startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
    endEdge = VXElementEdge(line, d > 0 ? i + k : i - k + 1);
}

// marks[i - base] for i in [lo, hi): 1 when the run before a start at i, in direction
// d, is more than ratio times as wide as the start's first run; i - 1 .. i + 1 must be
// runs of the split.
void MarkQuietStarts(const float* widths, int d, float ratio, int lo, int hi, int base, int* marks) {
    const float* const behind = widths - d;
    for (int i = lo; i < hi; ++i) marks[i - base] = behind[i] > ratio * widths[i];
}

// Tries positions from first towards bound (excluded) in steps of step; a bound equal
// to first lets first alone be tried when equalTries is set. Without the cache the
// first find ends the search.
template <class Try>
void TryPositions(int first, int bound, int step, bool equalTries, int addToCache, Try tryAt) {
    if (bound == first) {
        if (equalTries) tryAt(first);
        return;
    }
    for (int i = first; step > 0 ? i < bound : i > bound; i += step)
        if (tryAt(i) && !addToCache) return;
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

// Starts: the quiet zone, the pair sums shared by all start rows, then the rows one by
// one, and the first data character right after the start, which must match at the
// start's own width.
VXOnedCharResult OnedModular::CheckStart(ScanLine* line, int from, int to, int direction, int, float, float,
                                         int addToCache) {
    VXOnedCharResult last;
    const int k = elementsPerCharacter;
    const int n = line != nullptr ? line->elements.count : 0;
    if (startPatterns.empty() || k < 2 || k > kVXModularMaxElements || modulesPerCharacter <= 0 || n <= 0 ||
        (direction != 1 && direction != -1))
        return last;
    const int p = startPrefixElements;
    const float* prefixRow = pairSums[std::clamp(startPatterns[0], 0, kVXModularMaxPatterns - 1)];

    // The rest of the tests, at a position whose quiet zone passed.
    auto pattern = [&](int i) -> bool {
        float w[kVXModularMaxElements];
        float sum = 0.0f;
        if (!ReadWidths(line, i, direction, k, w, sum)) return false;
        const float module = sum / static_cast<float>(modulesPerCharacter);
        float q[kVXModularMaxElements];
        for (int j = 0; j + 1 < k; ++j) q[j] = (w[j] + w[j + 1]) / module;

        float prefixError = 0.0f;
        for (int j = 0; j + 1 < p && j + 1 < k; ++j) {
            const float e = std::fabs(q[j] - prefixRow[j]);
            if (e > kMaxModuleDeviation) return false;
            prefixError += e;
        }
        int row = -1;
        float error = 0.0f;
        for (int candidate : startPatterns) {
            if (candidate < 0 || candidate >= kVXModularMaxPatterns) continue;
            float e = 0.0f;
            bool fits = true;
            for (int j = std::max(p, 1) - 1; j + 1 < k && fits; ++j) {
                const float dj = std::fabs(q[j] - pairSums[candidate][j]);
                fits = dj <= kMaxModuleDeviation;
                e += dj;
            }
            if (fits) {
                row = candidate;
                error = prefixError + e;
                break;
            }
        }
        if (row < 0) return false;

        const int colour = VXElementColour(line, i);
        const int next = i + k * direction;
        const VXOnedCharResult after =
            CheckCharacter(line, next, next, direction, colour, sum, 1.5f, 0, 1, -1, -1, nullptr);
        if (after.value < 0) return false;

        VXOnedCharResult r;
        r.value = row;
        r.values = {row};
        r.valueAfterStart = after.value;
        r.width = sum;
        r.direction = direction;
        r.threshold = line->elements.threshold;
        r.threshold2 = line->elements.threshold;
        r.score = (error + after.score) / 2.0f;
        r.qualities = {MakeThresholdQuality(r.threshold, r.score, 1)};
        r.type = VXCharStart;
        r.level = 0;
        r.elements = startElements;
        r.colour = colour;
        PatternEdges(line, i, direction, k, r.startEdge, r.endEdge);
        RecordStart(addToCache, i);
        if (!addToCache) {
            // Uncached, the caller reads the start's edges and value, not its angle; the
            // reading across slanted bars changes only what is cached.
            r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
            last = std::move(r);
            return true;
        }
        r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, line->angle + (direction < 0 ? kVXPiF : 0.0f),
                                    barsAngleMemo);

        // Bars that cross the line at a slant read too wide: measure the start again
        // on a line laid across them. A backward start always lands here (its angle
        // carries the half turn) and the forward-only re-measuring finds nothing, so
        // its first measurement stands.
        if (VXMinAnglesDifference2Pi(line->angle, r.barsAngle) > kVXRemeasureAngle) {
            ScanLine across;
            float length = 0.0f, step = 0.0f;
            if (VXSplitAcross(*this, r, across, length, step) > minCharacterElements) {
                VXOnedCharResult again =
                    CheckCharacter(&across, 1, 1, direction, colour, length / step, 1.7f, 0, 1, -1, -1, nullptr);
                if (again.value == row) {
                    // The character matcher reads no character after the start; the
                    // first measurement's one is kept so that following can check it.
                    again.type = VXCharStart;
                    again.level = 0;
                    again.elements = startElements;
                    again.valueAfterStart = r.valueAfterStart;
                    AddResultToCache(again);
                    last = again;
                    return true;
                }
            }
        }
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
        AddResultToCache(r);
        last = std::move(r);
        return true;
    };
    // The quiet zone first: it refuses most positions. It is read as QuietZoneWidth and
    // VXElementWidth read it; away from the line's ends straight from the split's widths.
    const float ratio = static_cast<float>(quietZoneRatio);
    auto quietPasses = [&](int i) -> bool {
        return VXHasElement(line, i - direction) && QuietZoneWidth(line, i - direction) > ratio * VXElementWidth(line, i);
    };
    const float* const widths = line->elements.widths;
    auto markInner = [&](int lo, int hi, int base, int* marks) { MarkQuietStarts(widths, direction, ratio, lo, hi, base, marks); };
    // Without the cache the first find ends the search.
    auto found = [&](int i) { return pattern(i) && !addToCache; };
    if (ReplayStarts(addToCache, pattern)) return last;

    // Forwards from from up to min(to, n - minStartElements) (excluded; from alone when
    // they are equal), backwards from to down to max(minStartElements - 1, from)
    // (excluded; none when they are equal).
    if (widths == nullptr) return last;
    int first = 0, finish = 0;
    if (direction > 0) {
        const int bound = std::min(to, n - minStartElements);
        first = from;
        finish = bound == from ? from : bound - 1;
    } else {
        const int bound = std::max(minStartElements - 1, from);
        first = to;
        finish = bound + 1;
    }
    if (VXQuietStartsMemo* const memo = n >= kVXSharedWalk ? quietStarts : nullptr) {
        // The test reads the split and these values alone: the list a decoder with the
        // same ones made holds exactly the positions this walk would find passing, and
        // is walked in the same order. Nothing the pattern calls may change the lists
        // while one is walked.
        const uint64_t key = VXQuietStartsMemo::Key(2, direction, frameEdgeQuietZone != 0 ? 1 : 0, VXFloatBits(ratio));
        quietStarts = nullptr;
        VXWalkListedStarts(memo->Passing(key, widths, n, quietPasses, markInner), first, finish, direction, found);
        quietStarts = memo;
        return last;
    }
    VXWalkQuietStarts(first, finish, direction, n, quietPasses, markInner, found);
    return last;
}

size_t OnedModular::WidthBitsHash::operator()(const WidthBits& k) const {
    return VXHashWordsKey(VXHashWords(k.bits.data(), k.bits.size()));
}

OnedModular::WidthBits OnedModular::WidthKey(const float* w) const {
    WidthBits key;
    std::memcpy(key.bits.data(), w, static_cast<size_t>(elementsPerCharacter) * sizeof(float));
    return key;
}

bool OnedModular::KeptRowFit(const float* w, int& row, float& score) const {
    const auto kept = rowFits_.find(WidthKey(w));
    if (kept == rowFits_.end()) return false;
    row = kept->second.row;
    score = kept->second.score;
    return true;
}

void OnedModular::KeepRowFit(const float* w, int row, float score) {
    rowFits_.emplace(WidthKey(w), RowFit{row, score});
}

// Characters: every table row is compared on normalised element widths and on pair
// sums (the edge-to-similar-edge distances, which blur spreads less); the best row wins
// when its error stays small.
VXOnedCharResult OnedModular::CheckCharacter(ScanLine* line, int from, int to, int direction, int colour,
                                             float expectedWidth, float tolerance, int addToCache, int level, int,
                                             int, VXCharacterBlock*) {
    VXOnedCharResult last;
    const int k = elementsPerCharacter;
    const int n = line != nullptr ? line->elements.count : 0;
    if (k < 2 || k > kVXModularMaxElements || modulesPerCharacter <= 0 || n < k) return last;
    const int rows = std::clamp(patternCount, 0, kVXModularMaxPatterns);

    // keep: std::true_type while twinLines is set (row fits kept by their widths), else
    // std::false_type; an instance of its own each, so that the usual search carries
    // nothing of the other.
    auto tryAt = [&](int i, auto keep) -> bool {
        constexpr bool kKeep = decltype(keep)::value;
        if (colour >= 0 && VXElementColour(line, i) != colour) return false;
        float w[kVXModularMaxElements];
        float sum = 0.0f;
        if (!ReadWidths(line, i, direction, k, w, sum)) return false;
        if (expectedWidth > 0.0f && VXPositiveDeviation(sum, expectedWidth) > tolerance) return false;
        int best = -1;
        float bestScore = 0.0f;
        bool known = false;
        if constexpr (kKeep) known = KeptRowFit(w, best, bestScore);
        if (!known) {
            const float module = sum / static_cast<float>(modulesPerCharacter);
            float u[kVXModularMaxElements], q[kVXModularMaxElements];
            for (int j = 0; j < k; ++j) u[j] = w[j] / module;
            for (int j = 0; j + 1 < k; ++j) q[j] = (w[j] + w[j + 1]) / module;
            for (int r = 0; r < rows; ++r) {
                float ew = 0.0f, mw = 0.0f;
                bool out = false;
                for (int j = 0; j < k && !out; ++j) {
                    const float e = std::fabs(u[j] - moduleWidths[r][j]);
                    out = e > kMaxModuleDeviation;
                    ew += e;
                    mw = std::max(mw, e);
                }
                if (out) continue;
                float ep = 0.0f, mp = 0.0f;
                for (int j = 0; j + 1 < k; ++j) {
                    const float e = std::fabs(q[j] - pairSums[r][j]);
                    ep += e;
                    mp = std::max(mp, e);
                }
                const float score = ep / static_cast<float>(k - 1) + mp + ew / static_cast<float>(k) + mw;
                if (best < 0 || score < bestScore) {
                    best = r;
                    bestScore = score;
                }
            }
            if constexpr (kKeep) KeepRowFit(w, best, bestScore);
        }
        if (best < 0 || !(bestScore < kMaxCharacterScore)) return false;

        VXOnedCharResult r;
        r.value = best;
        r.score = bestScore;
        r.direction = direction;
        r.threshold = line->elements.threshold;
        r.threshold2 = line->elements.threshold;
        r.qualities = {MakeThresholdQuality(r.threshold, bestScore, 1), MakeThresholdQuality(r.threshold, bestScore, 1)};
        r.level = level;
        r.elements = k;
        const bool isStart = Contains(startPatterns, best), isStop = Contains(stopPatterns, best);
        r.type = isStart && isStop ? VXCharStartStop : isStart ? VXCharStart : isStop ? VXCharStop : VXCharData;
        PatternEdges(line, i, direction, k, r.startEdge, r.endEdge);
        r.colour = VXElementColour(line, i);
        // A stop is followed by its terminating bar and the quiet zone: the run after the
        // next one is much wider than it.
        const int nextRun = i + k * direction, afterNext = i + (k + 1) * direction;
        const float quiet = isStop ? QuietZoneWidth(line, afterNext) : VXElementWidth(line, afterNext);
        r.quietZone = VXHasElement(line, nextRun) && VXHasElement(line, afterNext) &&
                              quiet > static_cast<float>(quietZoneRatio) * VXElementWidth(line, nextRun)
                          ? 1
                          : 0;
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
        if (addToCache) {
            r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, line->angle, barsAngleMemo);
            AddResultToCache(r);
        } else {
            r.values = {best};
        }
        last = std::move(r);
        return true;
    };

    auto search = [&](auto keep) {
        auto at = [&](int i) { return tryAt(i, keep); };
        if (direction > 0)
            TryPositions(from, std::min(to, n - k), +1, true, addToCache, at);
        else
            TryPositions(to, std::max(from, k + 1), -1, true, addToCache, at);
    };
    if (twinLines)
        search(std::true_type());
    else
        search(std::false_type());
    if (addToCache) {
        // With the cache on, the last find is returned without its lists.
        last.values.clear();
        last.qualities.clear();
    }
    return last;
}
