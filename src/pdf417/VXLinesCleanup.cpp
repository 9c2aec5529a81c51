// Cleaning a set of traced column edges: collinear pieces of one edge are joined,
// near-copies dropped, and only the lines of the dominant length keep a score.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

#include "core/VXGeometry.h"
#include "pdf417/VXLineShortcuts.h"
#include "pdf417/VXLinesPairMatch.h"
#include "pdf417/VXPDFLines.h"

namespace {

constexpr int kLengthBins = 10;
constexpr int kMaxBinCount = 15;         // a crowded bin counts no more than this
constexpr float kMaxLengthRatio = 2.5f;  // longer or shorter than the dominant length by more: dropped

void Remeasure(VXMagnitudeLine& line) {
    line.length = VXDistanceBetweenTwoPoints(line.start, line.end);
    line.angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
}

// A line's middle point and the terms of its distance from a point, worked out once
// per line and only for lines some pair measures: the pairwise loops below measure
// every line's middle against every other line of a like direction, and a line changes
// only when it absorbs another. Most sets of few lines hold no such pair, and cost no
// more than they did.
class LineForms {
public:
    explicit LineForms(const std::vector<VXMagnitudeLine>& lines) : lines_(lines) {}

    struct Form {
        VXPoint middle;
        VXLineDistanceTerms terms;
        bool made = false;
    };

    const Form& operator[](size_t k) {
        if (forms_.empty()) forms_.resize(lines_.size());
        Form& f = forms_[k];
        if (!f.made) {
            const VXMagnitudeLine& line = lines_[k];
            f.middle = VXMiddlePoint(line.start, line.end);
            f.terms = VXLineDistanceTerms::Of(line.start, line.end);
            f.made = true;
        }
        return f;
    }

    // Line k has moved: its form is made again when next measured.
    void Moved(size_t k) {
        if (!forms_.empty()) forms_[k].made = false;
    }

private:
    const std::vector<VXMagnitudeLine>& lines_;
    std::vector<Form> forms_;
};

// VXLinesProximity(i, j) < tolerance, with the proximity in `p` when it holds. The
// proximity is the larger of the two midpoint distances: a first one at or beyond the
// tolerance refuses the pair before the second is measured (most pairs of a frame
// full of edges lie apart).
bool WithinProximity(const LineForms::Form& i, const LineForms::Form& j, double tolerance, float& p) {
    const float da = j.terms.From(i.middle);
    if (static_cast<double>(da) >= tolerance) return false;
    const float db = i.terms.From(j.middle);
    p = da > db ? da : db;
    return static_cast<double>(p) < tolerance;
}

// Every line's angle folded once (see VXLineShortcuts.h): the pairwise loops compare
// each direction with every other.
std::vector<float> FoldedAngles(const std::vector<VXMagnitudeLine>& lines) {
    std::vector<float> folded(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) folded[k] = VXFoldAnglePi(lines[k].angle);
    return folded;
}

// The columns the pairwise loops' first tests read (VXLinesPairMatch), one entry per
// line, from the lines' folded directions.
VXLinesPairColumns PairColumns(const std::vector<VXMagnitudeLine>& lines, const std::vector<float>& folded) {
    VXLinesPairColumns columns(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        columns.Set(k, folded[k], lines[k].weight, VXLineDistanceTerms::Of(lines[k].start, lines[k].end));
    return columns;
}

// Words of the bit set VXLinesPairMatch fills for n lines.
size_t MatchWords(size_t n) { return (n + 63) / 64; }

// One pass of joining at scale D: i absorbs j when both lie on one line.
void MergePass(std::vector<VXMagnitudeLine>& work, int D) {
    const double angleTolerance = 0.02 * D;
    const double proximityTolerance = 2.0 * D;
    const float minExtension = 10.0f * D;
    if (work.size() < 2) return;  // no pair to join
    std::vector<float> folded = FoldedAngles(work);
    VXLinesPairColumns columns = PairColumns(work, folded);
    std::vector<uint64_t> match(MatchWords(work.size()));
    LineForms forms(work);
    const size_t n = work.size();
    for (size_t ii = 0; ii < n; ++ii) {
        VXMagnitudeLine& i = work[ii];
        // A line without weight is passed over by every pair below.
        if (i.weight == 0.0f) continue;
        // The pairs that fail the weight, direction or first distance test go on to the
        // next j unmeasured: they are found for all j at once, and again for the j left
        // whenever i is measured anew (only i's measures and weights change).
        VXLinesPairMatch(columns, 0, n, folded[ii], angleTolerance, forms[ii].middle, proximityTolerance,
                         match.data());
        for (size_t jj = VXLinesNextMatch(match.data(), 0, n); jj < n; jj = VXLinesNextMatch(match.data(), jj + 1, n)) {
            if (ii == jj) continue;
            VXMagnitudeLine& j = work[jj];
            if (i.weight == 0.0f || j.weight == 0.0f) continue;
            const float a = VXFoldedAnglesDifferencePi(folded[ii], folded[jj]);
            if (!(a < angleTolerance)) continue;
            float p = 0.0f;
            if (!WithinProximity(forms[ii], forms[jj], proximityTolerance, p)) continue;
            const float s = VXLineSegmentsDistance(i.start, i.end, j.start, j.end);
            if (!(s < i.length && s < j.length)) continue;

            const float d1 = VXDistanceBetweenTwoPoints(i.start, j.end);
            const float d2 = VXDistanceBetweenTwoPoints(j.start, i.end);
            const float d3 = VXDistanceBetweenTwoPoints(i.start, i.end);
            const float d4 = VXDistanceBetweenTwoPoints(j.start, j.end);
            // An extension is joined only when it is long and the two are strictly
            // collinear, whatever the pass tolerates for containment.
            const bool collinear = static_cast<double>(a) < 0.02 && p < 3.0f;
            if (d1 >= d2 && d1 >= d3 && d1 >= d4) {  // j continues i past its end
                if (VXDistanceBetweenTwoPoints(i.end, j.end) > minExtension && collinear) {
                    i.end = j.end;
                    i.weight = (i.weight + j.weight) * 0.25f;
                    j.weight = 0.0f;
                }
            } else if (d2 >= d3 && d2 >= d4) {  // j continues i before its start
                if (VXDistanceBetweenTwoPoints(i.start, j.start) > minExtension && collinear) {
                    i.start = j.start;
                    i.weight = (i.weight + j.weight) * 0.25f;
                    j.weight = 0.0f;
                }
            } else if (d3 >= d4) {  // i contains j
                i.weight += j.weight;
                j.weight = 0.0f;
            } else {  // j contains i
                i.start = j.start;
                i.end = j.end;
                i.weight = j.weight;
                j.weight = 0.0f;
            }
            Remeasure(i);
            folded[ii] = VXFoldAnglePi(i.angle);
            forms.Moved(ii);
            columns.Set(ii, folded[ii], i.weight, VXLineDistanceTerms::Of(i.start, i.end));
            columns.weight[jj] = j.weight;
            VXLinesPairMatch(columns, jj + 1, n, folded[ii], angleTolerance, forms[ii].middle, proximityTolerance,
                             match.data());
        }
    }
}

std::vector<VXMagnitudeLine> Weighted(const std::vector<VXMagnitudeLine>& lines) {
    std::vector<VXMagnitudeLine> out;
    for (const VXMagnitudeLine& line : lines)
        if (line.weight > 0.0f) out.push_back(line);
    return out;
}

}  // namespace

std::vector<VXMagnitudeLine> VXMergeSimilarLines(std::vector<VXMagnitudeLine>& lines, int polarity) {
    std::vector<VXMagnitudeLine> work;
    for (const VXMagnitudeLine& line : lines) {
        if (!(line.weight > 0.0f) || (polarity != -1 && line.polarity != polarity)) continue;
        work.push_back(line);
        work.back().weight = line.length;
    }
    MergePass(work, 1);
    MergePass(work, 2);
    return Weighted(work);
}

std::vector<VXMagnitudeLine> VXRemoveLinesDuplicates(std::vector<VXMagnitudeLine>& lines, int) {
    if (lines.size() < 2) return Weighted(lines);  // no pair to compare
    constexpr double kAngleTolerance = 0.1;
    constexpr double kProximityTolerance = 5.0;
    const std::vector<float> folded = FoldedAngles(lines);
    VXLinesPairColumns columns = PairColumns(lines, folded);
    std::vector<uint64_t> match(MatchWords(lines.size()));
    LineForms forms(lines);
    const size_t n = lines.size();
    for (size_t ii = 0; ii < n; ++ii) {
        VXMagnitudeLine& i = lines[ii];
        // Without weight, i is passed over by every pair.
        if (i.weight == 0.0f) continue;
        // Pairs failing the weight, direction or first distance test, found for all j
        // at once; only the j dropped below loses its weight while i is looked at.
        VXLinesPairMatch(columns, 0, n, folded[ii], kAngleTolerance, forms[ii].middle, kProximityTolerance,
                         match.data());
        for (size_t jj = VXLinesNextMatch(match.data(), 0, n); jj < n; jj = VXLinesNextMatch(match.data(), jj + 1, n)) {
            if (ii == jj) continue;
            VXMagnitudeLine& j = lines[jj];
            if (i.weight == 0.0f || j.weight == 0.0f) continue;
            if (!(static_cast<double>(VXFoldedAnglesDifferencePi(folded[ii], folded[jj])) < kAngleTolerance)) continue;
            float p = 0.0f;
            if (!WithinProximity(forms[ii], forms[jj], kProximityTolerance, p)) continue;
            if (!(VXLineSegmentsDistance(i.start, i.end, j.start, j.end) <= 0.0f)) continue;
            if (j.weight <= i.weight) {
                j.weight = 0.0f;
                columns.weight[jj] = 0.0f;
            } else {
                i.weight = 0.0f;
                columns.weight[ii] = 0.0f;
            }
        }
    }
    return Weighted(lines);
}

int VXGroupLines(std::vector<VXMagnitudeLine>& lines, float) {
    float maxLength = 0.0f;
    for (VXMagnitudeLine& line : lines) {
        if (std::isfinite(line.length)) maxLength = std::max(maxLength, line.length);
        line.score = line.weight > 0.0f && std::isfinite(line.length) ? line.length : 0.0f;
    }

    // A histogram of lengths in ten bins up to the longest line; the column edges of
    // one symbol share a length, so their bin holds the most squared length.
    double sumsq[kLengthBins] = {};
    int count[kLengthBins] = {};
    const float scale = maxLength > 0.0f ? 9.0f / maxLength : 0.0f;
    for (const VXMagnitudeLine& line : lines) {
        if (!std::isfinite(line.length)) continue;
        const float v = line.length * scale;
        const int bin = std::min(std::max(static_cast<int>(static_cast<double>(v) + 0.5), 0), kLengthBins - 1);
        sumsq[bin] += v * v;
        count[bin] += 1;
    }
    int best = -1;
    double bestEnergy = 0.0;
    for (int b = 0; b < kLengthBins; ++b) {
        const int c = std::min(count[b], kMaxBinCount);
        const double e = (c >= 2 ? sumsq[b] : 0.0) * std::sqrt(static_cast<double>(c));
        if (e > bestEnergy) {
            bestEnergy = e;
            best = b;
        }
    }

    // Without a dominant bin the reference length is not positive and every line goes.
    const float reference = scale > 0.0f ? static_cast<float>(best) / scale : -1.0f;
    for (VXMagnitudeLine& line : lines)
        if (VXPositiveDeviation(reference, line.length) > kMaxLengthRatio) line.score = 0.0f;

    // Parallel lines side by side strengthen each other.
    const std::vector<float> folded = FoldedAngles(lines);
    const size_t n = lines.size();
    for (size_t ii = 0; ii < n; ++ii) {
        VXMagnitudeLine& i = lines[ii];
        for (size_t jj = 0; jj < n; ++jj) {
            const VXMagnitudeLine& j = lines[jj];
            if (ii == jj || i.score == 0.0f || j.score == 0.0f) continue;
            const double d = VXFoldedAnglesDifferencePi(folded[ii], folded[jj]);
            i.score *= static_cast<float>(1.0 + 0.1 * std::max(0.7 - d, 0.0));
            i.score *= VXLineSegmentsDifference(i.start, i.end, j.start, j.end) > 0.5f * i.length ? 1.0f : 1.2f;
        }
    }

    double sum = 0.0;
    for (const VXMagnitudeLine& line : lines) sum += line.score;
    // The growth above can overflow float: the sum is clamped to the int range.
    if (!(sum < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(sum);
}
