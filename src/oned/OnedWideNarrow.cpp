#include "oned/OnedWideNarrow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/VXFloatKeys.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "oned/OnedAcross.h"
#include "oned/OnedChecked.h"
#include "oned/OnedQuietWalk.h"
#include "oned/OnedWideNarrowMeasures.h"

OnedWideNarrow::OnedWideNarrow(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedBase(image_, config_, region_) {}

OnedWideNarrow::~OnedWideNarrow() = default;

namespace {

// Width tolerance of a start read again across slanted bars.
constexpr float kRemeasureTolerance = 1.7f;
// Width tolerance of the characters a start must be followed by, and of cross-checks.
constexpr float kFollowerTolerance = 1.5f;
// How much wider than a wide element of its colour a stop's narrow one may measure when
// the stop's other colour is matched too (see GuardRow).
constexpr float kStopNarrowOverWide = 1.25f;
// How much wider, in run units, a stop's wide bar seen at a start must measure than its
// narrow one (see StopSeenBackwards).
constexpr float kBackwardStopMargin = 1.0f;

// marks[i - base] for i in [lo, hi): 1 when the runs of a start at i (one, or two with
// twoRuns) have widths and the run before it, in direction d, is at least ratio times
// as wide as the wider of them; all of i - 1 .. i + 1 must be runs of the split.
void MarkQuietStarts(const float* widths, int d, bool twoRuns, float ratio, int lo, int hi, int base, int* marks) {
    const float* const ahead = widths + d;
    const float* const behind = widths - d;
    if (twoRuns) {
        for (int i = lo; i < hi; ++i) {
            const float w0 = widths[i];
            const float w1 = ahead[i];
            const float neighbour = std::max(w0, w1);
            marks[i - base] = (w0 > 0.0f) & (w1 > 0.0f) & !(behind[i] < ratio * neighbour);
        }
    } else {
        for (int i = lo; i < hi; ++i) {
            const float w0 = widths[i];
            marks[i - base] = (w0 > 0.0f) & !(behind[i] < ratio * w0);
        }
    }
}

}  // namespace

using namespace wide_narrow;

void OnedWideNarrow::SetPatternRow(int row, const uint8_t* entries, int n) {
    if (row < 0 || row >= kVXWideNarrowMaxPatterns) return;
    for (int j = 0; j < kVXWideNarrowMaxElements; ++j) patterns[row][j] = j < n ? static_cast<float>(entries[j]) : -1.0f;
}

// The guard stage of the start and stop tests on the n widths w: no group wider than
// the widest wide/narrow ratio, then the first guard row that fits; -1 when none.
int OnedWideNarrow::MatchGuard(const std::vector<int>& rows, const float* w, int n, Guard guard, float& sum,
                               float& narrowA) const {
    Range a, b;
    sum = 0.0f;
    for (int j = 0; j < n; ++j) {
        sum += w[j];
        (j % 2 == 0 ? a : b).Add(w[j]);
    }
    if (a.Spread() > maxWideNarrowRatio) return -1;
    // The second colour too, also where its widths carry nothing (Code 25 and IATA's
    // spaces, all narrow): a space split down to a sliver beside a whole one is no
    // guard's, as where blur closes the space between Code 25's two wide start bars
    // and they pass for IATA's two narrow ones.
    if (b.count > 0 && b.Spread() > maxWideNarrowRatio) return -1;
    return GuardRow(rows, w, n, guard, narrowA);
}

// The fields every guard found on a line carries.
VXOnedCharResult OnedWideNarrow::GuardResult(const ScanLine* line, int i, int row, float sum, int d, int type,
                                             int level, int n) const {
    VXOnedCharResult r;
    r.value = row;
    r.values = {row};
    r.width = sum;
    r.direction = d;
    r.threshold = line->elements.threshold;
    r.threshold2 = line->elements.threshold;
    r.score = 0.0f;
    r.qualities = {MakeThresholdQuality(r.threshold, 0.0f, 1)};
    r.type = type;
    r.level = level;
    r.elements = n;
    r.colour = VXElementColour(line, i);
    return r;
}

// Shared by the start and stop tests: the row that passes the spread and ratio tests
// first, over groups A (even offsets) and B (odd offsets) of the n widths.
int OnedWideNarrow::GuardRow(const std::vector<int>& rows, const float* w, int n, Guard guard,
                             float& narrowA) const {
    const int usable = std::clamp(patternCount, 0, kVXWideNarrowMaxPatterns);
    for (int r : rows) {
        if (r < 0 || r >= usable) continue;
        const int len = RowLength(patterns[r]);
        const Classes a = ClassifyOffsets(patterns[r], len, w, n, 0);
        const Classes b = classifySecondColour ? ClassifyOffsets(patterns[r], len, w, n, 1) : Classes();
        if (a.WideSpread() > maxWideSpread || a.NarrowSpread() > maxNarrowSpread) continue;
        if (b.WideSpread() > maxWideSpread || b.NarrowSpread() > maxNarrowSpread) continue;
        bool fits = true;
        if (guard != Guard::Start) {
            // Stops are read behind a symbol already followed: only a bound on each ratio,
            // taken either way round. Within one colour, though, a stop looked for must
            // not have its wide elements measure narrower than its narrow ones: else the
            // start read backwards, or another symbology's guard, passes as the stop, and
            // the symbol is read backwards or as a symbology it is not. A stop matched on
            // one colour alone has nothing else to tell its wide elements from its narrow
            // ones; one whose other colour is matched too is held by the ratios across
            // colours as well, and may have its wide bar measured a little under a narrow
            // one on a coarse line across a blurred frame. A stop already found, read
            // again on a probe beside it, keeps the ratio bounds alone: a probe across
            // bars of a pixel measures them too roughly for more, and what it adds is
            // only the stop's height.
            const bool ordered = guard == Guard::Stop;
            const float narrowOverWide = classifySecondColour ? kStopNarrowOverWide : 1.0f;
            auto bounded = [&](const Range& narrow, const Range& wide, bool sameColour) {
                return narrow.count == 0 || wide.count == 0 ||
                       ((!ordered || !sameColour || narrow.max < narrowOverWide * wide.max) &&
                        VXPositiveDeviation(narrow.max, wide.max) <= maxWideNarrowRatio);
            };
            fits = bounded(a.narrow, a.wide, true) &&
                   (!classifySecondColour || (bounded(b.narrow, a.wide, false) && bounded(a.narrow, b.wide, false) &&
                                              bounded(b.narrow, b.wide, true)));
        } else {
            if (a.wide.count && a.narrow.count)
                fits = Within(Quotient(a.wide.max, a.narrow.max), minWideNarrowRatio, maxWideNarrowRatio);
            if (fits && classifySecondColour) {
                if (a.wide.count && b.narrow.count)
                    fits = Within(Quotient(a.wide.max, b.narrow.max), minCrossRatio, maxCrossRatio);
                if (fits && a.narrow.count && b.wide.count)
                    fits = Within(Quotient(b.wide.max, a.narrow.max), minCrossRatio, maxCrossRatio);
                if (fits && b.wide.count && b.narrow.count)
                    fits = Within(Quotient(b.wide.max, b.narrow.max), minWideNarrowRatio, maxWideNarrowRatio);
            }
        }
        if (!fits) continue;
        narrowA = a.narrow.count ? a.narrow.max : 0.0f;
        return r;
    }
    return -1;
}

bool OnedWideNarrow::StopSeenBackwards(int row, const float* w, int n) const {
    const int usable = std::clamp(patternCount, 0, kVXWideNarrowMaxPatterns);
    if (row < 0 || row >= usable) return false;
    const int len = RowLength(patterns[row]);
    for (int k = 0; k < len; ++k)
        if (patterns[row][k] > 0.5f) return false;
    // The stop's runs, last first, from the start's first run on. An odd count keeps
    // the colours: the stop's bars fall on the start's bars.
    const int s = stopElements;
    if (s <= 0 || s > n || s % 2 == 0) return false;
    float back[kVXWideNarrowMaxElements] = {};
    for (int k = 0; k < s; ++k) back[k] = w[s - 1 - k];
    // Wide by the characters' ratio and by a whole run unit: bars of a pixel, sampled
    // coarsely, differ by a fraction of a unit that their ratio alone makes large.
    for (int r : stopPatterns) {
        if (r < 0 || r >= usable) continue;
        const Classes a = ClassifyOffsets(patterns[r], RowLength(patterns[r]), back, s, 0);
        if (a.wide.count && a.narrow.count && a.wide.min >= minWideNarrowRatio * a.narrow.max &&
            a.wide.min - a.narrow.max >= kBackwardStopMargin)
            return true;
    }
    return false;
}

// Starts: a quiet zone before, the guard rows, the characters that must follow at the
// start's scale, the gap after, and a second reading across slanted bars.
VXOnedCharResult OnedWideNarrow::CheckStart(ScanLine* line, int from, int to, int direction, int, float, float,
                                            int addToCache) {
    VXOnedCharResult last;
    const int n = startElements;
    if (line == nullptr || (direction != 1 && direction != -1) || n <= 0 || n > kVXWideNarrowMaxElements ||
        startPatterns.empty())
        return last;
    const int d = direction;
    const int count = line->elements.count;

    // The rest of the tests, at a position whose quiet zone passed.
    auto pattern = [&](int i) -> bool {
        float w[kVXWideNarrowMaxElements] = {};
        if (!ReadRuns(line, i, d, n, w)) return false;
        if (gapElements > 0 && !VXHasElement(line, i + (n + gapElements - 1) * d)) return false;

        float sum = 0.0f, narrowA = 0.0f;
        const int row = MatchGuard(startPatterns, w, n, Guard::Start, sum, narrowA);
        if (row < 0) return false;
        if (StopSeenBackwards(row, w, n)) return false;

        const int colour = VXElementColour(line, i);
        int after = -1;
        if (charactersAfterStart >= 1) {
            const float expected = startWidthRatio > 0.0f
                                       ? sum / startWidthRatio
                                       : static_cast<float>(elementsPerCharacter) * sum / static_cast<float>(n);
            // The first character follows the start, each further one the character
            // before it: a start shorter than a character (MSI's two runs) must not
            // have the second read from the middle of the first.
            for (int j = 0; j < charactersAfterStart; ++j) {
                const int at = i + ((n + gapElements) + j * (elementsPerCharacter + gapElements)) * d;
                const VXOnedCharResult c =
                    CheckCharacter(line, at, at, d, colour, expected, kFollowerTolerance, 0, 1, -1, -1, nullptr);
                if (c.value < 0) return false;
                if (j == 0) after = c.value;
            }
        }

        VXOnedCharResult r = GuardResult(line, i, row, sum, d, VXCharStart, 0, n);
        if (charactersAfterStart >= 1) r.valueAfterStart = after;
        r.startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
        r.endEdge = VXElementEdge(line, d > 0 ? i + n + gapElements : i - n - gapElements + 1);

        if (gapElements > 0 && narrowA > 0.0f &&
            VXElementWidth(line, i + elementsPerCharacter * d) / narrowA > maxGapRatio)
            return false;

        RecordStart(addToCache, i);
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
        if (!addToCache) {
            last = std::move(r);
            return true;
        }

        const float reference = line->angle + (d < 0 ? kVXPiF : 0.0f);
        r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, reference, barsAngleMemo);

        // Bars crossed at a slant: read the start again on a line laid across them. When
        // that reading finds the same guard as a character, the start is not kept; what
        // the reading accepted is cached by it.
        if (VXMinAnglesDifference2Pi(line->angle, r.barsAngle) > kVXRemeasureAngle) {
            ScanLine across;
            float length = 0.0f, step = 0.0f;
            if (VXSplitAcross(*this, r, across, length, step) > minStartElements) {
                const VXOnedCharResult again = CheckCharacter(&across, 1, 1, d, r.colour, length / step,
                                                              kRemeasureTolerance, 1, 1, -1, -1, nullptr);
                if (again.value == row) return false;
            }
        }
        AddResultToCache(r);
        last = std::move(r);
        return false;
    };
    // The quiet zone first: it refuses most positions, in a test small enough to stay
    // in the walk's loop. Its two runs are read as ReadRuns reads them and the quiet
    // run as QuietZoneWidth reads it, from the split's arrays held in locals: nothing
    // the walk calls splits this line again.
    const float quietRatio = startQuietZoneRatio > 0.0f ? startQuietZoneRatio : static_cast<float>(quietZoneRatio);
    const float* const widths = line->elements.widths;
    if (widths == nullptr || ReplayStarts(addToCache, pattern)) return last;
    const bool edgeFirst = frameEdgeQuietZone != 0 && line->elements.firstRunAtFrameEdge != 0;
    const bool edgeLast = frameEdgeQuietZone != 0 && line->elements.lastRunAtFrameEdge != 0;
    const bool twoRuns = n > 1;
    auto quietPasses = [&](int i) -> bool {
        const int q = i - d;
        const int e = i + d;
        if (i < 0 || i >= count || q < 0 || q >= count) return false;
        const float w0 = widths[i];
        if (!(w0 > 0.0f)) return false;
        float neighbour = w0;
        if (twoRuns) {
            if (e < 0 || e >= count) return false;
            const float w1 = widths[e];
            if (!(w1 > 0.0f)) return false;
            neighbour = std::max(w0, w1);
        }
        const float quiet = (q == 0 && edgeFirst) || (q == count - 1 && edgeLast) ? kVXUnboundedRun : widths[q];
        return !(quiet < quietRatio * neighbour);
    };
    // A walk over most of the line marks the quiet zones a block at a time.
    int first = 0, finish = 0;
    if (!WalkBounds(count, from, to, d, minStartElements, false, elementsPerCharacter, first, finish)) return last;
    auto markInner = [&](int lo, int hi, int base, int* marks) {
        MarkQuietStarts(widths, d, twoRuns, quietRatio, lo, hi, base, marks);
    };
    if (VXQuietStartsMemo* const memo = count >= kVXSharedWalk ? quietStarts : nullptr) {
        // The test reads the split and these values alone: the list a decoder with the
        // same ones made holds exactly the positions this walk would find passing, and
        // is walked in the same order. Nothing the pattern calls may change the lists
        // while one is walked.
        const uint64_t key = VXQuietStartsMemo::Key(
            1, d, (twoRuns ? 1 : 0) | (edgeFirst ? 2 : 0) | (edgeLast ? 4 : 0), VXFloatBits(quietRatio));
        quietStarts = nullptr;
        VXWalkListedStarts(memo->Passing(key, widths, count, quietPasses, markInner), first, finish, d, pattern);
        quietStarts = memo;
        return last;
    }
    VXWalkQuietStarts(first, finish, d, count, quietPasses, markInner, pattern);
    return last;
}

// Stops: a quiet zone after, then the guard rows with only upper bounds on the ratios.
VXOnedCharResult OnedWideNarrow::CheckStop(ScanLine* line, int from, int to, int direction, int colour, float, float,
                                           int addToCache, int level, int blockIndex) {
    VXOnedCharResult last;
    const int n = stopElements;
    if (line == nullptr || (direction != 1 && direction != -1) || n <= 0 || n > kVXWideNarrowMaxElements ||
        stopPatterns.empty())
        return last;
    const int d = direction;
    const int count = line->elements.count;

    auto visit = [&](int i) -> bool {
        // A stop begins with its own colour: read from a space, its runs end on a bar,
        // and that bar would be measured as the quiet zone.
        if (colour >= 0 && VXElementColour(line, i) != colour) return false;
        float w[kVXWideNarrowMaxElements] = {};
        if (!ReadRuns(line, i, d, n, w) || !VXHasElement(line, i + n * d)) return false;
        const float lastTwo = n > 1 ? std::max(w[n - 2], w[n - 1]) : w[n - 1];
        if (QuietZoneWidth(line, i + n * d) < static_cast<float>(quietZoneRatio) * lastTwo) return false;

        float sum = 0.0f, narrowA = 0.0f;
        // Without addToCache the caller re-reads a stop it has found (block expansion).
        const int row = MatchGuard(stopPatterns, w, n, addToCache ? Guard::Stop : Guard::KnownStop, sum, narrowA);
        if (row < 0) return false;

        VXOnedCharResult r = GuardResult(line, i, row, sum, d, VXCharStop, level, n);
        r.quietZone = 1;
        r.startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
        r.endEdge = VXElementEdge(line, d > 0 ? i + n : i + 1 - n);
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
        if (!addToCache) {
            last = std::move(r);
            return true;
        }
        r.barsAngle =
            VXBarsAngleOr(image, r.startEdge, r.endEdge, line->angle + (d < 0 ? kVXPiF : 0.0f), barsAngleMemo);
        last = r;

        if (blockIndex >= 0 && crossCheckStop && level >= 2 && line->spacing > 0.0f) {
            const float ratio = stopWidthRatio > 0.0f
                                    ? stopWidthRatio
                                    : static_cast<float>(elementsPerCharacter) / static_cast<float>(n);
            const int previous = i - (elementsPerCharacter + gapElements) * d;
            const VXOnedCharResult before =
                CheckCharacter(line, previous, previous, d, r.colour, r.width / line->spacing * ratio,
                               kFollowerTolerance, 0, level - 1, -1, blockIndex, nullptr);
            if (static_cast<size_t>(blockIndex) >= blocks.size() || before.value != blocks[blockIndex].value)
                return false;
        }
        AddResultToCache(r);
        return false;
    };
    WalkPositions(count, from, to, d, stopElements, false, elementsPerCharacter, visit);
    return last;
}
