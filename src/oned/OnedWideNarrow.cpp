#include "oned/OnedWideNarrow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "oned/OnedAcross.h"
#include "oned/OnedChecked.h"
#include "oned/OnedFollowingShared.h"

OnedWideNarrow::OnedWideNarrow(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedBase(image_, config_, region_) {}

OnedWideNarrow::~OnedWideNarrow() = default;

namespace {

constexpr float kRemeasureTolerance = 1.7f;
// Width tolerance of the characters a start must be followed by, and of cross-checks.
constexpr float kFollowerTolerance = 1.5f;
// A gap wider than this many widest second-colour elements ends the symbol.
constexpr float kWideGapRatio = 3.0f;
// Wide/narrow ratio assumed for a row whose first-colour elements are all wide.
constexpr float kAllWideRatio = 3.0f;
// Edges are image points; anything farther out is a broken split.
constexpr float kMaxEdgeCoordinate = 100000.0f;

// Widest over narrowest of a set of widths.
struct Range {
    float min = 0.0f;
    float max = 0.0f;
    int count = 0;
    void Add(float w) {
        min = count == 0 ? w : std::min(min, w);
        max = count == 0 ? w : std::max(max, w);
        ++count;
    }
    float Spread() const { return count == 0 ? 1.0f : VXPositiveDeviation(max, min); }
};

// Widths of one colour group split by a row into its wide and narrow classes.
struct Classes {
    Range wide;
    Range narrow;
    void Add(float w, bool isWide) { (isWide ? wide : narrow).Add(w); }
    float WideSpread() const { return wide.Spread(); }
    float NarrowSpread() const { return narrow.Spread(); }
    float Sum() const { return sum; }
    float sum = 0.0f;
};

// a / b for ratios that may point either way; undefined (huge) when b is not positive.
float Quotient(float a, float b) { return b > 0.0f ? a / b : kVXUndefinedRatio; }

bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The k run widths from run i in direction d, in reading order; false when one of them
// is off the line or empty.
bool ReadRuns(const ScanLine* line, int i, int d, int k, float* w) {
    if (k <= 0 || k > kVXWideNarrowMaxElements) return false;
    for (int j = 0; j < k; ++j) {
        const int e = i + j * d;
        if (!VXHasElement(line, e)) return false;
        w[j] = VXElementWidth(line, e);
        if (!(w[j] > 0.0f)) return false;
    }
    return true;
}

// Entries of a row before its terminator.
int RowLength(const float* row) {
    int n = 0;
    while (n < kVXWideNarrowMaxElements && row[n] >= 0.0f) ++n;
    return n;
}

// Classifies the widths at offsets parity, parity + 2, ... of a pattern by the row's
// entries at the same offsets, up to the row's end and the n widths read.
Classes ClassifyOffsets(const float* row, const float* w, int n, int parity) {
    Classes c;
    const int len = std::min(RowLength(row), n);
    for (int j = parity; j < len; j += 2) {
        c.Add(w[j], row[j] > 0.0f);
        c.sum += w[j];
    }
    return c;
}

// Classifies the first count widths of one colour group by the row's entries at
// offsets first, first + 2, ...; stops at the row's end.
Classes ClassifyGroup(const float* row, const float* group, int count, int first) {
    Classes c;
    const int len = RowLength(row);
    for (int k = 0; k < count; ++k) {
        const int at = first + 2 * k;
        if (at >= len) break;
        c.Add(group[k], row[at] > 0.0f);
        c.sum += group[k];
    }
    return c;
}

// Exactly two of the first five widths above the middle of [lo, hi].
bool TwoWideOfFive(const float* w, int n, float lo, float hi) {
    const float mid = (lo + hi) / 2.0f;
    int wide = 0;
    for (int j = 0; j < std::min(n, 5); ++j)
        if (w[j] > mid) ++wide;
    return wide == 2;
}

// Visits the candidate positions of a test: direction +1 upwards from the clamped from,
// direction -1 downwards from to; least is the test's least run count. visit returns
// true to end the walk.
template <class Visit>
void WalkPositions(int count, int from, int to, int direction, int least, bool character, int perCharacter,
                   Visit visit) {
    if (count <= 0 || (character ? count < least : count <= least)) return;
    const int low = std::min(std::max(from, 1), count - 2);
    if (direction > 0) {
        const int s = low;
        int t = std::min(to, count - least - 1);
        if (character) t = std::max(t, s + 1);
        if (t == s) {
            visit(s);
            return;
        }
        for (int i = s; i < t; ++i)
            if (visit(i)) return;
    } else {
        const int s = std::min(to, count - 1);
        int t = std::max(low, least);
        if (character) {
            t = std::min(t, s - 1);
            if (to < perCharacter || t < perCharacter - 1) return;
        }
        if (t == s) {
            visit(s);
            return;
        }
        for (int i = s; i > t; --i)
            if (visit(i)) return;
    }
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

void OnedWideNarrow::SetPatternRow(int row, const uint8_t* entries, int n) {
    if (row < 0 || row >= kVXWideNarrowMaxPatterns) return;
    for (int j = 0; j < kVXWideNarrowMaxElements; ++j) patterns[row][j] = j < n ? static_cast<float>(entries[j]) : -1.0f;
}

// The guard stage of the start and stop tests on the n widths w: no group wider than
// the widest wide/narrow ratio, then the first guard row that fits; -1 when none.
int OnedWideNarrow::MatchGuard(const std::vector<int>& rows, const float* w, int n, bool stop, float& sum,
                               float& narrowA) const {
    Range a, b;
    sum = 0.0f;
    for (int j = 0; j < n; ++j) {
        sum += w[j];
        (j % 2 == 0 ? a : b).Add(w[j]);
    }
    if (a.Spread() > maxWideNarrowRatio) return -1;
    if (classifySecondColour && b.count > 0 && b.Spread() > maxWideNarrowRatio) return -1;
    return GuardRow(rows, w, n, stop, narrowA);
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
int OnedWideNarrow::GuardRow(const std::vector<int>& rows, const float* w, int n, bool stop, float& narrowA) const {
    const int usable = std::clamp(patternCount, 0, kVXWideNarrowMaxPatterns);
    for (int r : rows) {
        if (r < 0 || r >= usable) continue;
        const Classes a = ClassifyOffsets(patterns[r], w, n, 0);
        const Classes b = classifySecondColour ? ClassifyOffsets(patterns[r], w, n, 1) : Classes();
        if (a.WideSpread() > maxWideSpread || a.NarrowSpread() > maxNarrowSpread) continue;
        if (b.WideSpread() > maxWideSpread || b.NarrowSpread() > maxNarrowSpread) continue;
        bool fits = true;
        if (stop) {
            // Stops are read behind a symbol already followed: only a bound on each ratio.
            auto bounded = [&](const Range& narrow, const Range& wide) {
                return narrow.count == 0 || wide.count == 0 ||
                       VXPositiveDeviation(narrow.max, wide.max) <= maxWideNarrowRatio;
            };
            fits = bounded(a.narrow, a.wide) &&
                   (!classifySecondColour ||
                    (bounded(b.narrow, a.wide) && bounded(a.narrow, b.wide) && bounded(b.narrow, b.wide)));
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

    auto visit = [&](int i) -> bool {
        float w[kVXWideNarrowMaxElements] = {};
        if (!ReadRuns(line, i, d, n, w) || !VXHasElement(line, i - d)) return false;
        if (gapElements > 0 && !VXHasElement(line, i + (n + gapElements - 1) * d)) return false;
        const float neighbour = n > 1 ? std::max(w[0], w[1]) : w[0];
        if (VXElementWidth(line, i - d) < static_cast<float>(quietZoneRatio) * neighbour) return false;

        float sum = 0.0f, narrowA = 0.0f;
        const int row = MatchGuard(startPatterns, w, n, false, sum, narrowA);
        if (row < 0) return false;

        const int colour = VXElementColour(line, i);
        int after = -1;
        if (charactersAfterStart >= 1) {
            const float expected = startWidthRatio > 0.0f
                                       ? sum / startWidthRatio
                                       : static_cast<float>(elementsPerCharacter) * sum / static_cast<float>(n);
            for (int j = 0; j < charactersAfterStart; ++j) {
                const int at = i + (j + 1) * (n + gapElements) * d;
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

        const float reference = line->angle + (d < 0 ? kVXPiF : 0.0f);
        r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, reference);

        // Bars crossed at a slant: read the start again on a line laid across them. When
        // that reading finds the same guard as a character, the start is not kept; what
        // the reading accepted is cached by it.
        if (VXMinAnglesDifference2Pi(line->angle, r.barsAngle) > kVXRemeasureAngle) {
            ScanLine across;
            float length = 0.0f, step = 0.0f;
            if (VXSplitAcross(*this, r, across, length, step) > minStartElements) {
                const VXOnedCharResult again = CheckCharacter(&across, 1, 1, d, r.colour, length / step,
                                                              kRemeasureTolerance, 1, 1, -1, -1, nullptr);
                if (addToCache && again.value == row) return false;
            }
        }

        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
        last = r;
        if (!addToCache) return true;
        AddResultToCache(r);
        return false;
    };
    WalkPositions(count, from, to, d, minStartElements, false, elementsPerCharacter, visit);
    return last;
}

// Characters: the element groups of each colour are classified by every row; the row
// whose classes are most uniform wins, subject to the level's rules for guards, the
// quiet zone of a stop and the gap after an ordinary character.
VXOnedCharResult OnedWideNarrow::CheckCharacter(ScanLine* line, int from, int to, int direction, int colour,
                                                float expectedWidth, float tolerance, int addToCache, int level, int,
                                                int blockIndex, VXCharacterBlock* block) {
    VXOnedCharResult last;
    if (line == nullptr || (direction != 1 && direction != -1)) return last;
    const int d = direction;
    const float tol = level >= 2 && tolerance > 0.0f && toleranceOverride > 0.0f ? toleranceOverride : tolerance;
    const bool telepenBlock = symbology == NSVexilon::Telepen && block != nullptr;
    const int n = telepenBlock ? block->elements : elementsPerCharacter;
    const int k = n + gapElements;
    if (n <= 0 || k > kVXWideNarrowMaxElements) return last;
    int firstCount = firstColourCount, secondCount = secondColourCount;
    if (telepenBlock) {
        secondCount = n / 2;
        firstCount = n - secondCount;
    }
    const int rows = std::clamp(std::min(characterPatternCount, patternCount), 0, kVXWideNarrowMaxPatterns);
    const bool widthTest = expectedWidth > 0.0f && tol > 0.0f;
    const int count = line->elements.count;

    auto visit = [&](int i) -> bool {
        if (colour >= 0 && VXElementColour(line, i) != colour) return false;
        float all[kVXWideNarrowMaxElements] = {};
        if (!ReadRuns(line, i, d, k, all)) return false;
        float e[kVXWideNarrowMaxElements] = {}, o[kVXWideNarrowMaxElements] = {};
        int ne = 0, no = 0;
        for (int j = 0; j < k; ++j) (j % 2 == 0 ? e[ne++] : o[no++]) = all[j];
        float sum = 0.0f;
        for (int j = 0; j < n; ++j) sum += all[j];
        if (gapInWidth && gapElements > 0) sum += all[n];
        if (!variableLength && widthTest && VXPositiveDeviation(sum, expectedWidth) > tol) return false;

        const int fe = std::clamp(firstCount, 0, ne), so = std::clamp(secondCount, 0, no);
        Range rangeE, rangeO;
        for (int j = 0; j < fe; ++j) rangeE.Add(e[j]);
        for (int j = 0; j < so; ++j) rangeO.Add(o[j]);
        const bool wideGap = gapElements > 0 && rangeO.count > 0 && all[n] > kWideGapRatio * rangeO.max;

        if (rangeE.Spread() > maxWideNarrowRatio) return false;
        enum { kMixed, kNarrow, kWide } second = kMixed;
        int measuredWide = 0, measuredNarrow = 0;
        if (classifySecondColour) {
            if (rangeO.Spread() > maxWideNarrowRatio) return false;
            if (rangeO.Spread() >= minWideNarrowRatio)
                second = kMixed;
            else
                second = Quotient(rangeO.max, rangeE.min) <= minWideNarrowRatio ? kNarrow : kWide;
            // Split every compared element at the middle of their range.
            Range both = rangeE;
            for (int j = 0; j < so; ++j) both.Add(o[j]);
            const float mid = (both.min + both.max) / 2.0f;
            Range measuredWideRange, measuredNarrowRange;
            for (int j = 0; j < fe; ++j) (e[j] < mid ? measuredNarrowRange : measuredWideRange).Add(e[j]);
            for (int j = 0; j < so; ++j) (o[j] < mid ? measuredNarrowRange : measuredWideRange).Add(o[j]);
            measuredWide = measuredWideRange.count;
            measuredNarrow = measuredNarrowRange.count;
            if (!variableLength && measuredWide > 0 && measuredNarrow > 0 &&
                measuredWideRange.min / measuredNarrowRange.max < minWideNarrowGap)
                return false;
        } else if (rangeO.Spread() > maxNarrowSpread) {
            return false;
        }

        int best = -1, bestFirst = -1, bestSecond = -1;
        float bestScore = 0.0f, bestFirstScore = 0.0f, bestSecondScore = 0.0f, narrowReference = 0.0f;
        int bestLength = elementsPerCharacter;
        for (int r = 0; r < rows; ++r) {
            const float* row = patterns[r];
            const int len = RowLength(row);

            // First colour.
            const Classes ce = ClassifyGroup(row, e, fe, 0);
            bool firstOk = true;
            float firstScore = 0.0f;
            {
                Range classified;
                for (int j = 0; j < ce.wide.count + ce.narrow.count; ++j) classified.Add(e[j]);
                const bool uniform = classified.Spread() < minWideNarrowRatio;
                if (!variableLength && (uniform ? ce.wide.count > 0 : ce.wide.count == 0)) firstOk = false;
                float wideSpread = 1.0f;
                if (firstOk && !uniform) {
                    const float ratio = ce.narrow.count == 0 ? kAllWideRatio : Quotient(ce.wide.max, ce.narrow.max);
                    wideSpread = ce.WideSpread();
                    firstOk = Within(ratio, minWideNarrowRatio, maxWideNarrowRatio) &&
                              ce.narrow.max < ce.wide.max && wideSpread <= maxWideSpread;
                }
                const float narrowSpread = ce.NarrowSpread();
                if (narrowSpread > maxNarrowSpread) firstOk = false;
                if (firstOk && twoWideOfFive && (interleavedPairs || !classifySecondColour)) {
                    const float lo = ce.narrow.count ? ce.narrow.min : classified.min;
                    const float hi = ce.wide.count ? ce.wide.max : classified.max;
                    firstOk = TwoWideOfFive(e, fe, lo, hi);
                }
                firstScore = wideSpread + narrowSpread - 2.0f;
            }
            if (!firstOk && !interleavedPairs) continue;

            // Second colour.
            bool secondOk = true;
            float secondScore = 0.0f;
            Classes co;
            if (classifySecondColour) {
                co = ClassifyGroup(row, o, so, interleavedPairs ? 0 : 1);
                const float rowWidth = ce.Sum() + co.Sum();
                if (variableLength) {
                    if (widthTest && VXPositiveDeviation(rowWidth, expectedWidth) > tol) secondOk = false;
                } else if ((second == kNarrow) != (co.wide.count == 0)) {
                    secondOk = false;
                }
                float wideSpread = 1.0f;
                if (secondOk && co.wide.count > 0 && second != kNarrow) {
                    if (!(co.narrow.max < co.wide.max)) secondOk = false;
                    if ((interleavedPairs || variableLength) &&
                        !Within(Quotient(co.wide.max, co.narrow.max), minWideNarrowRatio, maxWideNarrowRatio))
                        secondOk = false;
                    wideSpread = co.WideSpread();
                }
                const float narrowSpread =
                    second == kWide ? 1.0f : co.narrow.count ? co.NarrowSpread() : kVXUndefinedRatio;
                if (wideSpread > maxWideSpread || narrowSpread > maxNarrowSpread ||
                    (co.wide.count == 0 && narrowSpread > maxNarrowOnlySpread))
                    secondOk = false;
                if (secondOk && twoWideOfFive) {
                    if (interleavedPairs) {
                        secondOk = TwoWideOfFive(o, so, co.narrow.count ? co.narrow.min : rangeO.min,
                                                 co.wide.count ? co.wide.max : rangeO.max);
                    } else {
                        Range narrowAll = ce.narrow, wideAll = ce.wide, compared = rangeE;
                        if (co.narrow.count) narrowAll.Add(co.narrow.min);
                        if (co.wide.count) wideAll.Add(co.wide.max);
                        if (rangeO.count) compared.Add(rangeO.min), compared.Add(rangeO.max);
                        secondOk = TwoWideOfFive(all, n, narrowAll.count ? narrowAll.min : compared.min,
                                                 wideAll.count ? wideAll.max : compared.max);
                    }
                }
                secondScore = wideSpread + narrowSpread - 2.0f;

                // Rows of their own length are split again at their own midpoint.
                if (variableLength) {
                    Range own;
                    const int span = std::min(len, n);
                    for (int j = 0; j < span; ++j) own.Add(all[j]);
                    const float mid = (own.min + own.max) / 2.0f;
                    measuredWide = measuredNarrow = 0;
                    for (int j = 0; j < span; ++j) (all[j] < mid ? measuredNarrow : measuredWide)++;
                }
                if (secondOk && level >= 1 &&
                    (ce.wide.count + co.wide.count != measuredWide || ce.narrow.count + co.narrow.count != measuredNarrow))
                    secondOk = false;
            }

            if (interleavedPairs) {
                bool improved = false;
                if (firstOk && (bestFirst < 0 || firstScore < bestFirstScore)) {
                    bestFirst = r;
                    bestFirstScore = firstScore;
                    improved = true;
                }
                if (secondOk && (bestSecond < 0 || secondScore < bestSecondScore)) {
                    bestSecond = r;
                    bestSecondScore = secondScore;
                    improved = true;
                }
                if (improved) narrowReference = ce.narrow.count ? ce.narrow.max : 0.0f;
                continue;
            }
            if (!secondOk) continue;
            const float total = firstScore + secondScore;
            if (best < 0 || total < bestScore) {
                best = r;
                bestScore = total;
                bestLength = len;
                narrowReference = ce.narrow.count ? ce.narrow.max : 0.0f;
            }
        }

        int value = best;
        float score = bestScore;
        if (interleavedPairs) {
            value = bestFirst >= 0 && bestSecond >= 0 ? 100 + 10 * bestFirst + bestSecond : -1;
            score = bestFirstScore;
        }
        if (value < 0) return false;
        const bool guardIsCharacter =
            !startPatterns.empty() && !stopPatterns.empty() && startPatterns[0] == stopPatterns[0];
        if (level >= 1 && Contains(startPatterns, value) && !guardIsCharacter) return false;

        VXOnedCharResult r;
        r.value = value;
        r.values = {value};
        r.type = level == 0 && Contains(startPatterns, value)  ? VXCharStart
                 : level >= 1 && Contains(stopPatterns, value) ? VXCharStop
                                                               : VXCharData;
        r.width = sum;
        r.direction = d;
        r.threshold = line->elements.threshold;
        r.threshold2 = line->elements.threshold;
        r.score = score;
        r.qualities = {MakeThresholdQuality(r.threshold, score, 1)};
        r.level = level;
        r.elements = variableLength && !interleavedPairs ? bestLength : elementsPerCharacter;
        r.quietZone = 0;
        r.colour = VXElementColour(line, i);

        const int length = r.elements;
        const int after = i + length * d;
        if (!VXHasElement(line, after)) return false;
        r.startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
        if (r.type == VXCharStop) {
            // A stop ends the symbol: the run after it is a quiet zone.
            const float lastTwo =
                std::max(VXElementWidth(line, i + (length - 1) * d), VXElementWidth(line, i + (length - 2) * d));
            if (VXElementWidth(line, after) < static_cast<float>(quietZoneRatio) * lastTwo) return false;
            r.quietZone = 1;
            r.endEdge = VXElementEdge(line, d > 0 ? i + length : i - length + 1);
        } else {
            if (wideGap) return false;
            r.endEdge = VXElementEdge(line, d > 0 ? i + length + gapElements : i - length - gapElements + 1);
        }
        if (level == 0 && narrowReference > 0.0f && VXElementWidth(line, after) / narrowReference > maxGapRatio)
            return false;
        if (std::fabs(r.endEdge.x) > kMaxEdgeCoordinate || std::fabs(r.endEdge.y) > kMaxEdgeCoordinate) {
            std::printf("%d %d %d %d %d\n", after, count, r.type == VXCharStop ? 1 : 0, gapElements, d);
            return false;
        }
        r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, line->angle);
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);

        if (!addToCache) {
            last = r;
            return true;
        }
        // Deep in a chain, a character must also re-read the character before it.
        if (blockIndex >= 0 && crossCheckCharacter && level >= 2 && line->spacing > 0.0f) {
            const int previous = i - (length + gapElements) * d;
            const VXOnedCharResult before = CheckCharacter(line, previous, previous, d, r.colour,
                                                           r.width / line->spacing, kFollowerTolerance, 0, 1, -1, -1,
                                                           nullptr);
            if (static_cast<size_t>(blockIndex) >= blocks.size() || before.value != blocks[blockIndex].value)
                return false;
        }
        AddResultToCache(r);
        last = r;
        return false;
    };
    WalkPositions(count, from, to, d, minCharacterElements, true, elementsPerCharacter, visit);
    return last;
}

// Stops: a quiet zone after, then the guard rows with only upper bounds on the ratios.
VXOnedCharResult OnedWideNarrow::CheckStop(ScanLine* line, int from, int to, int direction, int, float, float,
                                           int addToCache, int level, int blockIndex) {
    VXOnedCharResult last;
    const int n = stopElements;
    if (line == nullptr || (direction != 1 && direction != -1) || n <= 0 || n > kVXWideNarrowMaxElements ||
        stopPatterns.empty())
        return last;
    const int d = direction;
    const int count = line->elements.count;

    auto visit = [&](int i) -> bool {
        float w[kVXWideNarrowMaxElements] = {};
        if (!ReadRuns(line, i, d, n, w) || !VXHasElement(line, i + n * d)) return false;
        const float lastTwo = n > 1 ? std::max(w[n - 2], w[n - 1]) : w[n - 1];
        if (VXElementWidth(line, i + n * d) < static_cast<float>(quietZoneRatio) * lastTwo) return false;

        float sum = 0.0f, narrowA = 0.0f;
        const int row = MatchGuard(stopPatterns, w, n, true, sum, narrowA);
        if (row < 0) return false;

        VXOnedCharResult r = GuardResult(line, i, row, sum, d, VXCharStop, level, n);
        r.quietZone = 1;
        r.startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
        r.endEdge = VXElementEdge(line, d > 0 ? i + n : i + 1 - n);
        r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, line->angle + (d < 0 ? kVXPiF : 0.0f));
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
        last = r;
        if (!addToCache) return true;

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
