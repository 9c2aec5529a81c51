// The UPC/EAN matchers: one width-pattern matcher for every guard and digit, and the
// start, stop and character tests built on it.
#include "oned/UpcEan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "oned/OnedChecked.h"
#include "oned/OnedQuietWalk.h"
#include "oned/UpcEanTables.h"

using namespace upc_ean;

namespace {

// Largest width and pair-sum differences, in modules, of a close match.
constexpr float kWidthSlack = 0.4f;
constexpr float kPairSlack = 0.3f;
constexpr float kCloseWeight = 0.33f;
constexpr float kLooseWeight = 0.5f;
constexpr float kNoMatch = 10000.0f;
constexpr float kMaxGuardError = 1.0f;
constexpr float kMaxDigitError = 0.2f;
// Digits after a start keep the module width of the symbol before them within this.
constexpr float kMaxModuleDeviation = 1.3f;
constexpr int kAddOnLevels[] = {8, 11, 15};  // after UPC-E, EAN-8, EAN-13/UPC-A

// Run k's width over w, or 0 when either is missing: no ratio test passes on it.
float Ratio(const ScanLine* line, int k, float w) {
    return VXHasElement(line, k) && w > 0.0f ? VXElementWidth(line, k) / w : 0.0f;
}

// Run a over run b, 0 when either is missing.
float RunRatio(const ScanLine* line, int a, int b) { return Ratio(line, a, VXElementWidth(line, b)); }

// The 20 digit rows (set A, then set B) element by element: a digit is compared with
// all of them at once, each row's sums still added in element order.
constexpr int kDigitCandidates = 2 * kDigitRows;
struct DigitColumns {
    float widths[kDigitElements][kDigitCandidates] = {};
    float pairSums[kDigitElements - 1][kDigitCandidates] = {};
};

constexpr DigitColumns MakeDigitColumns() {
    DigitColumns c;
    for (int r = 0; r < kDigitCandidates; ++r) {
        const Pattern& row = kDigits[static_cast<size_t>(r / kDigitRows)][static_cast<size_t>(r % kDigitRows)];
        for (int k = 0; k < kDigitElements; ++k) c.widths[k][r] = static_cast<float>(row.widths[k]);
        for (int k = 0; k + 1 < kDigitElements; ++k) c.pairSums[k][r] = static_cast<float>(row.pairSums[k]);
    }
    return c;
}
constexpr DigitColumns kDigitColumns = MakeDigitColumns();

// The best digit row for the normalised widths w and pair sums: GetSymbolError against
// every row, the same sums in the same order, for all rows side by side; the lowest
// error and the first row of equals. A row whose widths and pair sums are both off
// errs by kNoMatch, more than any row with one of them close can: such rows are
// skipped unless every row is one, and then the first of them is the best. Returns
// the row (d + 10 * parity) and sets error.
int BestDigitRow(const float* w, const float* pairs, float& error) {
    float widthSums[kDigitCandidates] = {}, pairSums[kDigitCandidates] = {};
    int widthsClose[kDigitCandidates], pairsClose[kDigitCandidates];
    for (int r = 0; r < kDigitCandidates; ++r) widthsClose[r] = pairsClose[r] = 1;
    for (int k = 0; k < kDigitElements; ++k) {
        for (int r = 0; r < kDigitCandidates; ++r) {
            const float d = std::fabs(kDigitColumns.widths[k][r] - w[k]);
            widthSums[r] += d;
            widthsClose[r] &= d <= kWidthSlack ? 1 : 0;
        }
    }
    for (int k = 0; k + 1 < kDigitElements; ++k) {
        for (int r = 0; r < kDigitCandidates; ++r) {
            const float d = std::fabs(kDigitColumns.pairSums[k][r] - pairs[k]);
            pairSums[r] += d;
            pairsClose[r] &= d <= kPairSlack ? 1 : 0;
        }
    }
    const float terms = static_cast<float>(2 * kDigitElements - 1);
    int close[kDigitCandidates];
    for (int r = 0; r < kDigitCandidates; ++r) close[r] = widthsClose[r] | pairsClose[r];
    int best = -1;
    float bestError = 0.0f;
    for (int r = 0; r < kDigitCandidates; ++r) {
        if (close[r] == 0) continue;
        const float weight = widthsClose[r] != 0 && pairsClose[r] != 0 ? kCloseWeight : kLooseWeight;
        const float e = (2.0f * widthSums[r] + pairSums[r]) * weight / terms;
        if (best < 0 || e < bestError) {
            best = r;
            bestError = e;
        }
    }
    if (best < 0) {
        best = 0;
        bestError = kNoMatch / terms;
    }
    error = bestError;
    return best;
}

bool AddOnLevel(int level) {
    for (int l : kAddOnLevels)
        if (l == level) return true;
    return false;
}

}  // namespace

UpcEan::UpcEan(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_) : OnedBase(image_, config_, region_) {
    InitOnedParams();
}

UpcEan::~UpcEan() = default;

void UpcEan::InitOnedParams() {
    elementsPerCharacter = 4;
    startElements = 3;
    stopElements = 3;
    charactersAfterStart = 3;
    minStartElements = 3;
    minStopElements = 3;
    minCharacterElements = 4;
    minDataCharacters = 8;
    quietZoneRatio = 2;
    // Only the guards that end EAN-13, UPC-A and EAN-8 take the frame's edge as their
    // quiet zone: the start guard (UPC-E's too, whose Decode still asks for its
    // measured margin) and the end guard. UPC-E's end guard and add-ons keep theirs.
    frameEdgeQuietZone = 1;
    hasAddOn = 1;
    addOnGapFactor = 1;
    crossingFitMargin = 0.0f;
    disagreeingTie = 0.0f;
    useShouldCancel = 1;
}

float UpcEan::GetSymbolError(const float* widths, const float* pairSums, const int* patternWidths,
                             const int* patternPairSums, int count) {
    if (count <= 0) return kNoMatch;
    float w = 0.0f, p = 0.0f;
    bool widthsClose = true, pairsClose = true;
    for (int k = 0; k < count; ++k) {
        const float d = std::fabs(static_cast<float>(patternWidths[k]) - widths[k]);
        w += d;
        widthsClose = widthsClose && d <= kWidthSlack;
    }
    for (int k = 0; k + 1 < count; ++k) {
        const float d = std::fabs(static_cast<float>(patternPairSums[k]) - pairSums[k]);
        p += d;
        pairsClose = pairsClose && d <= kPairSlack;
    }
    float e = kNoMatch;
    if (widthsClose && pairsClose)
        e = (2.0f * w + p) * kCloseWeight;
    else if (widthsClose || pairsClose)
        e = (2.0f * w + p) * kLooseWeight;
    return e / static_cast<float>(2 * count - 1);
}

UpcEanSymbolMatch UpcEan::CheckSymbol(UpcEanSymbolType type, const float* widths, int modules, int elements,
                                      int step, float expectedModule, float maxDeviation, int count, int index) {
    UpcEanSymbolMatch m;
    if (widths == nullptr || (step != 1 && step != -1) || type < NormalGuard || type > Digit) return m;
    const Pattern& shape = type == Digit ? kDigits[0][0] : kGuards[static_cast<size_t>(type)];
    if (elements != shape.elements || modules != shape.modules) return m;
    if (index < 0 || index >= count || (step > 0 ? index + elements >= count : index < elements)) return m;

    float w[kMaxElements] = {};
    float sum = 0.0f;
    for (int k = 0; k < elements; ++k) {
        w[k] = widths[k * step];
        if (!(w[k] > 0.0f)) return m;
        sum += w[k];
    }
    const float u = sum / static_cast<float>(modules);
    if (expectedModule > 0.0f && VXPositiveDeviation(u, expectedModule) > maxDeviation) return m;
    float pairs[kMaxElements - 1] = {};
    for (int k = 0; k + 1 < elements; ++k) pairs[k] = (w[k] + w[k + 1]) / u;
    for (int k = 0; k < elements; ++k) w[k] /= u;

    if (type != Digit) {
        const float e = GetSymbolError(w, pairs, shape.widths, shape.pairSums, elements);
        if (e > kMaxGuardError) return m;
        m.code = kUpcEanGuardBase + type;
        m.parity = 0;
        m.error = e;
    } else {
        // Set A rows first, then set B: ties go to the lower digit and to set A.
        float bestError = 0.0f;
        const int best = BestDigitRow(w, pairs, bestError);
        if (bestError > kMaxDigitError) return m;
        m.code = best;
        m.parity = best / 10;
        m.error = bestError;
    }
    m.type = type;
    m.found = 1;
    m.moduleWidth = u;
    m.elements = elements;
    return m;
}

namespace {

// The matcher on run i of a line, reading in direction d.
UpcEanSymbolMatch Match(const ScanLine* line, UpcEanSymbolType type, int i, int d, float expectedModule = 0.0f,
                        float maxDeviation = 0.0f) {
    if (!VXHasElement(line, i)) return UpcEanSymbolMatch();
    const Pattern& shape = type == Digit ? kDigits[0][0] : kGuards[static_cast<size_t>(type)];
    return UpcEan::CheckSymbol(type, line->elements.widths + i, shape.modules, shape.elements, d, expectedModule,
                               maxDeviation, line->elements.count, i);
}

// marks[i - base] for i in [lo, hi): 1 when the run before a start at i, in direction
// d, read over the start's first run (QuietZoneRatio) is at least ratio; i - 1 .. i + 1
// must be runs of the split. The widths are divided as the test divides them, so that
// the marks agree with it to the last bit; a run without width reads 0.
void MarkQuietStarts(const float* widths, int d, float ratio, int lo, int hi, int base, int* marks) {
    const float* const behind = widths - d;
    for (int i = lo; i < hi; ++i) {
        const float w = widths[i];
        const bool measured = w > 0.0f;
        const float over = measured ? behind[i] / (measured ? w : 1.0f) : 0.0f;
        marks[i - base] = !(over < ratio);
    }
}

// Visits i = from, from + d, ... up to last (included) in direction d; one index when
// the bounds coincide, none when last lies behind from. Indices outside the line fail
// every test, so the walk is clipped to the line's runs.
template <class Visit>
void Walk(int from, int last, int d, int count, Visit visit) {
    if (d > 0) {
        from = std::max(from, -1);
        last = std::min(last, count);
        for (int i = from; i <= last; ++i)
            if (visit(i)) return;
    } else {
        from = std::min(from, count);
        last = std::max(last, -1);
        for (int i = from; i >= last; --i)
            if (visit(i)) return;
    }
}

// The positions a start or stop guard's first bar may take: forwards from <= i <
// min(to, count - 3), backwards to >= i > max(from, 2); one index when the bounds meet.
template <class Visit>
void WalkGuardPositions(int from, int to, int d, int count, Visit visit) {
    if (d > 0) {
        const int end = std::min(to, count - 3);
        Walk(from, from == end ? from : end - 1, d, count, visit);
    } else {
        const int end = std::max(from, 2);
        Walk(to, to == end ? to : end + 1, d, count, visit);
    }
}

}  // namespace

// A guard found: without addToCache the search ends with it; with it the guard goes to
// the cache and the search goes on, the last one found being returned.
bool UpcEan::Keep(VXOnedCharResult r, int addToCache, VXOnedCharResult* last) {
    if (addToCache) AddResultToCache(r);
    *last = std::move(r);
    return addToCache == 0;
}

VXOnedCharResult UpcEan::GuardResult(const ScanLine* line, int i, int d, int type,
                                     const UpcEanSymbolMatch& guard) const {
    VXOnedCharResult r;
    r.value = guard.code;
    r.values = {guard.code};
    r.type = type;
    r.direction = d;
    r.threshold = line->elements.threshold;
    r.threshold2 = line->elements.threshold;
    r.score = guard.error;
    r.qualities = {MakeThresholdQuality(r.threshold, guard.error, 1)};
    r.elements = 3;
    r.level = 0;
    r.colour = VXElementColour(line, i);
    r.startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
    r.endEdge = VXElementEdge(line, d > 0 ? i + 3 : i - 2);
    r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
    r.barsAngle = line->angle + (d < 0 ? kVXPiF : 0.0f);
    return r;
}

// Run a, read as a quiet zone, over run b; 0 when either is missing.
float UpcEan::QuietZoneRatio(const ScanLine* line, int a, int b) const {
    const float w = VXElementWidth(line, b);
    return VXHasElement(line, a) && w > 0.0f ? QuietZoneWidth(line, a) / w : 0.0f;
}

// Starts: a quiet zone of twice the first bar before a normal guard and three digits
// at the guard's module width after it.
VXOnedCharResult UpcEan::CheckStart(ScanLine* line, int from, int to, int direction, int, float, float,
                                    int addToCache) {
    VXOnedCharResult last;
    if (line == nullptr || (direction != 1 && direction != -1)) return last;
    const int d = direction;
    const int count = line->elements.count;
    if (count <= minStartElements) return last;
    const int room = minStartElements + minCharacterElements;

    // The quiet zone first: it refuses most positions.
    const float ratio = static_cast<float>(quietZoneRatio);
    auto quietPasses = [&](int i) { return !(QuietZoneRatio(line, i - d, i) < ratio); };
    const float* const widths = line->elements.widths;
    auto markInner = [&](int lo, int hi, int base, int* marks) { MarkQuietStarts(widths, d, ratio, lo, hi, base, marks); };
    auto found = [&](int i) -> bool {
        const UpcEanSymbolMatch guard = Match(line, NormalGuard, i, d);
        if (!guard.found) return false;
        if (d > 0 ? count - (i + room) <= 0 : i - room <= 0) return false;
        UpcEanSymbolMatch previous = guard;
        int first = -1;
        for (int k = 0; k < charactersAfterStart; ++k) {
            const UpcEanSymbolMatch digit =
                Match(line, Digit, i + (startElements + elementsPerCharacter * k) * d, d, previous.moduleWidth,
                      kMaxModuleDeviation);
            if (!digit.found) return false;
            if (k == 0) first = digit.code;
            previous = digit;
        }
        VXOnedCharResult r = GuardResult(line, i, d, VXCharStart, guard);
        r.valueAfterStart = first;
        r.leadingRatio = Ratio(line, i - d, guard.moduleWidth);
        r.frameEdgeRuns = VXRunReachesFrameEdge(line, i - d) ? kVXLeadingRunAtFrameEdge : 0;
        RecordStart(addToCache, i);
        return Keep(std::move(r), addToCache, &last);
    };
    if (widths == nullptr || ReplayStarts(addToCache, found)) return last;
    // The positions of WalkGuardPositions, clipped as Walk clips them.
    if (d > 0) {
        const int end = std::min(to, count - 3);
        VXWalkQuietStarts(std::max(from, -1), std::min(from == end ? from : end - 1, count), d, count, quietPasses,
                          markInner, found);
    } else {
        const int end = std::max(from, 2);
        VXWalkQuietStarts(std::min(to, count), std::max(to == end ? to : end + 1, -1), d, count, quietPasses,
                          markInner, found);
    }
    return last;
}

// Stops: a normal guard followed by a quiet zone of twice its last bar.
VXOnedCharResult UpcEan::CheckStop(ScanLine* line, int from, int to, int direction, int colour, float, float,
                                   int addToCache, int level, int) {
    VXOnedCharResult last;
    if (line == nullptr || (direction != 1 && direction != -1)) return last;
    const int d = direction;
    const int count = line->elements.count;
    if (count <= minStopElements) return last;

    auto visit = [&](int i) -> bool {
        // The guard begins with a bar: from a space, its quiet zone would be a bar.
        if (colour >= 0 && VXElementColour(line, i) != colour) return false;
        if (QuietZoneRatio(line, i + 3 * d, i + 2 * d) < static_cast<float>(quietZoneRatio)) return false;
        const UpcEanSymbolMatch guard = Match(line, NormalGuard, i, d);
        if (!guard.found) return false;
        VXOnedCharResult r = GuardResult(line, i, d, VXCharStop, guard);
        r.valueAfterStart = -1;
        r.level = level;
        r.trailingRatio = Ratio(line, i + 3 * d, guard.moduleWidth);
        r.frameEdgeRuns = VXRunReachesFrameEdge(line, i + 3 * d) ? kVXTrailingRunAtFrameEdge : 0;
        return Keep(std::move(r), addToCache, &last);
    };
    WalkGuardPositions(from, to, d, count, visit);
    return last;
}

VXOnedCharResult UpcEan::MatchResult(const ScanLine* line, int i, int d, int level, int type,
                                     const UpcEanSymbolMatch& first) const {
    const int n = first.elements;
    const float u = first.moduleWidth;
    VXOnedCharResult r;
    r.value = first.code;
    r.values = {first.code};
    r.type = type;
    r.direction = d;
    r.threshold = line->elements.threshold;
    r.threshold2 = line->elements.threshold;
    r.barsAngle = line->angle;
    r.score = first.error;
    r.qualities = {MakeThresholdQuality(r.threshold, first.error, 1)};
    r.elements = n;
    r.colour = VXElementColour(line, i);
    r.level = level;
    r.startEdge = VXElementEdge(line, d > 0 ? i : i + 1);
    r.endEdge = VXElementEdge(line, d > 0 ? i + n : i + 1 - n);
    r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
    // The end guard of EAN-13, UPC-A and EAN-8 may end at the frame's edge, and so may
    // a digit: of the digits only an add-on's last one ends a chain on its quiet zone,
    // and Decode refuses an add-on that the frame may have cut short.
    const float quiet = type == VXCharStop || type == VXCharData ? QuietZoneWidth(line, i + n * d)
                                                                 : VXElementWidth(line, i + n * d);
    r.quietZone = VXHasElement(line, i + n * d) && u > 0.0f && quiet / u > static_cast<float>(quietZoneRatio) ? 1 : 0;
    r.leadingRatio = Ratio(line, i, u);
    r.trailingRatio = Ratio(line, i + n * d, u);
    r.frameEdgeRuns = VXRunReachesFrameEdge(line, i + n * d) ? kVXTrailingRunAtFrameEdge : 0;
    return r;
}

VXOnedCharResult UpcEan::CheckCharacter(ScanLine* line, int from, int to, int direction, int colour, float, float,
                                        int addToCache, int level, int expectedType, int, VXCharacterBlock*) {
    VXOnedCharResult last;
    if (line == nullptr || (direction != 1 && direction != -1)) return last;
    const int d = direction;
    const int count = line->elements.count;
    const float qz = static_cast<float>(quietZoneRatio);

    // The guards that end a part of the chain, each where the layouts put it.
    auto specialGuard = [&](int i) {
        if (level != 7) return UpcEanSymbolMatch();
        const UpcEanSymbolMatch g = Match(line, SpecialGuard, i, d);
        return g.found && RunRatio(line, i + 6 * d, i + 5 * d) >= qz ? g : UpcEanSymbolMatch();
    };
    auto centreGuard = [&](int i) {
        return level == 5 || level == 7 ? Match(line, CentreGuard, i, d) : UpcEanSymbolMatch();
    };
    auto endGuard = [&](int i) {
        if (level != 10 && level != 14) return UpcEanSymbolMatch();
        const UpcEanSymbolMatch g = Match(line, NormalGuard, i, d);
        return g.found && QuietZoneRatio(line, i + 3 * d, i + 2 * d) >= qz ? g : UpcEanSymbolMatch();
    };

    // Fills, caches and keeps one match; true when the walk should end.
    auto report = [&](int i, int type, const UpcEanSymbolMatch& first) {
        last = MatchResult(line, i, d, level, type, first);
        if (!addToCache) return true;
        AddResultToCache(last);
        return false;
    };

    auto visit = [&](int i) -> bool {
        if (colour >= 0 && VXElementColour(line, i) != colour) return false;
        switch (expectedType) {
            case VXCharData: {
                const UpcEanSymbolMatch digit = Match(line, Digit, i, d);
                return digit.found && report(i, VXCharData, digit);
            }
            case VXCharAddOnDelimiter: {
                const UpcEanSymbolMatch delimiter = Match(line, AddOnDelimiter, i, d);
                if (!delimiter.found || !Match(line, Digit, i + 2 * d, d).found) return false;
                return report(i, VXCharAddOnDelimiter, delimiter);
            }
            case VXCharAddOnStart: {
                if (!AddOnLevel(level)) return false;
                const UpcEanSymbolMatch guard = Match(line, AddOnGuard, i, d);
                if (!guard.found || RunRatio(line, i - d, i) < qz / 2.0f) return false;
                if (!Match(line, Digit, i + 3 * d, d).found) return false;
                return report(i, VXCharAddOnStart, guard);
            }
            case VXCharUpcEEnd: {
                const UpcEanSymbolMatch g = specialGuard(i);
                return g.found && report(i, VXCharUpcEEnd, g);
            }
            case VXCharCentreGuard: {
                const UpcEanSymbolMatch g = centreGuard(i);
                return g.found && report(i, VXCharCentreGuard, g);
            }
            case VXCharStop: {
                const UpcEanSymbolMatch g = endGuard(i);
                return g.found && report(i, VXCharStop, g);
            }
            case VXCharUpcEanAny: {
                // Every pattern that fits the position; a digit ends the search here.
                const UpcEanSymbolMatch special = specialGuard(i);
                if (special.found && report(i, VXCharUpcEEnd, special)) return true;
                const UpcEanSymbolMatch centre = centreGuard(i);
                if (centre.found && report(i, VXCharCentreGuard, centre)) return true;
                const UpcEanSymbolMatch end = endGuard(i);
                if (end.found && report(i, VXCharStop, end)) return true;
                if (special.found) return false;
                const UpcEanSymbolMatch digit = Match(line, Digit, i, d);
                if (!digit.found) return false;
                if (report(i, VXCharData, digit)) return true;
                report(i, VXCharData, digit);
                return true;
            }
            default:
                return false;
        }
    };
    // From `from` towards `to`, `to` itself excluded unless the two coincide.
    if (from == to)
        Walk(from, from, d, count, visit);
    else if ((to - from) * d > 0)
        Walk(from, to - d, d, count, visit);
    return last;
}

int UpcEan::IsStopExpectedAtPosition(int position) { return position == 7 || position == 10 || position == 14 ? 1 : 0; }
