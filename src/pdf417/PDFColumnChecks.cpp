// Column checks of the PDF417 detector: a ladder of short scan lines across the strip
// between two column edge lines, each split at a few thresholds and matched against
// the start pattern, the stop pattern or a row indicator codeword.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "pdf417/PDFDetector.h"

namespace {

constexpr int kMinRuns = 10;
constexpr int kMaxRuns = 14;
constexpr int kMinSamples = 18;
// Rows shorter than this between the widened edges give fewer than kMinSamples samples.
constexpr float kMinSamplesLength = static_cast<float>(kMinSamples - 3);
constexpr int kThresholdStep = 32;
constexpr float kNoError = 1e9f;
constexpr float kWidening = 0.15f;
constexpr float kExtendedWidening = 1.15f;
constexpr float kRestrictedWidening = 0.06f;
constexpr float kDefaultEndLimit = 0.5f;
constexpr float kExtensionPixels = 30.0f;
// A restricted scan keeps going while it still meets the row indicator; this bounds
// how far past the column's end it may go, in multiples of the asked-for rows.
constexpr int kMaxExtensionFactor = 3;
// Row indicator values are voted from this many matches or more: a column with fewer
// learns none.
constexpr int kMinVotedMatches = 3;


int ThresholdRange(const NSVexilon::Config* config) {
    if (config == nullptr) return 32;
    switch (config->decodingSpeed) {
        case 1: return 48;
        case 2: return 64;
        default: return 32;
    }
}

// The row indicator values one codeword carries, by its column side and cluster.
void DecodeIndicator(VXPDFSymbolResult& s, bool left) {
    const int v = s.codeword % 30;
    s.rowNumber = 3 * (s.codeword / 30) + s.cluster / 3;
    const int slot = s.cluster / 3;  // 0, 1, 2
    const int kind = left ? slot : (slot + 2) % 3;  // 0: rows div 3, 1: level and rows mod 3, 2: columns
    if (kind == 0) {
        s.rowsDiv3 = v;
    } else if (kind == 1) {
        s.ecLevel = v / 3;
        s.rowsMod3 = v % 3;
    } else {
        s.columnsMinus1 = v;
    }
}

bool SameLine(VXPoint p0, VXPoint p1, VXPoint q0, VXPoint q1) {
    return p0.x == q0.x && p0.y == q0.y && p1.x == q1.x && p1.y == q1.y;
}

bool Agrees(int restriction, int value) { return restriction < 0 || value < 0 || restriction == value; }

// Whether some threshold may split the line into at least `runs` runs. Between two
// colour changes the samples cross the threshold and come back, so each change after
// the first needs a turn of the grey profile (a local extreme, flat stretches taken as
// one sample): at any threshold a line has at most turns + 2 runs, plus the light runs
// of no width a split adds at a frame edge. A row of stripes, or of plain background,
// is refused by one walk over its samples instead of a count at every threshold of
// the speed's range.
bool MayHoldRuns(const ScanLine& line, int runs) {
    int edgeRuns = 0;
    if (line.frameEdgeLightRuns != 0) edgeRuns = (line.startAtFrameEdge != 0 ? 1 : 0) + (line.endAtFrameEdge != 0 ? 1 : 0);
    const int turnsNeeded = runs - 2 - edgeRuns;
    if (turnsNeeded <= 0) return true;
    const uint8_t* s = line.samples;
    int turns = 0;
    int direction = 0;
    for (int j = 1; j < line.count; ++j) {
        const int d = (s[j] > s[j - 1] ? 1 : 0) - (s[j] < s[j - 1] ? 1 : 0);
        if (d == 0) continue;
        if (d == -direction && ++turns >= turnsNeeded) return true;
        direction = d;
    }
    return false;
}

}  // namespace

VXPDFSymbolResult PDFDetector::CheckStartStop(const float* widths, int index, int step, int count,
                                              VXPDFSymbolType type, float maxError) {
    static const float kStartPairs[7] = {9, 2, 2, 2, 2, 2, 4};
    static const float kStopPairs[7] = {8, 2, 4, 4, 2, 2, 3};
    static const float kStartCumulative[8] = {8, 9, 10, 11, 12, 13, 14, 17};
    static const float kStopCumulative[8] = {7, 8, 9, 12, 13, 14, 15, 17};
    VXPDFSymbolResult r;
    r.type = type;
    r.step = step;
    if (widths == nullptr || count < 2 || count > 8 || step < 1) return r;
    const bool stop = type == VXPDFSymbolType::Stop;
    const float* pairs = stop ? kStopPairs : kStartPairs;
    const float* cumulative = stop ? kStopCumulative : kStartCumulative;
    float total = 0.0f;
    for (int k = 0; k < count; ++k) total += widths[index + k * step];
    if (!(total > 0.0f)) return r;
    const float module = total / cumulative[count - 1];
    float sum = 0.0f;
    for (int k = 0; k + 1 < count; ++k) {
        const float q = (widths[index + k * step] + widths[index + (k + 1) * step]) / module;
        const float deviation = std::fabs(q - pairs[k]);
        if (deviation > (k == 0 ? 2.0f * maxError : maxError)) return r;
        sum += deviation;
    }
    r.found = 1;
    r.error = sum / static_cast<float>(count - 1);
    return r;
}

VXPDFColumnResult PDFDetector::CheckColumnForType(const VXPDFPreLocation& preLocation, int column, int kindMask, int,
                                                  int polarity, int rowCount, float minRatio, float maxError,
                                                  int extend, VXPDFIndicatorsRestrictions* restrictions) {
    VXPDFColumnResult result;
    result.kindMask = kindMask;
    const int lineCount = static_cast<int>(preLocation.lines.size());
    if (column < 0 || column + 1 >= lineCount || rowCount < 1 || container == nullptr || container->image == nullptr)
        return result;
    const bool indicator = kindMask == kPDFColumnLeftIndicator || kindMask == kPDFColumnRightIndicator;
    const VXPoint a0 = preLocation.lines[static_cast<size_t>(column)].start;
    const VXPoint a1 = preLocation.lines[static_cast<size_t>(column)].end;
    const VXPoint b0 = preLocation.lines[static_cast<size_t>(column + 1)].start;
    const VXPoint b1 = preLocation.lines[static_cast<size_t>(column + 1)].end;
    const float width = (VXDistanceBetweenTwoPoints(a0, b0) + VXDistanceBetweenTwoPoints(a1, b1)) / 2.0f;
    if (!(width > 0.0f)) return result;

    float k1 = kWidening;
    float k2 = extend == 1 ? kExtendedWidening : kWidening;
    if (restrictions != nullptr) k1 = k2 = kRestrictedWidening;
    const VXPoint wa0 = VXMakePoint(a0.x - k1 * (b0.x - a0.x), a0.y - k1 * (b0.y - a0.y));
    const VXPoint wb0 = VXMakePoint(b0.x + k2 * (b0.x - wa0.x), b0.y + k2 * (b0.y - wa0.y));
    const VXPoint wa1 = VXMakePoint(a1.x - k1 * (b1.x - a1.x), a1.y - k1 * (b1.y - a1.y));
    const VXPoint wb1 = VXMakePoint(b1.x + k2 * (b1.x - wa1.x), b1.y + k2 * (b1.y - wa1.y));
    const float inv = 1.0f / static_cast<float>(rowCount);
    const VXPoint sa = VXMakePoint((wa1.x - wa0.x) * inv, (wa1.y - wa0.y) * inv);
    const VXPoint sb = VXMakePoint((wb1.x - wb0.x) * inv, (wb1.y - wb0.y) * inv);
    const float stepLength = std::hypot(sa.x, sa.y);
    const float budget = stepLength > 0.0f ? kExtensionPixels / stepLength : 0.0f;
    const int maxRows = rowCount * kMaxExtensionFactor + static_cast<int>(std::min(budget, 10000.0f));

    const int lastStartElement = restrictions != nullptr ? 2 : 3;
    const int range = ThresholdRange(container->config);
    const float endLimit =
        restrictions != nullptr && restrictions->maxEndDistance > 0.0f ? restrictions->maxEndDistance : kDefaultEndLimit;

    int n = rowCount;
    int dark = 0;
    int light = 0;
    int accepted = 0;
    float widthSum = 0.0f;
    // A row indicator scan without restrictions finds the same codewords on every
    // row whichever side it looks for: the left and the right search of a candidate
    // meet the same strips, and the second reads the first's matches over the rows the
    // first read, and reads on where it gave up.
    IndicatorRowScan* memo = nullptr;
    if (indicator && restrictions == nullptr) {
        for (IndicatorRowScan& scan : indicatorScans_) {
            if (scan.image == container->image && scan.polarity == polarity && scan.rowCount == rowCount &&
                scan.range == range && SameLine(scan.a0, scan.a1, a0, a1) && SameLine(scan.b0, scan.b1, b0, b1)) {
                memo = &scan;
                break;
            }
        }
        if (memo == nullptr) {
            indicatorScans_.emplace_back();
            memo = &indicatorScans_.back();
            memo->image = container->image;
            memo->polarity = polarity;
            memo->rowCount = rowCount;
            memo->range = range;
            memo->a0 = a0;
            memo->a1 = a1;
            memo->b0 = b0;
            memo->b1 = b1;
        }
    }
    ScanLine line;  // made again for every row, keeping its buffers
    // Every indicator match measures its end against the same far edge line.
    const VXLineDistanceTerms farEdge = VXLineDistanceTerms::Of(b0, b1);
    // The row's best match over the thresholds; found 0 when none.
    auto scanRow = [&](int i) -> VXPDFSymbolResult {
        const float f = static_cast<float>(i) + 0.5f;
        const VXPoint A = VXMakePoint(wa0.x + f * sa.x, wa0.y + f * sa.y);
        const VXPoint B = VXMakePoint(wb0.x + f * sb.x, wb0.y + f * sb.y);
        const float len = VXDistanceBetweenTwoPoints(A, B);
        if (!(len > 0.0f)) return VXPDFSymbolResult();
        // A strip too narrow for kMinSamples is refused before it is sampled: the line
        // reads one sample per pixel over len + 1 pixels, one more at the frame's edge,
        // and clipping it to the frame never lengthens it by half a pixel.
        if (len < kMinSamplesLength) return VXPDFSymbolResult();
        const float ux = (B.x - A.x) / len;
        const float uy = (B.y - A.y) / len;
        line.Construct(container->image, VXMakePoint(A.x - 0.5f * ux, A.y - 0.5f * uy),
                       VXMakePoint(B.x + 0.5f * ux, B.y + 0.5f * uy), 0.0f, 0);
        if (line.invalid == 1 || line.count < kMinSamples) return VXPDFSymbolResult();
        ++columnWork.rowsSampled;
        // No threshold of the range can give the row kMinRuns runs: none is tried.
        if (!MayHoldRuns(line, kMinRuns)) return VXPDFSymbolResult();
        ++columnWork.rowsSplit;
        const int t0 = line.MiddleGrey(3);

        VXPDFSymbolResult best;
        best.error = kNoError;
        // One threshold pass: true when its winner improved the row's best.
        auto pass = [&](int offset) -> bool {
            const int t = t0 + offset;
            // More runs than kMaxRuns refuse the threshold: the split may stop there. Most
            // thresholds are refused by their number of runs, counted before any is measured.
            const int counted = line.CountRunsByThreshold(static_cast<float>(t), kMaxRuns + 1);
            if (counted < kMinRuns || counted > kMaxRuns) return false;
            const int runs = line.GetElementsByThreshold(static_cast<float>(t), kMaxRuns + 1, 1);
            const ScanLineElements& el = line.elements;
            VXPDFSymbolResult winner;
            winner.error = kNoError;
            // A symbol drawn flush with the frame has its start pattern's first bar on
            // the frame's edge, the margin beyond it: then the line's first run may be
            // that bar. (A cut bar shortens the pattern's first pair, which has the
            // widest tolerance; a symbol read short of its columns fails its correction.)
            const int firstElement = kindMask == kPDFColumnStart && el.firstRunAtFrameEdge != 0 ? 0 : 1;
            for (int e = firstElement; e <= lastStartElement; ++e) {
                const int isLight = el.colors[e] == 1 ? 0 : 1;
                if (polarity == 0 && isLight == 1) continue;
                if (polarity == 1 && isLight == 0) continue;
                VXPDFSymbolResult m;
                if (kindMask == kPDFColumnStart) {
                    if (e + 8 > runs) continue;
                    m = CheckStartStop(el.widths, e, 1, 8, VXPDFSymbolType::Start, maxError);
                    m.type = VXPDFSymbolType::Start;
                } else if (kindMask == kPDFColumnStop) {
                    if (e + 6 > runs) continue;
                    m = CheckStartStop(el.widths, e, 1, 6, VXPDFSymbolType::Stop, maxError);
                    m.type = VXPDFSymbolType::Stop;
                } else if (indicator) {
                    if (e + 8 > runs) continue;
                    // The codeword must end on the column's far edge line. That test needs
                    // one distance, the match a table search: a row of bars whose eight runs
                    // from e end elsewhere is refused before it is matched, with the verdict
                    // the match would have met after it.
                    const float d = farEdge.From(el.edges[e + 8]);
                    const float rho = 4.0f * d / width;
                    if (!(rho <= endLimit)) continue;
                    m = CheckSymbol(el.widths, e, 1);
                    if (m.found != 1 || m.codeword < 0) continue;
                    m.error = std::min(0.5f, m.error * (1.0f + rho));
                    m.type = kindMask == kPDFColumnLeftIndicator ? VXPDFSymbolType::LeftIndicator
                                                                 : VXPDFSymbolType::RightIndicator;
                } else {
                    continue;
                }
                if (m.found != 1) continue;
                m.inverted = isLight;
                m.startPoint = el.edges[e];
                m.endPoint = el.edges[std::min(e + 8, runs)];
                m.scanRow = i;
                m.threshold = t;
                if (m.error < winner.error) winner = m;
            }
            if (winner.found == 1 && winner.error < best.error) {
                best = winner;
                return true;
            }
            return false;
        };

        pass(0);
        int direction = 0;
        for (int magnitude = kThresholdStep; magnitude <= range && direction == 0; magnitude += kThresholdStep) {
            for (int sign = 1; sign >= -1; sign -= 2) {
                if (pass(sign * magnitude)) {
                    direction = sign;
                    for (int next = magnitude + kThresholdStep; next <= range; next += kThresholdStep)
                        pass(sign * next);
                    break;
                }
            }
        }
        return best;
    };

    // A start or stop column is found only with more than minRatio of its rows matched,
    // and its row count stays as asked: once the rows left cannot lift the matches above
    // that share, the column is refused without reading them. The work per column is
    // then at most the rows of the speed's table that decide it, each refused by one walk
    // over its samples when it cannot hold the pattern's runs.
    const bool refusable = !indicator && restrictions == nullptr;
    auto cannotPass = [&](int rowsLeft) {
        return !(static_cast<float>(accepted + rowsLeft) / static_cast<float>(n) > minRatio);
    };
    // A row indicator column without restrictions (its row count stays as asked) with
    // fewer than kMinVotedMatches matches learns no value, and is found only with more
    // than minRatio of its rows matched: once the rows left can bring it to neither,
    // it is unfound and learns nothing whatever they hold, and they are not read. Its
    // count and ratio are then those of the rows read, as a refused start or stop
    // column's are. On a strip of a linear symbol's bars, whose rows seldom end a
    // codeword on the column's far edge, that leaves the rows its last matches would
    // have needed.
    const bool indicatorRefusable = indicator && restrictions == nullptr;
    auto learnsNothing = [&](int rowsLeft) { return accepted + rowsLeft < kMinVotedMatches && cannotPass(rowsLeft); };
    size_t nextMemoMatch = 0;
    for (int i = 0; i < n; ++i) {
        if ((refusable && cannotPass(n - i)) || (indicatorRefusable && learnsNothing(n - i))) {
            result.count = accepted;
            result.ratio = static_cast<float>(accepted) / static_cast<float>(n);
            return result;
        }
        VXPDFSymbolResult best;
        if (memo != nullptr && i < memo->rowsScanned) {
            if (nextMemoMatch >= memo->matches.size() || memo->matches[nextMemoMatch].scanRow != i) continue;
            best = memo->matches[nextMemoMatch++];
            best.type = kindMask == kPDFColumnLeftIndicator ? VXPDFSymbolType::LeftIndicator
                                                            : VXPDFSymbolType::RightIndicator;
        } else {
            best = scanRow(i);
            if (memo != nullptr) {
                if (best.found == 1) memo->matches.push_back(best);
                memo->rowsScanned = i + 1;
            }
        }
        if (best.found != 1) continue;

        if (indicator) {
            DecodeIndicator(best, kindMask == kPDFColumnLeftIndicator);
            if (best.ecLevel >= 9) continue;
            if (restrictions != nullptr &&
                (!Agrees(restrictions->rowsDiv3, best.rowsDiv3) || !Agrees(restrictions->rowsMod3, best.rowsMod3) ||
                 !Agrees(restrictions->columnsMinus1, best.columnsMinus1) ||
                 !Agrees(restrictions->ecLevel, best.ecLevel)))
                continue;
            result.symbols.push_back(best);
            if (restrictions != nullptr && static_cast<float>(n - i) < budget && n < maxRows)
                n = std::min(maxRows, static_cast<int>(static_cast<float>(n) + budget));
        }
        widthSum += VXDistanceBetweenTwoPoints(best.startPoint, best.endPoint);
        (best.inverted == 1 ? light : dark) += 1;
        ++accepted;
    }

    if (indicator && result.symbols.size() >= 3) {
        VXPDFColumnResult info = GetInfoFromIndicators(result.symbols, 2);
        result.rowsDiv3 = info.rowsDiv3;
        result.rowsMod3 = info.rowsMod3;
        result.ecLevel = info.ecLevel;
        result.columnsMinus1 = info.columnsMinus1;
        result.step = info.step;
        if (result.rowsDiv3 < 0 || result.rowsMod3 < 0 || result.ecLevel < 0 || result.columnsMinus1 < 0 ||
            info.found != 1) {
            result.count = 0;
            return result;
        }
        result.count = static_cast<int>(result.symbols.size());
    } else {
        result.count = accepted;
    }

    result.ratio = static_cast<float>(result.count) / static_cast<float>(n);
    if (!(result.ratio > minRatio)) return result;
    if (dark > 0 && light > 0 && std::max(dark, light) < 2 * std::min(dark, light)) return result;
    result.inverted = light > dark ? 1 : 0;

    if (indicator) {
        // Row numbers must move one way along the column, weighted by match quality.
        float up = 0.0f;
        float down = 0.0f;
        int lastDirection = 0;
        int lastDifference = 0;
        for (size_t k = 1; k < result.symbols.size(); ++k) {
            const VXPDFSymbolResult& p = result.symbols[k - 1];
            const VXPDFSymbolResult& q = result.symbols[k];
            const float weight = 0.5f - std::max(p.error, q.error);
            if (q.rowNumber > p.rowNumber) {
                up += weight;
                lastDirection = 1;
                lastDifference = q.rowNumber - p.rowNumber;
            } else if (q.rowNumber < p.rowNumber) {
                down += weight;
                lastDirection = -1;
                lastDifference = p.rowNumber - q.rowNumber;
            } else if (lastDirection != 0 && lastDifference > 0) {
                (lastDirection > 0 ? up : down) += weight / static_cast<float>(lastDifference);
            }
        }
        const float upMoved = up + std::max(0.0f, -down);
        const float U = std::max(0.0f, upMoved);
        const float D = std::max(0.0f, down) + std::max(0.0f, -upMoved);
        if (U == 0.0f && D == 0.0f) return result;
        const float larger = std::max(U, D);
        const float smaller = std::min(U, D);
        if (smaller != 0.0f && larger < 3.0f * smaller) return result;
        result.rowDirection = U > D ? 1 : -1;
    }
    result.meanWidth = accepted > 0 ? widthSum / static_cast<float>(accepted) : 0.0f;
    result.found = 1;
    return result;
}

VXPDFColumnResult PDFDetector::GetInfoFromIndicators(std::vector<VXPDFSymbolResult>& symbols, int minVotes) {
    VXPDFColumnResult result;
    // Row numbers must follow the distance along the column: drop the worst outlier.
    for (int round = 0; round < 10 && symbols.size() >= 5; ++round) {
        std::vector<VXPoint> points;
        points.reserve(symbols.size());
        for (const VXPDFSymbolResult& s : symbols)
            points.push_back(VXMakePoint(VXDistanceBetweenTwoPoints(symbols[0].startPoint, s.startPoint),
                                         static_cast<float>(s.rowNumber)));
        const VXLine line = VXLineFromPointsArray(&points, 0);
        if (line.valid != 1) break;
        size_t worst = 0;
        float worstDistance = -1.0f;
        for (size_t k = 0; k < points.size(); ++k) {
            const float d = VXPointDistanceFromLine(points[k], line.start, line.end);
            if (d > worstDistance) {
                worstDistance = d;
                worst = k;
            }
        }
        if (!(worstDistance > 1.5f)) break;
        symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(worst));
    }

    float scoreDiv3[30] = {}, scoreMod3[3] = {}, scoreColumns[30] = {}, scoreLevel[9] = {};
    int countDiv3[30] = {}, countMod3[3] = {}, countColumns[30] = {}, countLevel[9] = {};
    auto vote = [](float* score, int* count, int bins, int value, float weight) {
        if (value < 0 || value >= bins) return;
        score[value] += weight;
        count[value] += 1;
    };
    for (const VXPDFSymbolResult& s : symbols) {
        const float w = 0.5f - s.error;
        vote(scoreDiv3, countDiv3, 30, s.rowsDiv3, w);
        vote(scoreMod3, countMod3, 3, s.rowsMod3, w);
        vote(scoreColumns, countColumns, 30, s.columnsMinus1, w);
        vote(scoreLevel, countLevel, 9, s.ecLevel, w);
    }
    auto winner = [minVotes](const float* score, const int* count, int bins) {
        int best = -1;
        for (int b = 0; b < bins; ++b)
            if (count[b] >= minVotes && score[b] > 0.0f && (best < 0 || score[b] > score[best])) best = b;
        return best;
    };
    result.rowsDiv3 = winner(scoreDiv3, countDiv3, 30);
    result.rowsMod3 = winner(scoreMod3, countMod3, 3);
    result.columnsMinus1 = winner(scoreColumns, countColumns, 30);
    result.ecLevel = winner(scoreLevel, countLevel, 9);

    const bool allKnown = result.rowsDiv3 >= 0 && result.rowsMod3 >= 0 && result.columnsMinus1 >= 0 && result.ecLevel >= 0;
    if (allKnown) {
        auto differs = [&result](const VXPDFSymbolResult& s) {
            return (s.rowsDiv3 >= 0 && s.rowsDiv3 != result.rowsDiv3) ||
                   (s.rowsMod3 >= 0 && s.rowsMod3 != result.rowsMod3) ||
                   (s.columnsMinus1 >= 0 && s.columnsMinus1 != result.columnsMinus1) ||
                   (s.ecLevel >= 0 && s.ecLevel != result.ecLevel);
        };
        symbols.erase(std::remove_if(symbols.begin(), symbols.end(), differs), symbols.end());
        if (symbols.size() < 2) return result;
    } else if (symbols.size() <= 1) {
        return result;
    }
    result.found = 1;
    result.step = symbols.front().step;
    return result;
}

int PDFDetector::CorrectColumnLinesByIndicators(VXPDFPreLocation& preLocation, int column, VXPDFColumnResult& result,
                                                int anyValue) {
    if (column < 0 || column + 1 >= static_cast<int>(preLocation.lines.size())) return 0;
    if (anyValue == 0 && (result.rowsDiv3 < 0 || result.rowsMod3 < 0 || result.columnsMinus1 < 0 ||
                          result.ecLevel < 0 || result.count < 4))
        return 0;
    for (;;) {
        std::vector<size_t> part;
        for (size_t k = 0; k < result.symbols.size(); ++k) {
            const VXPDFSymbolResult& s = result.symbols[k];
            if (s.found != 1) continue;
            const bool agrees = anyValue == 1 || s.columnsMinus1 == result.columnsMinus1 ||
                                s.rowsMod3 == result.rowsMod3 || s.rowsDiv3 == result.rowsDiv3 ||
                                s.ecLevel == result.ecLevel;
            if (agrees) part.push_back(k);
        }
        if (part.size() < 2) return 0;
        std::vector<VXPoint> starts;
        std::vector<VXPoint> ends;
        for (size_t k : part) {
            starts.push_back(result.symbols[k].startPoint);
            ends.push_back(result.symbols[k].endPoint);
        }
        const VXLine S = VXLineFromPointsArray(&starts, 0);
        const VXLine E = VXLineFromPointsArray(&ends, 0);
        if (S.valid != 1 || E.valid != 1) return 0;
        size_t worst = part[0];
        float worstDistance = -1.0f;
        for (size_t k : part) {
            const float d = std::max(VXPointDistanceFromLine(result.symbols[k].startPoint, S.start, S.end),
                                     VXPointDistanceFromLine(result.symbols[k].endPoint, E.start, E.end));
            if (d > worstDistance) {
                worstDistance = d;
                worst = k;
            }
        }
        if (worstDistance <= 2.0f) {
            const VXLine& sb = preLocation.startBoundary;
            const VXLine& eb = preLocation.endBoundary;
            VXMagnitudeLine& first = preLocation.lines[static_cast<size_t>(column)];
            VXMagnitudeLine& second = preLocation.lines[static_cast<size_t>(column + 1)];
            first.start = VXLineIntersection(S.start, S.end, sb.start, sb.end);
            first.end = VXLineIntersection(S.start, S.end, eb.start, eb.end);
            second.start = VXLineIntersection(E.start, E.end, sb.start, sb.end);
            second.end = VXLineIntersection(E.start, E.end, eb.start, eb.end);
            return 1;
        }
        result.symbols[worst].found = 0;
        if (part.size() < 5) return 0;
    }
}
