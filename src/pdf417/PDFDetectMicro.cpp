// MicroPDF417 detection. A MicroPDF417 row has no start or stop pattern and no row
// indicators: it is framed by a left and a right row address pattern (and carries a
// centre one with 3 or 4 data columns), whose pattern numbers give the row number
// once the symbol size is known. The detector finds the two address columns around a
// pre-location, infers the size from their distance and numbers, lays the column
// edges from the size's geometry and reads the codewords between them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ScanLine.h"
#include "core/TransformationMatrix.h"
#include "core/VXGeometry.h"
#include "pdf417/PDF.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFMicroRAP.h"
#include "pdf417/PDFMicroRAPPatterns.h"
#include "pdf417/PDFMicroVersions.h"

uint8_t VXPDFMICRO_RAP_TABLE_SUM[kMicroRAPCount][kMicroRAPSumBytes];
uint8_t VXPDFMICRO_RAP_STARTS[3];
std::atomic<int> VXPDF_STATIC_INITIALIZED{0};

namespace {

constexpr int kPatternCount = kMicroRAPCount;
constexpr int kScanRows = 50;
constexpr float kMinColumnRatio = 0.3f;
constexpr int kMinSamples = 18;
constexpr int kMinRuns = 20;
constexpr int kMaxRuns = 200;
constexpr int kThresholdStep = 16;
constexpr int kThresholdRange = 48;
// Runs at each end of a scan row that the row address pattern tests read: the pattern
// candidates, the runs they span and the quiet run beside them.
constexpr int kEndRuns = 15;
constexpr float kNoError = 1e9f;
constexpr float kRAPModules = 10.0f;
constexpr float kMinQuietModules = 5.0f;
constexpr float kMinFirstRunModules = 1.5f;
// Modules between the two row address columns, and the column edges measured from
// the left one, by data columns (a centre pattern sits at 17..27 or 34..44). Never
// destroyed: a worker may still read the edges while the process exits.
constexpr std::array<int, 5> kInnerWidth = {0, 17, 34, 61, 78};
const std::vector<std::vector<float>>& kColumnEdges = *new std::vector<std::vector<float>>{
    {}, {0, 17}, {0, 17, 34}, {0, 17, 27, 44, 61}, {0, 17, 34, 44, 61, 78}};

std::once_flag rapTablesOnce;

// The first row of the sorted sum table whose first k + 1 sums are those read, for
// every k: at level k the sums s0 .. sk (each 2 .. 6) index the level's block by
// (s0 - 2) + 5 (s1 - 2) + ... ; -1 where no row has them. Reading the sums one by one,
// the match is refused at the first sum no row goes on with.
constexpr int kRAPSums = 5;
constexpr int kMinPairSum = 2;
constexpr int kPairSumValues = 5;  // 2 .. 6
constexpr int kRAPPrefixSlots = 5 + 25 + 125 + 625 + 3125;
int8_t rapPrefixRows[kRAPPrefixSlots];

void Digits(int32_t number, int* widths) {
    for (int k = 5; k >= 0; --k) {
        widths[k] = number % 10;
        number /= 10;
    }
}

void BuildRAPTables() {
    for (int j = 0; j < kPatternCount; ++j) {
        int side[6];
        int centre[6];
        Digits(PDF_MICRO_RAP_PATTERNS[static_cast<size_t>(j)][0], side);
        Digits(PDF_MICRO_RAP_PATTERNS[static_cast<size_t>(j)][1], centre);
        uint8_t* row = VXPDFMICRO_RAP_TABLE_SUM[j];
        for (int k = 0; k < 5; ++k) {
            row[k] = static_cast<uint8_t>(side[k] + side[k + 1]);
            row[6 + k] = static_cast<uint8_t>(centre[k] + centre[k + 1]);
        }
        row[5] = static_cast<uint8_t>(side[5] + 1);
        row[11] = static_cast<uint8_t>(j);
    }
    // Stable: equal first sums keep pattern order.
    for (int pass = 0; pass < kPatternCount - 1; ++pass) {
        for (int k = 0; k + 1 < kPatternCount; ++k) {
            if (VXPDFMICRO_RAP_TABLE_SUM[k + 1][0] < VXPDFMICRO_RAP_TABLE_SUM[k][0])
                std::swap_ranges(VXPDFMICRO_RAP_TABLE_SUM[k], VXPDFMICRO_RAP_TABLE_SUM[k] + kMicroRAPSumBytes,
                                 VXPDFMICRO_RAP_TABLE_SUM[k + 1]);
        }
    }
    std::fill(std::begin(rapPrefixRows), std::end(rapPrefixRows), static_cast<int8_t>(-1));
    for (int j = 0; j < kPatternCount; ++j) {
        const uint8_t* row = VXPDFMICRO_RAP_TABLE_SUM[j];
        int code = 0;
        int scale = 1;
        int offset = 0;
        for (int k = 0; k < kRAPSums; ++k) {
            const int v = row[k] - kMinPairSum;
            if (v < 0 || v >= kPairSumValues) break;  // no sum read can agree with it
            code += v * scale;
            int8_t& first = rapPrefixRows[offset + code];
            if (first < 0) first = static_cast<int8_t>(j);
            offset += kPairSumValues * scale;
            scale *= kPairSumValues;
        }
    }
    int previous = 3;
    int found = 0;
    for (int k = 0; k < kPatternCount && found < 3; ++k) {
        if (VXPDFMICRO_RAP_TABLE_SUM[k][0] != previous) {
            VXPDFMICRO_RAP_STARTS[found++] = static_cast<uint8_t>(k);
            previous = VXPDFMICRO_RAP_TABLE_SUM[k][0];
        }
    }
    VXPDF_STATIC_INITIALIZED.store(1, std::memory_order_release);
}

VXPoint Along(VXPoint a, VXPoint b, float t) { return VXMakePoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }

TransformationMatrix FrameOnto(float w, float h, VXPoint p0, VXPoint p1, VXPoint p2, VXPoint p3) {
    return quadrilateralToQuadrilateral(0.0f, 0.0f, w, 0.0f, w, h, 0.0f, h, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x,
                                        p3.y);
}

VXPoint Map(const TransformationMatrix& m, float x, float y) {
    VXPoint p = VXMakePoint(x, y);
    transformPointsVX(&p, 1, m);
    return p;
}

int Cyclic(int x) { return (x % kPatternCount + kPatternCount) % kPatternCount; }

int Sign(int x) { return (x > 0) - (x < 0); }

// Whether `count` of `rowCount` scan rows make a row address column at minRatio.
bool ColumnRatioPasses(int count, int rowCount, float minRatio) {
    return static_cast<float>(count) / static_cast<float>(rowCount) > minRatio;
}

// Whether `patterns` noted flush patterns are enough rows for a column.
bool FlushColumnLongEnough(size_t patterns) { return static_cast<float>(patterns) > kMinColumnRatio * kScanRows; }

// The right pattern's distance in pattern numbers from the left one: the offset
// with 1 or 2 data columns, twice it with 3 or 4 (the centre pattern takes one).
int RightSteps(int columns) { return columns <= 2 ? 1 : 2; }

}  // namespace

void PDF::StaticInitialize() { std::call_once(rapTablesOnce, BuildRAPTables); }

namespace {

// The row address pattern of the six runs from `index` (stepping by `step`) read as a
// left (right 0) or right pattern: its index 0..51, or -1. `error` receives the
// rounding deviations of the pair sums, summed as far as they were read. With
// `quietAtFrameEdge` the quiet run beside the pattern reaches the frame's edge, or lies
// wholly beyond it (the pattern's outer bar touches the edge): it passes whatever its
// width and is not read.
int MatchMicroRAP(const float* widths, int index, int step, int right, bool quietAtFrameEdge, float& error) {
    error = 0.0f;
    int total = 0;
    for (int k = 0; k < 6; ++k) total = static_cast<int>(static_cast<float>(total) + widths[index + k * step]);
    const float module = static_cast<float>(total) / kRAPModules;
    if (!(module > 0.0f)) return -1;
    if (!quietAtFrameEdge) {
        const float quiet = right != 0 ? widths[index + 7 * step] : widths[index - step];
        if (quiet < kMinQuietModules * module) return -1;
    }
    if (widths[index] < kMinFirstRunModules * module) return -1;

    // The first row of the sorted table whose sums 0..k all agree with those read.
    int candidate = -1;
    int code = 0;
    int scale = 1;
    int offset = 0;
    for (int k = 0; k < kRAPSums; ++k) {
        const float p = (widths[index + k * step] + widths[index + (k + 1) * step]) / module;
        const int r = static_cast<int>(p + 0.5f);
        if (r < kMinPairSum || r >= kMinPairSum + kPairSumValues) return -1;
        error += std::fabs(static_cast<float>(r) - p);
        code += (r - kMinPairSum) * scale;
        candidate = rapPrefixRows[offset + code];
        if (candidate < 0) return -1;
        offset += kPairSumValues * scale;
        scale *= kPairSumValues;
    }
    return VXPDFMICRO_RAP_TABLE_SUM[candidate][11];
}

// The size tests MatchMicroRAP opens with (a module above 0, the quiet run of at least
// 5 modules, the first run of at least 1.5), for the eight candidates from `first` at
// once, computed as it computes them: bit i set when candidate first + i passes them.
// Every run read must lie on the line.
constexpr int kScreenLanes = 8;
uint32_t ScreenMicroRAPs(const float* widths, int first, int step, int right) {
    const float* quiet = widths + first + (right != 0 ? 7 * step : -step);
    const float* firstRun = widths + first;
#if defined(__SSE2__)
    // Four lanes at a time, with the same conversions, sums and products in the same
    // order as the loops below: the same bits.
    __m128i total[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    for (int k = 0; k < 6; ++k) {
        const float* run = widths + first + k * step;
        for (int h = 0; h < 2; ++h)
            total[h] = _mm_cvttps_epi32(_mm_add_ps(_mm_cvtepi32_ps(total[h]), _mm_loadu_ps(run + 4 * h)));
    }
    uint32_t pass = 0;
    for (int h = 0; h < 2; ++h) {
        const __m128 module = _mm_div_ps(_mm_cvtepi32_ps(total[h]), _mm_set1_ps(kRAPModules));
        const __m128 positive = _mm_cmpgt_ps(module, _mm_setzero_ps());
        const __m128 shortQuiet = _mm_cmplt_ps(_mm_loadu_ps(quiet + 4 * h), _mm_mul_ps(_mm_set1_ps(kMinQuietModules), module));
        const __m128 shortFirst =
            _mm_cmplt_ps(_mm_loadu_ps(firstRun + 4 * h), _mm_mul_ps(_mm_set1_ps(kMinFirstRunModules), module));
        const __m128 fits = _mm_andnot_ps(_mm_or_ps(shortQuiet, shortFirst), positive);
        pass |= static_cast<uint32_t>(_mm_movemask_ps(fits)) << (4 * h);
    }
    return pass;
#else
    int total[kScreenLanes] = {};
    for (int k = 0; k < 6; ++k) {
        const float* run = widths + first + k * step;
        for (int i = 0; i < kScreenLanes; ++i) total[i] = static_cast<int>(static_cast<float>(total[i]) + run[i]);
    }
    uint32_t pass = 0;
    for (int i = 0; i < kScreenLanes; ++i) {
        const float module = static_cast<float>(total[i]) / kRAPModules;
        const bool fits = module > 0.0f && !(quiet[i] < kMinQuietModules * module) &&
                          !(firstRun[i] < kMinFirstRunModules * module);
        pass |= static_cast<uint32_t>(fits) << i;
    }
    return pass;
#endif
}

}  // namespace

VXPDFSymbolResult PDFDetector::CheckIndicatorMicro(const float* widths, int index, int step, int right) {
    VXPDFSymbolResult result;
    result.step = step;
    const int pattern = MatchMicroRAP(widths, index, step, right, false, result.error);
    if (pattern < 0) return result;
    result.found = 1;
    result.rowNumber = pattern;
    return result;
}

namespace {

// The quadrilateral widened by a tenth of its width on each side; scan row i of n runs
// across it at height (i + 0.5) / n.
struct MicroRowFrame {
    VXPoint p0, p1, p2, p3;
    explicit MicroRowFrame(const VXPoint* quad) {
        p0 = Along(quad[0], quad[1], -0.1f);
        p1 = Along(p0, quad[1], 1.1f);
        p3 = Along(quad[3], quad[2], -0.1f);
        p2 = Along(p3, quad[2], 1.1f);
    }
};

// The candidates first .. last (the eight or seven at a line's end) that the screen let
// through or did not screen (outside the eight lanes from screenFrom), as bits from
// `first`.
uint32_t TriedCandidates(int first, int last, bool screened, int screenFrom, uint32_t fitting) {
    const int span = last - first + 1;
    if (span <= 0) return 0;
    const uint64_t all = (uint64_t{1} << span) - 1;
    if (!screened) return static_cast<uint32_t>(all);
    // Lane l holds candidate screenFrom + l; lanes below `first` are not tried.
    const int shift = first - screenFrom;
    uint64_t lanes = (uint64_t{1} << kScreenLanes) - 1;  // the screened lanes, by lane
    uint64_t passed = fitting;
    if (shift >= 0) {
        lanes >>= std::min(shift, kScreenLanes);
        passed >>= std::min(shift, kScreenLanes);
    } else {
        lanes <<= std::min(-shift, 32);
        passed <<= std::min(-shift, 32);
    }
    return static_cast<uint32_t>((passed | ~lanes) & all);
}

// The outer end of run `e`, read with `direction`, that reaches the frame's edge: its
// width back from its inner end, up to the outer border of the frame's last pixel.
VXPoint FrameEdgeEnd(const ScanLine& line, const ScanLineElements& el, int e, int direction) {
    const VXPoint inner = el.edges[direction == 1 ? e + 1 : e];
    const float back = -static_cast<float>(direction) * el.widths[e];
    return VXMakePoint(inner.x + back * line.stepX, inner.y + back * line.stepY);
}

// The row's best match per side read with `direction`: the base threshold, then offsets
// of growing magnitude; once an offset improves a match, only that side goes on.
// Read with either polarity, a pattern with its outer bar on the frame's edge is not
// kept (see below) but noted in `flush`, by side and polarity: the first one's index,
// -1 when none matched.
void BestMicroMatches(ScanLine& line, int row, int t0, int polarity, int direction, VXPDFSymbolResult* best,
                      std::array<int, 4>& flush) {
    best[0].error = best[1].error = kNoError;
    // One threshold: true when it improved the row's best on either side.
    auto pass = [&](int offset) -> bool {
        const int t = t0 + offset;
        // Read one run after another, the matches below use the first and the last
        // kEndRuns runs only.
        const int endRuns = direction == 1 || direction == -1 ? kEndRuns : 0;
        const int c = line.GetEndElementsByThreshold(static_cast<float>(t), 100, 1, endRuns);
        if (c < kMinRuns || c > kMaxRuns) return false;
        const ScanLineElements& el = line.elements;
        bool improved = false;
        for (int side = 0; side < 2; ++side) {
            int first;
            int last;
            if (side == 0) {
                first = direction == 1 ? 1 : c - 8;
                last = direction == 1 ? 7 : c - 1;
            } else {
                first = direction == 1 ? c - 15 : 7;
                last = direction == 1 ? c - 8 : 13;
            }
            VXPDFSymbolResult winner;
            winner.error = kNoError;
            // Most candidates fail the size tests: screened together where all eight
            // candidates' runs lie on the line. Eight lanes from `first`, or ending
            // earlier where the last lanes would read past the line's end (their
            // candidates' quiet runs lie beyond it: they are refused before the
            // screen); lanes outside first .. last are not used.
            const int quietOffset = side == 0 ? -direction : 7 * direction;
            const int reachBelow = std::min({0, 5 * direction, quietOffset});
            const int reachAbove = kScreenLanes - 1 + std::max({0, 5 * direction, quietOffset});
            const int screenFrom = std::min(first, c - 1 - reachAbove);
            const bool screened = screenFrom + reachBelow >= 0 && screenFrom + kScreenLanes > first;
            const uint32_t fitting = screened ? ScreenMicroRAPs(el.widths, screenFrom, direction, side) : 0u;
            // Whether candidate e passed the screen, or was not screened.
            auto mayFit = [&](int e) {
                const int lane = e - screenFrom;
                return !screened || lane < 0 || lane >= kScreenLanes || ((fitting >> lane) & 1u) != 0;
            };
            auto consider = [&](int e, bool quietBeyondFrame, bool noteOnly) {
                const int quiet = e + quietOffset;
                // A symbol cropped tight to the frame: the run between the frame's
                // edge and the pattern, or the frame's edge itself, stands for the
                // quiet zone the crop cut off. A cut cannot fake a symbol this way: a
                // symbol read short of its columns fails its error correction.
                const bool quietAtFrameEdge = quietBeyondFrame || (quiet == 0 && el.firstRunAtFrameEdge != 0) ||
                                              (quiet == c - 1 && el.lastRunAtFrameEdge != 0);
                // Every run the test reads lies on the line: the pattern's six, and the
                // quiet run beside it unless that lies beyond the frame.
                if (std::min(e, e + 5 * direction) < 0 || std::max(e, e + 5 * direction) >= c) return;
                if (!quietBeyondFrame && (quiet < 0 || quiet >= c)) return;
                const int light = el.colors[e] == 1 ? 0 : 1;
                if (polarity >= 0 && light != polarity) return;
                if (!quietAtFrameEdge && !mayFit(e)) return;
                float error = 0.0f;
                const int pattern = MatchMicroRAP(el.widths, e, direction, side, quietAtFrameEdge, error);
                int& noted = flush[static_cast<size_t>(side * 2 + light)];
                if (pattern >= 0 && noteOnly && noted < 0) noted = pattern;
                if (pattern < 0 || noteOnly || !(error < winner.error)) return;
                VXPDFSymbolResult m;
                m.step = direction;
                m.found = 1;
                m.error = error;
                m.rowNumber = pattern;
                m.inverted = light;
                m.startPoint = el.edges[direction == 1 ? e : e + 1];
                m.endPoint = el.edges[direction == 1 ? e + 6 : e - 5];
                // A left pattern's first bar cut by the frame's edge starts at the
                // frame's outer border, not at the line's first sample.
                if (quietBeyondFrame && side == 0) m.startPoint = FrameEdgeEnd(line, el, e, direction);
                m.threshold = t;
                m.scanRow = row;
                m.type = VXPDFSymbolType::MicroRAP;
                winner = m;
            };
            // A symbol drawn flush with the frame: the pattern's outer bar (the first
            // bar of a left pattern, the bar after a right one) is the line's first or
            // last run, on the frame's edge, and its quiet run lies wholly beyond the
            // frame. Kept with one polarity only (with either, the margin before a
            // pattern of the other would pass for such a bar, so it is only noted),
            // and tried first, so that it keeps a tie: the runs a pattern read further
            // in would take for its quiet run are the symbol's own.
            if (el.firstRunAtFrameEdge != 0) consider(-1 - quietOffset, true, polarity < 0);
            if (el.lastRunAtFrameEdge != 0) consider(c - quietOffset, true, polarity < 0);
            // Only candidates the screen let through, or whose quiet run lies at the
            // frame's edge (which the screen's quiet test does not decide), are tried.
            const int edgeQuietFirst = el.firstRunAtFrameEdge != 0 ? -quietOffset : -1;
            const int edgeQuietLast = el.lastRunAtFrameEdge != 0 ? c - 1 - quietOffset : -1;
            // Tried in order from `first`: bit e - first of `tried` for candidate e.
            uint32_t tried = TriedCandidates(first, last, screened, screenFrom, fitting);
            for (const int e : {edgeQuietFirst, edgeQuietLast})
                if (e >= first && e <= last) tried |= 1u << (e - first);
            for (; tried != 0; tried &= tried - 1) consider(first + __builtin_ctz(tried), false, false);
            if (winner.found == 1 && winner.error < best[side].error) {
                best[side] = winner;
                improved = true;
            }
        }
        return improved;
    };

    pass(0);
    for (int magnitude = kThresholdStep; magnitude <= kThresholdRange; magnitude += kThresholdStep) {
        int outward = 0;
        for (int sign = 1; sign >= -1 && outward == 0; sign -= 2)
            if (pass(sign * magnitude)) outward = sign;
        if (outward == 0) continue;
        for (int next = magnitude + kThresholdStep; next <= kThresholdRange; next += kThresholdStep)
            pass(outward * next);
        break;
    }
}

}  // namespace

bool PDFDetector::MatchMicroRows(const VXPoint* quad, int polarity, int stride, int rowCount, float minRatio) {
    MicroRowMatches& cache = MicroRowsFor(polarity);
    if (cache.image == container->image && cache.polarity == polarity && cache.stride == stride &&
        cache.rowCount == rowCount &&
        std::equal(cache.quad.begin(), cache.quad.end(), quad, [](const VXPoint& a, const VXPoint& b) {
            return a.x == b.x && a.y == b.y;
        })) {
        if (cache.refusedBelow == 0.0f) return true;
        // The same refusal again; a caller that wants every row has them read.
        if (cache.refusedBelow == minRatio) return false;
    }
    cache.image = nullptr;  // incomplete until the rows are in
    std::copy(quad, quad + 4, cache.quad.begin());
    cache.polarity = polarity;
    cache.stride = stride;
    cache.rowCount = rowCount;
    cache.refusedBelow = 0.0f;
    cache.rows.assign(static_cast<size_t>(rowCount), std::array<VXPDFSymbolResult, 4>{});
    for (std::vector<int>& column : cache.flushPatterns) column.clear();

    // Rows with a match so far, by slot (step and side).
    std::array<int, 4> matched = {0, 0, 0, 0};
    // Whether the rows left can still make a column: both sides of one step over
    // minRatio of the rows (as GetMicroStartStopColumns counts them), or a flush
    // column long enough for FlushColumnNoted.
    auto reachable = [&](int left) {
        for (size_t slot = 0; slot < 4; slot += 2)
            if (ColumnRatioPasses(std::min(matched[slot], matched[slot + 1]) + left, rowCount, minRatio)) return true;
        for (const std::vector<int>& column : cache.flushPatterns)
            if (FlushColumnLongEnough(column.size() + static_cast<size_t>(left))) return true;
        return false;
    };

    const MicroRowFrame frame(quad);
    ScanLine line;  // made again for every row, keeping its buffers
    for (int i = 0; i < rowCount; ++i) {
        if (minRatio > 0.0f && !reachable(rowCount - i)) {
            cache.refusedBelow = minRatio;
            cache.image = container->image;
            return false;
        }
        const float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(rowCount);
        line.Construct(container->image, Along(frame.p0, frame.p3, f), Along(frame.p1, frame.p2, f), 0.5f, 0);
        if (line.invalid == 1 || line.count < kMinSamples) continue;
        ++microRowsRead;
        const int t0 = line.MiddleGrey(3);
        std::array<VXPDFSymbolResult, 4>& row = cache.rows[static_cast<size_t>(i)];
        for (size_t slot = 0; slot < 4; slot += 2) {
            std::array<int, 4> flush = {-1, -1, -1, -1};
            BestMicroMatches(line, i, t0, polarity, slot == 0 ? stride : -stride, &row[slot], flush);
            for (size_t k = 0; k < 4; ++k)
                if (flush[k] >= 0) cache.flushPatterns[slot * 2 + k].push_back(flush[k]);
        }
        for (size_t k = 0; k < 4; ++k) matched[k] += row[k].found == 1 ? 1 : 0;
    }
    cache.image = container->image;
    if (minRatio > 0.0f && !reachable(0)) {
        cache.refusedBelow = minRatio;
        return false;
    }
    return true;
}

std::vector<VXPDFColumnResult> PDFDetector::GetMicroStartStopColumns(VXPoint* quad, int polarity, int direction,
                                                                     int rowCount, float minRatio, float) {
    std::vector<VXPDFColumnResult> sides(2);
    if (rowCount <= 0 || container->image == nullptr) return sides;
    const int stride = direction < 0 ? -direction : direction;
    MatchMicroRows(quad, polarity, stride, rowCount);
    const size_t slot = direction == stride ? 0 : 2;
    int votes[2][2] = {{0, 0}, {0, 0}};  // [side][light]
    for (const std::array<VXPDFSymbolResult, 4>& row : MicroRowsFor(polarity).rows) {
        for (int side = 0; side < 2; ++side) {
            const VXPDFSymbolResult& best = row[slot + static_cast<size_t>(side)];
            if (best.found != 1) continue;
            sides[static_cast<size_t>(side)].symbols.push_back(best);
            ++votes[side][best.inverted];
        }
    }

    for (int side = 0; side < 2; ++side) {
        VXPDFColumnResult& r = sides[static_cast<size_t>(side)];
        r.kindMask = static_cast<int32_t>(VXPDFSymbolType::MicroRAP);
        r.count = static_cast<int32_t>(r.symbols.size());
        r.ratio = static_cast<float>(r.count) / static_cast<float>(rowCount);
        if (ColumnRatioPasses(r.count, rowCount, minRatio)) {
            r.found = 1;
            r.inverted = votes[side][1] > votes[side][0] ? 1 : 0;
        }
        if (r.symbols.size() < 3) r.symbols.clear();
    }
    return sides;
}

int PDFDetector::GetMicroVersion(int columns, int leftRap, int rightRap, int rowEstimate) {
    int version = -1;
    float bestDistance = 0.0f;
    for (int v = 0; v < kPDFMicroVersionCount; ++v) {
        const auto& row = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(v)];
        if (row[kMicroColumns] != columns) continue;
        int expectedRight = row[kMicroLeftRAP] + RightSteps(columns) * row[kMicroRAPOffset];
        if (expectedRight > kPatternCount) expectedRight -= kPatternCount;
        const float distance = static_cast<float>(std::abs(leftRap - row[kMicroLeftRAP]) +
                                                  std::abs(rightRap - expectedRight)) +
                               0.5f * static_cast<float>(std::abs(rowEstimate - row[kMicroRows]));
        if (version < 0 || distance < bestDistance) {
            version = v;
            bestDistance = distance;
        }
    }
    return version;
}

int PDFDetector::BuildPrelocationFromMicro(int version, VXPDFColumnResult&, VXPDFColumnResult&,
                                           VXPDFPreLocation& preLocation) {
    const auto& size = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(version)];
    const int columns = size[kMicroColumns];
    const int rows = size[kMicroRows];
    const float w = static_cast<float>(kInnerWidth[static_cast<size_t>(columns)]);
    const float h = static_cast<float>(rows - 1);
    const std::vector<VXPDFRowPosition>& left = container->leftRowPositions;
    const std::vector<VXPDFRowPosition>& right = container->rightRowPositions;
    const size_t lastRow = static_cast<size_t>(rows - 1);
    const TransformationMatrix m = FrameOnto(w, h, left[0].rightPoint, right[0].leftPoint, right[lastRow].leftPoint,
                                             left[lastRow].rightPoint);

    const std::vector<float>& edges = kColumnEdges[static_cast<size_t>(columns)];
    const int n = static_cast<int>(edges.size());
    preLocation.lines.resize(static_cast<size_t>(n + 1));
    for (int i = 0; i < n; ++i) {
        VXMagnitudeLine& line = preLocation.lines[static_cast<size_t>(i + 1)];
        line = VXMagnitudeLine();
        line.start = Map(m, edges[static_cast<size_t>(i)], 0.0f);
        line.end = Map(m, edges[static_cast<size_t>(i)], h);
        line.angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
        line.length = VXDistanceBetweenTwoPoints(line.start, line.end);
        line.weight = 1.0f;
    }

    container->columns = columns;
    container->rows = rows;
    container->indicatorsRead = 1;
    container->isMicro = 1;
    container->microVersion = version;
    container->ecLevel = size[kMicroECCodewords];
    preLocation.leftIndicatorLine = 0;
    preLocation.rightIndicatorLine = n;
    return 1;
}

int PDFDetector::DetectMicro(VXPDFPreLocation& preLocation) {
    container->indicatorsRead = 0;
    if (VXPDF_STATIC_INITIALIZED.load(std::memory_order_acquire) != 1) PDF::StaticInitialize();
    if (preLocation.boundaryValid != 1) return 0;

    // The pre-location widened by 13/16 of its width on each side: the address
    // columns lie outside the data columns it traced.
    const TransformationMatrix unit =
        FrameOnto(16.0f, 1.0f, preLocation.startBoundary.start, preLocation.startBoundary.end,
                  preLocation.endBoundary.end, preLocation.endBoundary.start);
    VXPoint quad[4] = {Map(unit, -13.0f, 0.0f), Map(unit, 29.0f, 0.0f), Map(unit, 29.0f, 1.0f), Map(unit, -13.0f, 1.0f)};

    // A symbol flush with the frame has the outer bar of its row address patterns on
    // the frame's edge, the margin beyond it: read so, the run at the frame's edge is a
    // pattern's bar, while read as a margin it is a pattern's quiet run, the two
    // readings of opposite polarity. The rows of either polarity are read first as
    // ever; when they make no symbol and such patterns, noted on as many rows as make a
    // column, progress as a column's do, each polarity is tried on its own with the
    // frame's edge as the margin, on the candidate as it was. (Without its quiet run a
    // pattern is weak evidence: runs of any texture match one on many rows.)
    const VXPDFPreLocation original = preLocation;
    int read = DetectMicroWithPolarity(preLocation, quad, -1);
    if (read > 0 || !FlushColumnNoted()) return read;
    for (int polarity = 0; polarity <= 1 && read <= 0; ++polarity) {
        preLocation = original;
        read = DetectMicroWithPolarity(preLocation, quad, polarity);
    }
    return read;
}

bool PDFDetector::FlushColumnNoted() const {
    for (const std::vector<int>& column : MicroRowsFor(-1).flushPatterns) {
        if (!FlushColumnLongEnough(column.size())) continue;
        VXPDFColumnResult noted;
        for (const int pattern : column) {
            VXPDFSymbolResult s;
            s.rowNumber = pattern;
            noted.symbols.push_back(s);
        }
        if (CheckRowsNumbersProgression(noted) == 1) return true;
    }
    return false;
}

int PDFDetector::DetectMicroWithPolarity(VXPDFPreLocation& preLocation, VXPoint* quad, int polarity) {
    container->indicatorsRead = 0;
    VXPDFColumnResult L;
    VXPDFColumnResult R;
    bool located = false;
    // Most candidates hold no row address columns: the rows stop being read as soon
    // as neither step can find both.
    if (!MatchMicroRows(quad, polarity, 1, kScanRows, kMinColumnRatio)) return 0;
    for (int direction = 1; direction >= -1 && !located; direction -= 2) {
        std::vector<VXPDFColumnResult> sides =
            GetMicroStartStopColumns(quad, polarity, direction, kScanRows, kMinColumnRatio, 0.0f);
        L = sides[0];
        R = sides[1];
        if (L.found != 1 || R.found != 1 || L.inverted != R.inverted) continue;
        container->inverted = L.inverted;
        FilterOutColumnResultByLine(L);
        FilterOutColumnResultByLine(R);
        if (L.symbols.size() < 3 || R.symbols.size() < 3) continue;
        if (CheckRowsNumbersProgression(L) != 1 || CheckRowsNumbersProgression(R) != 1) continue;
        CorrectColumnLinesByIndicators(preLocation, 0, L, 1);
        CorrectColumnLinesByIndicators(preLocation, 0, R, 1);
        located = L.found == 1 && R.found == 1;
    }
    if (!located) return 0;

    const VXPDFSymbolResult& l0 = L.symbols.front();
    const VXPDFSymbolResult& r0 = R.symbols.front();
    const int rowEstimate = std::max(std::abs(l0.rowNumber - L.symbols.back().rowNumber),
                                     std::abs(r0.rowNumber - R.symbols.back().rowNumber)) +
                            1;
    const float module = (VXDistanceBetweenTwoPoints(l0.startPoint, l0.endPoint) +
                          VXDistanceBetweenTwoPoints(r0.startPoint, r0.endPoint)) /
                         (2.0f * kRAPModules);
    if (!(module > 0.0f)) return 0;
    const float inner = VXDistanceBetweenTwoPoints(l0.endPoint, r0.startPoint) / module;
    int columns = 1;
    for (int c = 2; c <= 4; ++c)
        if (std::fabs(inner - static_cast<float>(kInnerWidth[static_cast<size_t>(c)])) <
            std::fabs(inner - static_cast<float>(kInnerWidth[static_cast<size_t>(columns)])))
            columns = c;

    // Which way the rows run along the scan, by the pattern numbers' steps.
    int vote = 0;
    for (const VXPDFColumnResult* side : {&L, &R})
        for (size_t k = 1; k < side->symbols.size(); ++k)
            vote += Sign(side->symbols[k].rowNumber - side->symbols[k - 1].rowNumber);
    L.rowDirection = R.rowDirection = vote < 0 ? -1 : 1;
    const bool fromFirst = vote > 0;
    const int leftRap = (fromFirst ? L.symbols.front() : L.symbols.back()).rowNumber + 1;
    const int rightRap = (fromFirst ? R.symbols.front() : R.symbols.back()).rowNumber + 1;

    const int version = GetMicroVersion(columns, leftRap, rightRap, rowEstimate);
    if (version < 0) return 0;
    const auto& size = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(version)];
    const int rows = size[kMicroRows];
    const int leftStart = size[kMicroLeftRAP];
    const int rightShift = RightSteps(columns) * size[kMicroRAPOffset];
    for (VXPDFSymbolResult& s : L.symbols) s.rowNumber = Cyclic(s.rowNumber + 1 - leftStart);
    for (VXPDFSymbolResult& s : R.symbols) s.rowNumber = Cyclic(s.rowNumber + 1 - leftStart - rightShift);
    for (VXPDFColumnResult* side : {&L, &R}) {
        side->rowsDiv3 = (rows - 1) / 3;
        side->rowsMod3 = (rows - 1) % 3;
    }

    if (RowsPositionsFromColumnResult(container->leftRowPositions, L, 1) == 0) return 0;
    if (RowsPositionsFromColumnResult(container->rightRowPositions, R, 1) == 0) return 0;
    BuildPrelocationFromMicro(version, L, R, preLocation);
    const int read = GetCodewords(preLocation, 0, version);
    if (read <= 0) return read;

    // The corners over the rows seen, the bar after the right pattern included.
    // At least two rows, so that the frame has a height.
    const int seen = std::max(2, std::min(rowEstimate, rows));
    const float w = static_cast<float>(kInnerWidth[static_cast<size_t>(columns)]);
    const std::vector<VXPDFRowPosition>& left = container->leftRowPositions;
    const std::vector<VXPDFRowPosition>& right = container->rightRowPositions;
    const size_t last = static_cast<size_t>(seen - 1);
    const TransformationMatrix m = FrameOnto(w + 2.0f * kRAPModules, static_cast<float>(seen - 1), left[0].leftPoint,
                                             right[0].rightPoint, right[last].rightPoint, left[last].leftPoint);
    const float top = -0.5f;
    const float bottom = static_cast<float>(seen) - 0.5f;
    const float outer = w + 2.0f * kRAPModules + 1.0f;
    container->corners.corners[0] = Map(m, 0.0f, top);
    container->corners.corners[1] = Map(m, outer, top);
    container->corners.corners[2] = Map(m, outer, bottom);
    container->corners.corners[3] = Map(m, 0.0f, bottom);
    return read;
}
