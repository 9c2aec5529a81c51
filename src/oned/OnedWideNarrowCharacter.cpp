// The wide/narrow character test.
#include "oned/OnedWideNarrow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/VXFloatKeys.h"
#include "oned/OnedAcross.h"
#include "oned/OnedWideNarrowMeasures.h"

namespace {

// Width tolerance of the cross-check of the previous character.
constexpr float kFollowerTolerance = 1.5f;
// A gap wider than this many widest second-colour elements ends the symbol.
constexpr float kWideGapRatio = 3.0f;
// Wide/narrow ratio assumed for a row whose first-colour elements are all wide.
constexpr float kAllWideRatio = 3.0f;
// Edges are image points; anything farther out is a broken split.
constexpr float kMaxEdgeCoordinate = 100000.0f;

}  // namespace

using namespace wide_narrow;

size_t OnedWideNarrow::CharacterFitKeyHash::operator()(const CharacterFitKey& k) const {
    const uint32_t request[] = {static_cast<uint32_t>(k.elements), static_cast<uint32_t>(k.firstCount),
                                static_cast<uint32_t>(k.secondCount), static_cast<uint32_t>(k.level),
                                k.expectedWidth, k.tolerance};
    return VXHashWordsKey(VXHashWords(request, 6, VXHashWords(k.runs.data(), k.runs.size())));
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

    // What the rows make of the runs `all` (kVXWideNarrowMaxElements of them, zero past
    // the character and its gap), before the line is looked at.
    auto choose = [&](const float* all) -> CharacterFit {
        float e[kVXWideNarrowMaxElements] = {}, o[kVXWideNarrowMaxElements] = {};
        int ne = 0, no = 0;
        for (int j = 0; j < k; ++j) (j % 2 == 0 ? e[ne++] : o[no++]) = all[j];

        const int fe = std::clamp(firstCount, 0, ne), so = std::clamp(secondCount, 0, no);
        Range rangeE, rangeO;
        for (int j = 0; j < fe; ++j) rangeE.Add(e[j]);
        for (int j = 0; j < so; ++j) rangeO.Add(o[j]);
        bool wideGap = gapElements > 0 && rangeO.count > 0 && all[n] > kWideGapRatio * rangeO.max;

        if (rangeE.Spread() > maxWideNarrowRatio) return CharacterFit();
        enum { kMixed, kNarrow, kWide } second = kMixed;
        int measuredWide = 0, measuredNarrow = 0;
        if (classifySecondColour) {
            if (rangeO.Spread() > maxWideNarrowRatio) return CharacterFit();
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
            // The gap between two characters is a narrow space: one the character's own
            // split calls wide is another symbology's element (MSI's wide space).
            if (narrowGap && gapElements > 0 && !(all[n] < mid)) wideGap = true;
            if (!variableLength && measuredWide > 0 && measuredNarrow > 0 &&
                measuredWideRange.min / measuredNarrowRange.max < minWideNarrowGap)
                return CharacterFit();
        } else {
            if (rangeO.Spread() > maxNarrowSpread) return CharacterFit();
            // The bars alone carry the data and every space is narrow, the one after
            // the character too: a space past the middle of the narrow and wide bars is
            // another symbology's wide element (MSI's spaces are wide and narrow).
            if (rangeE.Spread() >= minWideNarrowRatio && !NarrowSpaces(all, k, (rangeE.min + rangeE.max) / 2.0f))
                return CharacterFit();
        }

        // The range of the first m first-colour widths, for every m a row can classify:
        // the same for every row of the table.
        Range firstWidths[kVXWideNarrowMaxElements + 1];
        for (int j = 0; j < fe; ++j) {
            firstWidths[j + 1] = firstWidths[j];
            firstWidths[j + 1].Add(e[j]);
        }
        int best = -1, bestFirst = -1, bestSecond = -1;
        float bestScore = 0.0f, bestFirstScore = 0.0f, bestSecondScore = 0.0f, narrowReference = 0.0f;
        int bestLength = elementsPerCharacter;
        for (int r = 0; r < rows; ++r) {
            const float* row = patterns[r];
            const int len = RowLength(row);

            // First colour.
            const Classes ce = ClassifyGroup(row, len, e, fe, 0);
            bool firstOk = true;
            float firstScore = 0.0f;
            {
                const Range& classified = firstWidths[ce.wide.count + ce.narrow.count];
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
                co = ClassifyGroup(row, len, o, so, interleavedPairs ? 0 : 1);
                const float rowWidth = ce.Sum() + co.Sum();
                if (variableLength) {
                    if (widthTest && VXPositiveDeviation(rowWidth, expectedWidth) > tol) secondOk = false;
                } else if ((second == kNarrow) != (co.wide.count == 0)) {
                    secondOk = false;
                }
                const bool allWide = variableLength && co.narrow.count == 0;
                float wideSpread = 1.0f;
                if (secondOk && co.wide.count > 0 && second != kNarrow) {
                    if (!(co.narrow.max < co.wide.max)) secondOk = false;
                    // A row of its own length whose second colour is all wide (Telepen's
                    // 'f') measures its wides against the first colour's narrows.
                    const float narrowMax = allWide ? ce.narrow.max : co.narrow.max;
                    if ((interleavedPairs || variableLength) &&
                        !Within(Quotient(co.wide.max, narrowMax), minWideNarrowRatio, maxWideNarrowRatio))
                        secondOk = false;
                    wideSpread = co.WideSpread();
                }
                const float narrowSpread =
                    second == kWide || allWide ? 1.0f : co.narrow.count ? co.NarrowSpread() : kVXUndefinedRatio;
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
                    // Elements too even to hold a wide one are all narrow (Telepen's DEL);
                    // a split at their midpoint would call half of them wide.
                    const float mid = own.Spread() < minWideNarrowRatio ? own.max + 1.0f : (own.min + own.max) / 2.0f;
                    measuredWide = measuredNarrow = 0;
                    for (int j = 0; j < span; ++j) {
                        const bool wide = all[j] >= mid;
                        (wide ? measuredWide : measuredNarrow)++;
                        // Equal counts are not enough: an even colour fits any row, so
                        // Telepen's 'f' (narrow bars, wide spaces) would also fit code 0
                        // (wide bars, narrow spaces). Every element keeps its row's class.
                        if (level >= 1 && wide != (row[j] > 0.0f)) secondOk = false;
                    }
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
        return CharacterFit{value >= 0, wideGap, value, bestLength, score, narrowReference};
    };
    auto fitOf = [&](const float* all) -> CharacterFit {
        if (!twinLines) return choose(all);
        CharacterFitKey key;
        std::memcpy(key.runs.data(), all, sizeof(float) * kVXWideNarrowMaxElements);
        key.elements = n;
        key.firstCount = firstCount;
        key.secondCount = secondCount;
        key.level = level;
        key.expectedWidth = VXFloatBits(expectedWidth);
        key.tolerance = VXFloatBits(tol);
        const auto kept = characterFits_.find(key);
        return kept != characterFits_.end() ? kept->second : characterFits_.emplace(key, choose(all)).first->second;
    };

    // The rest of the tests, on the k runs `all` from i whose width passed.
    auto classify = [&](int i, const float* all, float sum) -> bool {
        const CharacterFit fit = fitOf(all);
        if (!fit.fits) return false;
        const int value = fit.value;
        const float score = fit.score;
        const int bestLength = fit.length;
        const float narrowReference = fit.narrowReference;
        const bool wideGap = fit.wideGap;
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
            if (QuietZoneWidth(line, after) < static_cast<float>(quietZoneRatio) * lastTwo) return false;
            r.quietZone = 1;
            r.endEdge = VXElementEdge(line, d > 0 ? i + length : i - length + 1);
        } else {
            if (wideGap) return false;
            r.endEdge = VXElementEdge(line, d > 0 ? i + length + gapElements : i - length - gapElements + 1);
        }
        if (level == 0 && narrowReference > 0.0f && VXElementWidth(line, after) / narrowReference > maxGapRatio)
            return false;
        // A library prints nothing: an edge this far out is simply refused.
        if (std::fabs(r.endEdge.x) > kMaxEdgeCoordinate || std::fabs(r.endEdge.y) > kMaxEdgeCoordinate) return false;
        r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);

        if (!addToCache) {
            last = std::move(r);
            return true;
        }
        r.barsAngle = VXBarsAngleOr(image, r.startEdge, r.endEdge, line->angle, barsAngleMemo);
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
        last = std::move(r);
        return false;
    };
    // The colour and the width first: they refuse most positions, in tests small
    // enough to stay in the walk's loop.
    auto visit = [&](int i) -> bool {
        if (colour >= 0 && VXElementColour(line, i) != colour) return false;
        float all[kVXWideNarrowMaxElements] = {};
        if (!ReadRunsAndGap(line, i, d, n, k, all)) return false;
        float sum = 0.0f;
        for (int j = 0; j < n; ++j) sum += all[j];
        if (gapInWidth && gapElements > 0) sum += all[n];
        if (!variableLength && widthTest && VXPositiveDeviation(sum, expectedWidth) > tol) return false;
        return classify(i, all, sum);
    };
    WalkPositions(count, from, to, d, minCharacterElements, true, elementsPerCharacter, visit);
    return last;
}

