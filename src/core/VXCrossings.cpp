#include "core/VXCrossings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXSpacingModel.h"

namespace {

constexpr int kMinSamples = 5;
constexpr int kMinRuns = 5;
constexpr int kBins = 32;
constexpr float kMaxRatio = 7.4999f;  // keeps the ratio histogram's bins below 32
constexpr int kMaxExtension = 99;     // model points added at each end, at most
constexpr float kWeightMeasured = 1.0f;
constexpr float kWeightModelled = 2.0f;
constexpr float kWeightFilled = 0.0f;  // until the model places the point

// Bins of values, which keep their fullest bin (the lowest of equals) as they are
// filled: each count only grows, so the bin just filled becomes the fullest when it
// passes the fullest so far, or equals it from below it, and a scan of the bins at the
// end would find the same one.
class Histogram {
public:
    void Add(int bin) {
        const int count = ++bins_[bin];
        if (peak_ < 0 || count > bins_[peak_] || (count == bins_[peak_] && bin < peak_)) peak_ = bin;
    }
    // The fullest bin, the lowest of equals; -1 when every bin is empty.
    int Peak() const { return peak_; }
    void Clear() {
        bins_.fill(0);
        peak_ = -1;
    }

private:
    std::array<int, kBins> bins_{};
    int peak_ = -1;
};

// Rounded bin of a non-negative value; kBins for anything beyond the last bin.
int BinOf(float v) {
    const float rounded = v + 0.5f;
    return rounded >= 0.0f && rounded < static_cast<float>(kBins) ? static_cast<int>(rounded) : kBins;
}

bool Deviates(float a, float b, double limit) {
    return !(static_cast<double>(VXPositiveDeviation(a, b)) < limit);
}

// Colour code of a module: 1 for the symbol's colour, 0 for the ground.
int ColourCode(int dark, int polarity) { return (dark != 0) != (polarity != 0) ? 1 : 0; }

// Step 1 of the search: the centres of the inner runs (the two end runs are cut by
// the segment's ends, so their centres are not module centres).
bool MeasureCentres(VXPoint p1, VXPoint p2, float step, int threshold, int polarity, VXImage* image,
                    ScanLine& line, std::vector<VXPoint>& centres) {
    line.Construct(image, p1, p2, step, 0);
    if (line.invalid || line.count < kMinSamples) return false;
    const int runs = line.GetElementsByThreshold(static_cast<float>(threshold), -1, 1);
    if (runs < kMinRuns) return false;
    const ScanLineElements& e = line.elements;
    // The list grows to its largest count once per scratch instead of doubling up to it.
    centres.reserve(static_cast<size_t>(runs - 2));
    for (int k = 1; k <= runs - 2; ++k) {
        // The middle of the run, as VXMiddlePoint places it, worked out here in line.
        const VXPoint& a = e.edges[k];
        const VXPoint& b = e.edges[k + 1];
        VXPoint c = VXMakePoint((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        c.valid = ColourCode(e.colors[k], polarity);
        c.weight = kWeightMeasured;
        centres.push_back(c);
    }
    return true;
}

// Mean of the values within (lo, hi) or [lo, hi); 0 when none.
template <typename Inside>
float MeanOf(const std::vector<float>& values, Inside inside) {
    double sum = 0.0;
    int n = 0;
    for (float v : values)
        if (inside(v)) {
            sum += v;
            ++n;
        }
    return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

// Whether points lie within a pixel of the segment a-b, as VXPointBetweenPoints
// tells, with the segment's direction and squared length worked out once for all the
// points of a search. Every value is computed by the same operations in the same
// order, so each answer is the one the plain test gives.
class SegmentNearness {
public:
    SegmentNearness(VXPoint a, VXPoint b) : a_(a), b_(b), dx_(b.x - a.x), dy_(b.y - a.y), s_(dx_ * dx_ + dy_ * dy_) {}

    bool Near(VXPoint p) const {
        return VXDistanceBetweenTwoPoints(p, VXNearestPointOnSegment(p, a_, b_, dx_, dy_, s_)) < 1.0f;
    }

private:
    VXPoint a_;
    VXPoint b_;
    float dx_;
    float dy_;
    float s_;
};

// Whether a model point placed at distance d from p1 along the segment p1-p2 is kept,
// told from d alone where the placement's rounding cannot change the answer; the full
// test decides the rest. The point is p1 + d (cos, sin) of the segment's angle, so it
// lies on the segment's line up to the rounding of the angle and of its coordinates.
// With every end within kModerate of the origin and |d| at most kFarReach, those
// errors, and the rounding of the nearness test's projection and distances, stay below
// a quarter of a pixel (the angle's few float steps of error move a point 10^-6 of
// its distance; each coordinate's rounding is below 0.01 pixel). A point in [0, length)
// then lies well within a pixel of the segment and is kept; one more than `far` (a
// pixel beyond the end distance, and at least two) before p1 or past p2 is projected
// onto that end and lies too far from the segment and from both ends, and is dropped.
// Anything else (a point near an end, huge or non-finite distances, ends far out)
// takes the full test.
class ModelPointVerdict {
public:
    ModelPointVerdict(VXPoint p1, VXPoint p2, float length, float nearEnd)
        : moderate_(Moderate(p1) && Moderate(p2)), length_(length), far_(std::max(1.0f, nearEnd) + 1.0f) {}

    // 1 kept, 0 dropped, -1 for the full test.
    int Of(float d) const {
        if (!moderate_ || !(std::fabs(d) <= kFarReach)) return -1;
        if (d >= 0.0f && d < length_) return 1;
        if (d < -far_ || d - length_ > far_) return 0;
        return -1;
    }

    // Whether the parabola's points from index k (at distance d, as Distance gives it)
    // on to index `last` are all dropped: d lies beyond a dropped distance by more than
    // the rounding of any of them, and the curve only moves further away over those
    // indices. A model that runs away from the segment (a parabola bending back past
    // p2 while the walk goes backwards, or before p1 while it goes forwards) otherwise
    // places every one of its up to kMaxExtension points to see each one dropped.
    bool RestDropped(const VXSpacingModel& model, int k, int last, float d) const {
        if (!moderate_ || model.exponential || k == last) return false;
        const double c0 = model.fit.c0;
        const double c1 = model.fit.c1;
        const double reach = std::max(std::abs(k), std::abs(last));
        // Every distance of these indices is below kRestBound, well within kFarReach,
        // and each is rounded by at most 2^-21 of it (five float roundings).
        const double bound = std::fabs(c0) * reach * reach + std::fabs(c1) * reach + std::fabs(model.fit.c2);
        if (!(bound <= kRestBound)) return false;
        const double error = bound * 0x1p-21 + 1e-6;
        // The curve's step from index j to the next one of the walk, exact in double for
        // these small indices; linear in j, so its sign over all the steps is that of
        // its first and last step.
        const int dir = last > k ? 1 : -1;
        auto step = [&](int j) { return c0 * (2.0 * j * dir + 1.0) + c1 * dir; };
        const double first = step(k);
        const double closing = step(last - dir);
        if (static_cast<double>(d) + 2.0 * error < -static_cast<double>(far_) - 1.0) return first <= 0.0 && closing <= 0.0;
        if (static_cast<double>(d) - 2.0 * error > static_cast<double>(length_) + far_ + 1.0)
            return first >= 0.0 && closing >= 0.0;
        return false;
    }

private:
    static constexpr float kModerate = 16384.0f;
    static constexpr float kFarReach = 65536.0f;
    static constexpr double kRestBound = 60000.0;
    static bool Moderate(VXPoint p) { return std::fabs(p.x) <= kModerate && std::fabs(p.y) <= kModerate; }

    bool moderate_;
    float length_;
    float far_;
};

// The model's points beyond the `listed` ones, each by its distance from p1: first
// backwards from index -1 while the distance is at least 0 (a model that overflows
// gives no distance and stops there too), then forwards from index `listed` while it
// is below `length`; at most kMaxExtension each way. `emit(d, before, k, last)`
// returns false when nothing from index k on to index `last` (the way's last index)
// would count, which ends that way there.
template <typename Emit>
void ExtendAlongModel(const VXSpacingModel& model, int listed, float length, Emit emit) {
    for (int k = -1; k >= -kMaxExtension; --k) {
        const float d = model.Distance(k);
        if (!(d >= 0.0f)) break;
        if (!emit(d, true, k, -kMaxExtension)) break;
    }
    for (int k = listed; k < listed + kMaxExtension; ++k) {
        const float d = model.Distance(k);
        if (!(d < length)) break;
        if (!emit(d, false, k, listed + kMaxExtension - 1)) break;
    }
}

}  // namespace

int VXGetBWCrossingOnLine(VXPoint p1, VXPoint p2, float step, int threshold, int polarity, float,
                          VXImage* image, std::vector<VXPoint>* crossings, std::vector<uint8_t>*) {
    VXCrossingScratch scratch;
    return VXGetBWCrossingOnLine(p1, p2, step, threshold, polarity, image, crossings, scratch);
}

int VXGetBWCrossingOnLine(VXPoint p1, VXPoint p2, float step, int threshold, int polarity, VXImage* image,
                          std::vector<VXPoint>* crossings, VXCrossingScratch& scratch) {
    std::vector<VXPoint>& centres = scratch.centres;
    centres.clear();
    if (!MeasureCentres(p1, p2, step, threshold, polarity, image, scratch.line, centres)) return 0;
    const size_t n = centres.size();  // at least 3

    // Gaps between neighbouring centres and the ratios of successive gaps.
    std::vector<float>& gaps = scratch.gaps;
    gaps.resize(n - 1);
    float largest = 0.0f;
    for (size_t k = 0; k + 1 < n; ++k) {
        gaps[k] = VXDistanceBetweenTwoPoints(centres[k], centres[k + 1]);
        if (gaps[k] > largest) largest = gaps[k];
    }
    if (!(largest > 0.0f)) return 0;
    std::vector<float>& ratios = scratch.ratios;
    ratios.resize(n - 2);
    Histogram ratioHistogram;
    for (size_t k = 0; k + 2 < n; ++k) {
        float r = gaps[k + 1] / gaps[k];
        if (!(static_cast<double>(r) <= kMaxRatio)) r = kMaxRatio;
        ratios[k] = r;
        ratioHistogram.Add(BinOf(4.0f * r));
    }

    // The module size: a coarse gap histogram over [0, largest] finds the common gap,
    // a second one scaled to put it near bin 16 measures it finely.
    Histogram gapHistogram;
    for (float g : gaps) gapHistogram.Add(std::min(BinOf(g * 31.0f / largest), kBins - 1));
    const int coarse = gapHistogram.Peak();
    if (coarse <= 0) return 0;
    const float scale = (31.0f / largest) * static_cast<float>(16.0 / coarse);
    gapHistogram.Clear();
    for (float g : gaps) {
        const int bin = BinOf(g * scale);
        if (bin < kBins) gapHistogram.Add(bin);
    }
    const int fine = gapHistogram.Peak();
    if (fine < 0) return 0;
    const float module = fine / scale;

    const double upper = 1.33 * module;
    const float meanGap = MeanOf(gaps, [&](float g) { return g > 0.75f * module && g < upper; });
    const int ratioPeak = ratioHistogram.Peak();
    const float ratioLo = (ratioPeak - 1) * 0.25f;
    const float ratioHi = (ratioPeak + 1) * 0.25f;
    const float meanRatio = MeanOf(ratios, [&](float r) { return r >= ratioLo && r < ratioHi; });
    if (!(meanGap > 0.0f)) return 0;

    // Keep the centres whose gaps and gap ratios agree with the means; each accepted
    // ratio k vouches for centres k, k + 1 and k + 2.
    std::vector<VXPoint>& points = scratch.points;
    points.clear();
    long long lastSelected = -1;
    float previousGap = 0.0f;
    for (size_t k = 0; k + 2 < n; ++k) {
        if (Deviates(ratios[k], meanRatio, 1.4) || Deviates(gaps[k], meanGap, 1.6)) continue;
        const float expected = previousGap <= 0.0f ? gaps[k] * meanRatio : meanRatio * previousGap;
        if (Deviates(expected, gaps[k + 1], 1.5)) continue;
        previousGap = gaps[k + 1];
        for (size_t i = k; i <= k + 2; ++i)
            if (static_cast<long long>(i) > lastSelected) {
                points.push_back(centres[i]);
                lastSelected = static_cast<long long>(i);
            }
    }
    if (points.size() < 3) return 0;

    // Fill the gaps that span several modules (never the first gap) with evenly spaced
    // points whose colours alternate; an odd count joins modules of one colour.
    std::vector<VXPoint>& filled = scratch.filled;
    for (size_t j = 1; j + 1 < points.size(); ++j) {
        const double rho = VXDistanceBetweenTwoPoints(points[j], points[j + 1]) / meanGap;
        if (!(rho > 1.6 && rho < 10.5)) continue;
        const int t = static_cast<int>(rho - 1.0);
        const bool sameColour = points[j].valid == points[j + 1].valid;
        const int missing = (t % 2 == 1) == sameColour ? t : t + 1;
        if (missing <= 0) continue;
        const VXPoint a = points[j];
        const VXPoint b = points[j + 1];
        filled.assign(static_cast<size_t>(missing), VXPoint());
        for (int i = 1; i <= missing; ++i) {
            const float f = static_cast<float>(i) / (missing + 1);
            VXPoint p;
            p.x = a.x + f * (b.x - a.x);
            p.y = a.y + f * (b.y - a.y);
            p.weight = kWeightFilled;
            p.valid = (a.valid + i) % 2;
            filled[i - 1] = p;
        }
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(j + 1), filled.begin(), filled.end());
        j += static_cast<size_t>(missing);
    }

    // Spacing model over the measured points: distance from p1 by list index.
    std::vector<VXPoint>& pairs = scratch.pairs;
    pairs.clear();
    for (size_t k = 0; k < points.size(); ++k)
        if (points[k].weight != kWeightFilled) {
            VXPoint pair;
            pair.x = static_cast<float>(k);
            pair.y = VXDistanceBetweenTwoPoints(p1, points[k]);
            pairs.push_back(pair);
        }
    const VXSpacingModel model = VXFitSpacingModel(&pairs, true);
    // The direction of the segment, as VXPointAlongDirection takes it, worked out once
    // for every point placed along it.
    const float theta = std::atan2(p2.y - p1.y, p2.x - p1.x);
    const float cosTheta = std::cos(theta);
    const float sinTheta = std::sin(theta);
    // A point at modelled distance d (the model's Distance(k) for its index k).
    auto placed = [&](float d, int code) {
        VXPoint p;
        p.x = p1.x + cosTheta * d;
        p.y = p1.y + sinTheta * d;
        p.weight = kWeightModelled;
        p.valid = code;
        return p;
    };

    // Filled points move onto the model; measured ones meet it halfway.
    for (size_t k = 0; k < points.size(); ++k) {
        const VXPoint m = placed(model.Distance(static_cast<int>(k)), points[k].valid);
        if (points[k].weight == kWeightFilled) {
            points[k] = m;
        } else {
            points[k].x = (points[k].x + m.x) * 0.5f;
            points[k].y = (points[k].y + m.y) * 0.5f;
        }
    }

    // Points that strayed off the segment are dropped, unless they sit at one of its ends.
    const float nearEnd = meanGap / 3.0f;
    const SegmentNearness segment(p1, p2);
    auto keeps = [&](const VXPoint& p) {
        return segment.Near(p) || !(VXDistanceBetweenTwoPoints(p, p1) > nearEnd) ||
               !(VXDistanceBetweenTwoPoints(p, p2) > nearEnd);
    };
    const int listed = static_cast<int>(points.size());
    const float length = VXDistanceBetweenTwoPoints(p1, p2);

    // A caller that asks for the count only (the boundary correction, at every shift of
    // every side) gets it without the list: each point is placed and tested as for the
    // list, in whatever order, and nothing is stored.
    if (crossings == nullptr) {
        int count = 0;
        for (const VXPoint& p : points) count += keeps(p) ? 1 : 0;
        // The model's points run along the segment's line: most are told from their
        // distance alone, without placing them.
        const ModelPointVerdict verdict(p1, p2, length, nearEnd);
        ExtendAlongModel(model, listed, length, [&](float d, bool, int k, int last) {
            const int v = verdict.Of(d);
            count += v >= 0 ? v : (keeps(placed(d, 0)) ? 1 : 0);
            // Only a dropped point can start a run of them.
            return v != 0 || !verdict.RestDropped(model, k, last, d);
        });
        return count;
    }

    // Extend over the whole segment: backwards down to p1, forwards up to p2.
    std::vector<VXPoint>& front = scratch.front;
    front.clear();
    int frontCode = points.front().valid;
    ExtendAlongModel(model, listed, length, [&](float d, bool before, int, int) {
        if (before) {
            frontCode = 1 - frontCode;
            front.push_back(placed(d, frontCode));
        } else {
            points.push_back(placed(d, 1 - points.back().valid));
        }
        return true;
    });
    points.insert(points.begin(), front.rbegin(), front.rend());

    size_t kept = 0;
    for (size_t k = 0; k < points.size(); ++k)
        if (keeps(points[k])) points[kept++] = points[k];
    points.resize(kept);

    crossings->assign(points.begin(), points.end());
    return static_cast<int>(points.size());
}

int GetModulesFromEdge(VXPoint p1, VXPoint p2, VXPoint offset, int threshold, int polarity, float,
                       VXImage* image, std::vector<VXPoint>* crossings, std::vector<uint8_t>*) {
    VXCrossingScratch scratch;
    return GetModulesFromEdge(p1, p2, offset, threshold, polarity, image, crossings, scratch);
}

int GetModulesFromEdge(VXPoint p1, VXPoint p2, VXPoint offset, int threshold, int polarity, VXImage* image,
                       std::vector<VXPoint>* crossings, VXCrossingScratch& scratch) {
    p1.x += offset.x;
    p1.y += offset.y;
    p2.x += offset.x;
    p2.y += offset.y;
    return VXGetBWCrossingOnLine(p1, p2, 1.0f, threshold, polarity, image, crossings, scratch);
}
