#include "dotcode/BlockAnalyzer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/VXArrayUtils.h"
#include "core/VXGeometry.h"

#include "core/VXHighwayTargets.h"
#include "core/VXTargetCases.h"
#include "core/VXVectorTargets.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dotcode/BlockAnalyzer.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

// The passes of VXCountGreys over a block's rows: K thresholds (each 1..255) counted at
// once, with the grey range when Range.
using CountPass = void (*)(const uint8_t* const*, int, int, int, int, int, const int*, long long*, int&, int&);
#ifndef VEXILON_DOTS_COUNT_PASSES
#define VEXILON_DOTS_COUNT_PASSES
constexpr int kThresholdsPerPass = 4;
struct CountPasses {
    CountPass pass[2][kThresholdsPerPass + 1];  // [with the range][thresholds]
};
#endif

HWY_BEFORE_NAMESPACE();
namespace vexilon_dots {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// A pixel v is below t when v - 128 is below t - 128 as signed bytes (both within
// -128 .. 127 for t in 1 .. 255): one signed comparison per threshold, the pixels
// shifted once per vector. Each vector adds one to the byte of every pixel below, and
// the bytes are summed before any can pass 255. The pixels after a row's last whole
// vector are one vector more, its lanes past x1 left out, where the rows can be read
// that far (`readable` pixels from their start); otherwise they are counted one by one.
template <int K, bool Range>
void CountPassOf(const uint8_t* const* rows, int x0, int y0, int x1, int y1, int readable, const int* thresholds,
                 long long* below, int& least, int& greatest) {
    const hn::ScalableTag<uint8_t> d;
    const hn::RebindToSigned<decltype(d)> di;
    const hn::Repartition<uint64_t, decltype(d)> d64;
    using V = hn::Vec<decltype(d)>;
    using VI = hn::Vec<decltype(di)>;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const V flip = hn::Set(d, uint8_t{0x80});
    VI top[K + 1];
    V acc[K + 1];
    for (int k = 0; k < K; ++k) {
        top[k] = hn::Set(di, static_cast<int8_t>(thresholds[k] - 128));
        acc[k] = hn::Zero(d);
    }
    V lo = hn::Set(d, uint8_t{0xFF}), hi = hn::Zero(d);
    int pending = 0;  // vectors added since the bytes were last summed
    const auto sum = [&] {
        for (int k = 0; k < K; ++k) {
            below[k] += static_cast<long long>(hn::GetLane(hn::SumOfLanes(d64, hn::SumsOf8(acc[k]))));
            acc[k] = hn::Zero(d);
        }
        pending = 0;
    };
    const int vectors = (x1 - x0 + 1) / lanes;
    const int tail = x0 + lanes * vectors;
    const int rest = x1 - tail + 1;
    const bool vectorTail = rest > 0 && tail + lanes <= readable;
    const auto inTail = hn::FirstN(d, static_cast<size_t>(std::max(rest, 0)));
    const auto inTailI = hn::FirstN(di, static_cast<size_t>(std::max(rest, 0)));
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = rows[y] + x0;
        for (int i = 0; i < vectors;) {
            if (pending == 255) sum();
            const int n = std::min(vectors - i, 255 - pending);
            for (const int end = i + n; i < end; ++i) {
                const V v = hn::LoadU(d, row + lanes * i);
                const VI shifted = hn::BitCast(di, hn::Xor(v, flip));
                for (int k = 0; k < K; ++k)
                    acc[k] = hn::Sub(acc[k], hn::BitCast(d, hn::VecFromMask(di, hn::Lt(shifted, top[k]))));
                if (Range) {
                    lo = hn::Min(lo, v);
                    hi = hn::Max(hi, v);
                }
            }
            pending += n;
        }
        if (vectorTail) {
            if (pending == 255) sum();
            const V v = hn::LoadU(d, rows[y] + tail);
            const VI shifted = hn::BitCast(di, hn::Xor(v, flip));
            for (int k = 0; k < K; ++k)
                acc[k] = hn::Sub(acc[k], hn::BitCast(d, hn::IfThenElseZero(inTailI, hn::VecFromMask(di, hn::Lt(shifted, top[k])))));
            if (Range) {
                lo = hn::Min(lo, hn::IfThenElse(inTail, v, hn::Set(d, uint8_t{0xFF})));
                hi = hn::Max(hi, hn::IfThenElseZero(inTail, v));
            }
            ++pending;
            continue;
        }
        for (int x = tail; x <= x1; ++x) {
            const int v = rows[y][x];
            for (int k = 0; k < K; ++k) below[k] += v < thresholds[k] ? 1 : 0;
            if (Range) {
                least = std::min(least, v);
                greatest = std::max(greatest, v);
            }
        }
    }
    sum();
    if (Range && (vectors > 0 || vectorTail)) {
        HWY_ALIGN uint8_t l[hn::MaxLanes(d)], h[hn::MaxLanes(d)];
        hn::Store(lo, d, l);
        hn::Store(hi, d, h);
        for (int k = 0; k < lanes; ++k) {
            least = std::min(least, static_cast<int>(l[k]));
            greatest = std::max(greatest, static_cast<int>(h[k]));
        }
    }
}

// Unused where the dispatcher never picks the target (the x86 baseline, for which the
// scalar reference stands in).
[[maybe_unused]] const CountPasses kCountPasses = {
    {{CountPassOf<0, false>, CountPassOf<1, false>, CountPassOf<2, false>, CountPassOf<3, false>,
      CountPassOf<4, false>},
     {CountPassOf<0, true>, CountPassOf<1, true>, CountPassOf<2, true>, CountPassOf<3, true>, CountPassOf<4, true>}}};
#endif

}  // namespace HWY_NAMESPACE
}  // namespace vexilon_dots
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace {

// The count passes of the active vector target; none for the scalar form.
const CountPasses* ActiveCountPasses() {
    switch (VXActiveVectorTarget()) {
        VX_VECTOR_TARGET_CASES(&, vexilon_dots, kCountPasses)
        default: return nullptr;
    }
}

}  // namespace

namespace {

constexpr int kThresholdStep = 12;
constexpr int kMaxThresholdSteps = 3;
// Dots cover a small share of a block: the minority side of a useful threshold holds
// 3 % to 15 % of its pixels.
constexpr double kMinDotShare = 0.03;
constexpr double kMaxDotShare = 0.15;
// A block holding only a corner of a symbol whose dots fill little of its area (thin
// crosses three pixels across, four apart) can have fewer dark pixels than that.
constexpr double kMinSparseDotShare = 0.01;
constexpr int kMinKeptDots = 4;
constexpr float kMinDotDistance = 2.0f;
constexpr float kMaxSizeDeviation = 1.5f;

// The block's last column and row, on the frame when its edge bounds the dots: the
// padding of the working image beyond the frame repeats its last column and row, dots
// of the edge included, and is no image. (A block reaching beyond the image itself is
// left as it is.)
int FrameRight(const BlockAnalyzer& b) {
    return b.frameEdge && b.x1 < b.image->width ? std::min(b.x1, VXFrameWidth(*b.image) - 1) : b.x1;
}
int FrameBottom(const BlockAnalyzer& b) {
    return b.frameEdge && b.y1 < b.image->height ? std::min(b.y1, VXFrameHeight(*b.image) - 1) : b.y1;
}

VXQuad BlockQuad(const BlockAnalyzer& b) {
    VXQuad quad;
    const int right = FrameRight(b);
    const int bottom = FrameBottom(b);
    const int xs[4] = {b.x0, right, right, b.x0};
    const int ys[4] = {b.y0, b.y0, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        quad.corners[i].x = static_cast<float>(xs[i]);
        quad.corners[i].y = static_cast<float>(ys[i]);
    }
    return quad;
}

bool Readable(const VXImage* image) { return image != nullptr && image->data != nullptr && image->rows != nullptr; }

// The size most dots share: the first maximum of the linearly interpolated 16-bin size
// histogram, sampled every quarter pixel.
float PeakDotSize(const std::vector<VXDot>& found, int kind) {
    std::array<int, 16> hist{};
    for (const VXDot& d : found) {
        if (d.kind != kind) continue;
        const int bin = std::clamp(static_cast<int>(d.size + 0.5f), 0, 15);
        ++hist[bin];
    }
    float best = 0.0f;
    float peak = 0.0f;
    for (int i = 0; i < 56; ++i) {
        const float s = 1.0f + 0.25f * static_cast<float>(i);
        const int whole = static_cast<int>(s);
        const float frac = s - static_cast<float>(whole);
        const float count = static_cast<float>(hist[whole]) * (1.0f - frac) + static_cast<float>(hist[whole + 1]) * frac;
        if (count > best) {
            best = count;
            peak = s;
        }
    }
    return peak;
}

// The automatic threshold search's candidates around the mid-range t0 of a grey range
// lo..hi: t0, then 12, 24 and 36 levels above and below it while inside the range.
struct Candidates {
    std::array<int, 1 + 2 * kMaxThresholdSteps> values{};
    std::array<long long, 1 + 2 * kMaxThresholdSteps> dark{};  // the block's pixels below each, once counted
    size_t count = 0;
    void Add(int t) { values[count++] = t; }
    bool Holds(int t) const { return std::find(values.begin(), values.begin() + count, t) != values.begin() + count; }
};

Candidates CandidateThresholds(int t0, int lo, int hi) {
    Candidates c;
    c.Add(t0);
    for (int k = 1; k <= kMaxThresholdSteps; ++k) {
        if (t0 + k * kThresholdStep < hi) c.Add(t0 + k * kThresholdStep);
        if (t0 - k * kThresholdStep > lo) c.Add(t0 - k * kThresholdStep);
    }
    return c;
}

}  // namespace

VXGreyCounts VXCountGreysScalar(const uint8_t* const* rows, int x0, int y0, int x1, int y1, const int* thresholds,
                                int count, bool range) {
    VXGreyCounts c;
    count = std::clamp(count, 0, VXGreyCounts::kMaxThresholds);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int v = rows[y][x];
            for (int k = 0; k < count; ++k) c.below[k] += v < thresholds[k] ? 1 : 0;
            if (range) {
                c.least = std::min(c.least, v);
                c.greatest = std::max(c.greatest, v);
            }
        }
    return c;
}

VXGreyCounts VXCountGreys(const uint8_t* const* rows, int x0, int y0, int x1, int y1, int readable,
                          const int* thresholds, int count, bool range) {
    const CountPasses* passes = ActiveCountPasses();
    if (passes == nullptr) return VXCountGreysScalar(rows, x0, y0, x1, y1, thresholds, count, range);
    VXGreyCounts c;
    count = std::clamp(count, 0, VXGreyCounts::kMaxThresholds);
    if (x1 < x0 || y1 < y0) return c;
    // Thresholds of 0 or less have no pixel below them, those of 256 or more all: only
    // the others are counted.
    const long long pixels = (static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(y1) - y0 + 1);
    int split[VXGreyCounts::kMaxThresholds], slot[VXGreyCounts::kMaxThresholds];
    int n = 0;
    for (int k = 0; k < count; ++k) {
        const int t = thresholds[k];
        if (t <= 0 || t >= 256) {
            c.below[k] = t <= 0 ? 0 : pixels;
            continue;
        }
        split[n] = t;
        slot[n++] = k;
    }
    long long counted[VXGreyCounts::kMaxThresholds] = {};
    bool rangeLeft = range;
    for (int i = 0; i < n || rangeLeft; i += kThresholdsPerPass) {
        const int m = std::min(kThresholdsPerPass, std::max(n - i, 0));
        passes->pass[rangeLeft ? 1 : 0][m](rows, x0, y0, x1, y1, readable, split + std::min(i, n),
                                           counted + std::min(i, n), c.least, c.greatest);
        rangeLeft = false;
    }
    for (int i = 0; i < n; ++i) c.below[slot[i]] = counted[i];
    return c;
}

void BlockAnalyzer::GetThresholds() {
    const VXBlockThreshold t = Readable(image) ? VXBlockOtsuThreshold(image->data, image->width, image->height,
                                                                      BlockQuad(*this))
                                               : kVXUnmeasuredBlockThreshold;
    std::copy(t.begin(), t.end(), thresholds);
}

void BlockAnalyzer::GetGreyRange() {
    const VXBlockThreshold t = Readable(image) ? VXBlockGreyRange(image->data, image->width, image->height,
                                                                  BlockQuad(*this))
                                               : kVXUnmeasuredBlockThreshold;
    std::copy(t.begin() + 1, t.end(), thresholds + 1);
}

int BlockAnalyzer::GetDotsWithAutomaticThreshold(DotsDetector& detector, DotsDetectorConfig& config) {
    if (!Readable(image)) return static_cast<int>(dots.size());
    // Dark pixels under each candidate, over the block clipped to the image (to the
    // frame, when its edge bounds the dots).
    const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    const int cx1 = std::min(FrameRight(*this), image->width - 1);
    const int cy1 = std::min(FrameBottom(*this), image->height - 1);
    // The rows of the image as the counts read them.
    const uint8_t* const* rows = image->rows;
    const long long onFrame =
        cx1 >= cx0 && cy1 >= cy0 ? (static_cast<long long>(cx1) - cx0 + 1) * (static_cast<long long>(cy1) - cy0 + 1) : 0;
    if (onFrame == 0) return static_cast<int>(dots.size());
    // The block's pixels beyond the frame, when its edge bounds the dots, are the
    // background around a symbol: they count with the majority side, as the light
    // margin of a symbol with a quiet zone would. (Otherwise there are none.)
    const long long beyond = (static_cast<long long>(std::min(x1, image->width - 1)) - cx0 + 1) *
                                 (static_cast<long long>(std::min(y1, image->height - 1)) - cy0 + 1) -
                             onFrame;
    const long long total = onFrame + std::max(beyond, 0LL);

    // The dark pixels under each candidate of a set not yet tried (`done` holds those
    // tried), counted in one pass over the block; with `range`, the block's least and
    // greatest grey too.
    int least = 255, greatest = 0;
    auto countDark = [&](Candidates& candidates, const Candidates* done, bool range) {
        int ts[VXGreyCounts::kMaxThresholds];
        size_t at[VXGreyCounts::kMaxThresholds];
        int n = 0;
        for (size_t i = 0; i < candidates.count; ++i)
            if (done == nullptr || !done->Holds(candidates.values[i])) {
                ts[n] = candidates.values[i];
                at[n++] = i;
            }
        const VXGreyCounts counts = VXCountGreys(rows, cx0, cy0, cx1, cy1, image->width, ts, n, range);
        for (int k = 0; k < n; ++k) candidates.dark[at[k]] = counts.below[k];
        if (range) {
            least = counts.least;
            greatest = counts.greatest;
        }
    };

    float best = 0.0f;
    int bestThreshold = thresholds[1];
    std::vector<VXDot> bestDots;
    // The candidates around the mid-range of the sampled grey range first.
    Candidates sampled = CandidateThresholds(thresholds[1], thresholds[2], thresholds[3]);
    countDark(sampled, nullptr, true);
    int rowPhase = 0;
    bool runsSeen = false;  // some scan tested a run of dot length
    // The minority share a candidate needs: from minShare up to (not including)
    // belowShare, and no more than kMaxDotShare.
    double minShare = kMinDotShare, belowShare = 1.0;
    auto search = [&](const Candidates& candidates, const Candidates* done) {
        for (size_t i = 0; i < candidates.count; ++i) {
            const int t = candidates.values[i];
            if (done != nullptr && done->Holds(t)) continue;
            const long long dark = candidates.dark[i];
            const float f = static_cast<float>(dark) / static_cast<float>(onFrame);
            const long long fewer = f <= 0.5f ? dark : onFrame - dark;
            const float minority =
                beyond > 0 ? static_cast<float>(fewer) / static_cast<float>(total) : (f <= 0.5f ? f : 1.0f - f);
            if (!(minority >= minShare && minority < belowShare && minority <= kMaxDotShare)) continue;
            config.thresholds = {t};
            config.mode = f <= 0.5f ? 1 : 0;  // look for the minority polarity
            GetDots(detector, config, rowPhase);
            runsSeen = runsSeen || detector.candidateRuns > 0;
            if (dotScore > best) {
                best = dotScore;
                bestThreshold = t;
                bestDots = dots;
            }
        }
    };
    search(sampled, nullptr);
    // The grey range comes from every fourth pixel of every fourth row: dots a few
    // pixels wide on a lattice of four pixels can fall between those samples all over a
    // block, and the range is then the background's alone (its mid-range at the edge of
    // the block's greys, where no threshold separates the dots). When the sampled range
    // gave no dots and every sample lay on one side of the mid-range of all the block's
    // pixels, the candidates around that mid-range are tried as well.
    if (best <= 0.0f) {
        const int lo = least, hi = greatest;
        const int mid = (lo + hi) / 2;
        const bool wholeRange = mid < thresholds[2] || mid > thresholds[3];
        Candidates whole = CandidateThresholds(mid, lo, hi);
        if (wholeRange) countDark(whole, &sampled, false);
        if (wholeRange) search(whole, &sampled);
        // The row scan reads every second row. Dots about three pixels across on a
        // lattice of an even pitch can all have their centres on the rows between: the
        // scanned rows then cross only their thin tips, too short to be runs of dot
        // length, at every threshold. When the scanned rows offered not one run of dot
        // length at any threshold tried, the same thresholds are tried on the rows
        // between. (Where the scanned rows held runs, so mostly do the others: the
        // block's texture is no such lattice, and is not scanned twice.)
        const bool otherRows = !runsSeen;
        if (best <= 0.0f && otherRows) {
            rowPhase = 1;
            search(sampled, nullptr);
            if (wholeRange) search(whole, &sampled);
        }
        // Still nothing: the thresholds whose minority side was too small for a block
        // full of dots but could be a corner of a symbol, on the rows scanned (both
        // phases, when the scanned rows offered no run).
        minShare = kMinSparseDotShare;
        belowShare = kMinDotShare;
        for (int phase = 0; phase <= (otherRows ? 1 : 0) && best <= 0.0f; ++phase) {
            rowPhase = phase;
            search(sampled, nullptr);
            if (wholeRange) search(whole, &sampled);
        }
    }
    if (best > 0.0f) {
        config.thresholds = {bestThreshold};
        dots = std::move(bestDots);
    }
    return static_cast<int>(dots.size());
}

int BlockAnalyzer::GetDots(DotsDetector& detector, DotsDetectorConfig& config, int rowPhase) {
    // A phase of 1 starts the scan one row lower, on the rows the other phase skips.
    rowPhase = std::clamp(rowPhase, 0, 1);
    config.x = x0;
    config.y = y0 + rowPhase;
    config.width = width;
    config.height = height - rowPhase;
    config.frameEdge = frameEdge;
    dotScore = 0.0f;
    if (config.thresholds.empty()) {
        const VXBlockThreshold t = Readable(image) ? VXBlockOtsuThreshold(image->data, image->width, image->height,
                                                                          BlockQuad(*this))
                                                   : kVXUnmeasuredBlockThreshold;
        DotsDetector::SetThresholds(config, t[0]);
    }
    const std::vector<VXDot> found = detector.FindDots(config);

    int light = 0, darkCount = 0;
    for (const VXDot& d : found) (d.kind == 1 ? darkCount : light) += 1;
    if (light <= 2 && darkCount <= 2) return 0;
    const int kind = darkCount >= light ? 1 : 0;
    const float peak = PeakDotSize(found, kind);

    dots.clear();
    const float centreX = static_cast<float>((x0 + x1) / 2);
    const float centreY = static_cast<float>((y0 + y1) / 2);
    float bestWeight = 0.0f;
    size_t seed = 0;
    for (const VXDot& d : found) {
        if (d.kind != kind || !(VXPositiveDeviation(d.size, peak) < kMaxSizeDeviation)) continue;
        bool tooClose = false;
        // (Dots further apart than that across the rows are so in the plane: most kept
        // dots lie on other rows, and their distance is not taken.)
        for (const VXDot& kept : dots)
            if (std::fabs(kept.y - d.y) < kMinDotDistance &&
                VXDistanceBetweenTwoPoints(d.x, d.y, kept.x, kept.y) < kMinDotDistance) {
                tooClose = true;
                break;
            }
        if (tooClose) continue;
        // The seed is the dot nearest the block centre, weighted by its quality.
        const float w = (static_cast<float>(width) - VXDistanceBetweenTwoPoints(d.x, d.y, centreX, centreY)) * d.quality;
        if (w > bestWeight) {
            bestWeight = w;
            seed = dots.size();
        }
        dotScore += d.quality;
        dots.push_back(d);
    }
    if (static_cast<int>(dots.size()) < kMinKeptDots) {
        dotScore = 0.0f;
        dots.clear();
        return 0;
    }
    std::swap(dots[0], dots[seed]);
    return static_cast<int>(dots.size());
}
#endif  // HWY_ONCE
