// Ordering the column edges of one polarity across a PDF417 symbol. Neighbouring
// codeword columns are equally wide, or their width changes steadily under
// perspective: the best-scoring run of lines spaced like consecutive columns is kept,
// its gaps are filled from a smooth fit of the edge positions, and two more edges are
// extrapolated at each end for the start and stop patterns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXGeometry.h"
#include "pdf417/VXPDFLines.h"
#include "pdf417/VXPositionCurve.h"

namespace {

constexpr float kNoOrdering = 10000000.0f;
constexpr float kFar = 10000.0f;        // distance of the far points that measure positions
constexpr int kFirstLines = 6;          // runs start at one of the first six lines
constexpr int kMaxSkip = 5;             // a run's next line is one of the following five
constexpr int kMaxGap = 6;              // columns a step may bridge
constexpr double kInitialTolerance = 1.5;  // on the squared ratio of found to expected spacing
constexpr double kToleranceShrink = 1.015;
constexpr int kShrinkingSteps = 18;
constexpr float kMaxResidual = 2.0f;    // pixels off the fitted positions a line may lie
constexpr size_t kMinRunLines = 4;
constexpr float kMadeUpWeight = 0.5f;
constexpr float kUnusedWeight = 0.25f;

VXPoint Along(VXPoint origin, float distance, VXPoint direction) {
    return VXMakePoint(origin.x + distance * direction.x, origin.y + distance * direction.y);
}

VXPoint Direction(const VXLine& line) {
    const float a = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
    return VXMakePoint(std::cos(a), std::sin(a));
}

// The spacing and the weight product of every line with each of the kMaxSkip lines
// after it, for the steps of every run: the thirty runs followed from the first lines
// measure the same neighbours over and over. Both measures are symmetric to the bit
// (a distance squares differences that only change sign; the product of two floats is
// exact in double), so an entry serves the steps backward as well.
class Neighbours {
public:
    explicit Neighbours(const std::vector<VXMagnitudeLine>& lines) {
        const size_t n = lines.size();
        distance_.resize(n * kMaxSkip);
        strength_.resize(n * kMaxSkip);
        for (size_t k = 0; k < n; ++k) {
            for (size_t s = 1; s <= static_cast<size_t>(kMaxSkip) && k + s < n; ++s) {
                distance_[k * kMaxSkip + s - 1] = VXDistanceBetweenTwoPoints(lines[k + s].start, lines[k].start);
                strength_[k * kMaxSkip + s - 1] =
                    std::sqrt(static_cast<double>(lines[k].weight) * lines[k + s].weight);
            }
        }
    }

    // Of lines a and b, at most kMaxSkip apart.
    float Distance(int a, int b) const { return distance_[Entry(a, b)]; }
    double Strength(int a, int b) const { return strength_[Entry(a, b)]; }

private:
    static size_t Entry(int a, int b) {
        const int low = std::min(a, b);
        return static_cast<size_t>(low) * kMaxSkip + static_cast<size_t>(std::max(a, b) - low - 1);
    }

    std::vector<float> distance_;
    std::vector<double> strength_;
};

struct Run {
    std::vector<int> entries;  // line indices across the symbol; -1 where no line supplies the edge
    double value = 0.0;
};

// Follows a run from its first two lines i and j: forward from j, then backward
// from i, each step taking the line (up to five further) and the number of columns
// crossed (up to six) that best match the spacing expected from the last steps.
Run FollowRun(const std::vector<VXMagnitudeLine>& lines, const Neighbours& neighbours, int i, int j) {
    const int n = static_cast<int>(lines.size());
    Run run;
    run.entries = {i, j};
    const float s0 = VXDistanceBetweenTwoPoints(lines[j].start, lines[i].start);
    double total = 0.0;
    int steps = 2;
    double q = 1.0;
    float s = s0;
    for (int dir : {1, -1}) {
        int current = dir > 0 ? j : i;
        s = s0;
        double tolerance = kInitialTolerance;
        if (dir < 0) q = 1.0 / q;
        for (;;) {
            // The distance and the weight product of each candidate line do not
            // depend on the columns crossed: measured once per step, not per gap.
            float distance[kMaxSkip + 1];
            double strength[kMaxSkip + 1];
            int candidates = 0;
            for (int step = 1; step <= kMaxSkip; ++step) {
                const int c = current + dir * step;
                if (c < 0 || c >= n) break;
                distance[step] = neighbours.Distance(c, current);
                strength[step] = neighbours.Strength(c, current);
                candidates = step;
            }
            // Past the last line the run ends: the expected spacings are not needed.
            if (candidates == 0) break;
            const float farthest = *std::max_element(distance + 1, distance + candidates + 1);
            double bestValue = 0.0;
            int bestC = -1, bestM = 0;
            float bestD = 0.0f;
            // The spacing expected over m columns, made as m grows. s and q are not
            // negative, so it never shrinks (or is not a number, which matches nothing).
            // Once it has reached the farthest candidate and matched none, every wider
            // gap lies farther off each of them: the spacings of the gaps left (a power
            // each) are not worked out.
            float expected = 0.0f;
            for (int m = 1; m <= kMaxGap; ++m) {
                expected = m == 1 ? static_cast<float>(s * q) : static_cast<float>(expected + s * std::pow(q, m - 1));
                bool matched = false;
                for (int step = 1; step <= candidates; ++step) {
                    const int c = current + dir * step;
                    const float d = distance[step];
                    const double r = VXPositiveDeviation(d, expected);
                    if (!(r * r < tolerance)) continue;
                    matched = true;
                    const double value = strength[step] / (r * r) / m;
                    if (value > bestValue) {
                        bestValue = value;
                        bestC = c;
                        bestM = m;
                        bestD = d;
                    }
                }
                if (!matched && expected >= farthest) break;
            }
            if (bestC < 0) break;
            // The columns crossed without a line become -1 entries between the two.
            if (dir > 0) {
                run.entries.insert(run.entries.end(), static_cast<size_t>(bestM - 1), -1);
                run.entries.push_back(bestC);
            } else {
                run.entries.insert(run.entries.begin(), static_cast<size_t>(bestM - 1), -1);
                run.entries.insert(run.entries.begin(), bestC);
            }
            total += bestValue;
            const double observed = static_cast<double>(bestD) / bestM / s;
            q = steps == 2 ? q * 0.2 + observed * 0.8 : q * 0.8 + observed * 0.2;
            s = bestD / static_cast<float>(bestM);
            current = bestC;
            if (steps <= kShrinkingSteps) tolerance /= kToleranceShrink;
            ++steps;
        }
    }
    run.value = total * std::pow(static_cast<double>(s), 0.25);
    return run;
}

}  // namespace

bool VXCompareLineDistance(VXMagnitudeLine& a, VXMagnitudeLine& b) { return a.startPosition < b.startPosition; }

void VXOrderLinesMicro(std::vector<VXMagnitudeLine>& lines, VXLinesBoundary& boundary, float* quality) {
    float unusedQuality = 0.0f;
    if (quality == nullptr) quality = &unusedQuality;
    *quality = kNoOrdering;
    VXLine& a = boundary.startBoundary;
    VXLine& b = boundary.endBoundary;
    const VXPoint ma = VXMiddlePoint(a.start, a.end);
    const VXPoint mb = VXMiddlePoint(b.start, b.end);
    const VXPoint da = Direction(a);
    const VXPoint db = Direction(b);
    const int n = static_cast<int>(lines.size());
    if (n <= 2) return;
    // Positions are measured from far behind the band, then from its foremost line.
    // Ends that are not finite cannot be ordered.
    for (const VXMagnitudeLine& line : lines)
        if (!std::isfinite(line.start.x) || !std::isfinite(line.start.y) || !std::isfinite(line.end.x) ||
            !std::isfinite(line.end.y))
            return;

    const VXPoint fa = Along(ma, -kFar, da);
    const VXPoint fb = Along(mb, -kFar, db);
    float minA = 0.0f, minB = 0.0f;
    for (int k = 0; k < n; ++k) {
        VXMagnitudeLine& line = lines[k];
        line.startPosition = VXDistanceBetweenTwoPoints(fa, line.start);
        line.endPosition = VXDistanceBetweenTwoPoints(fb, line.end);
        if (k == 0 || line.startPosition < minA) minA = line.startPosition;
        if (k == 0 || line.endPosition < minB) minB = line.endPosition;
    }
    const VXPoint ra = Along(ma, -(kFar - minA), da);
    const VXPoint rb = Along(mb, -(kFar - minB), db);
    for (VXMagnitudeLine& line : lines) {
        line.startPosition = VXDistanceBetweenTwoPoints(ra, line.start);
        line.endPosition = VXDistanceBetweenTwoPoints(rb, line.end);
    }
    std::sort(lines.begin(), lines.end(), VXCompareLineDistance);

    // Lines near the middle of the band are trusted most.
    const float p0 = lines.front().startPosition;
    const float pl = lines.back().startPosition;
    for (VXMagnitudeLine& line : lines)
        line.weight /= 1.0f + std::fabs((line.startPosition - (p0 + pl) / 2.0f) / (pl - p0));

    Run best;
    const Neighbours neighbours(lines);
    for (int i = 0; i < std::min(n, kFirstLines); ++i) {
        for (int j = i + 1; j <= i + kMaxSkip && j < n; ++j) {
            Run run = FollowRun(lines, neighbours, i, j);
            if (run.value > best.value) best = std::move(run);
        }
    }
    if (best.entries.empty()) return;

    // Lines far from the smooth position curves leave the run one at a time, the
    // worst first, while enough of the lines found remain.
    std::vector<int>& entries = best.entries;
    VXPositionCurve fitA, fitB;
    float largestResidual = 0.0f;
    if (entries.size() >= 3) {
        const long real = std::count_if(entries.begin(), entries.end(), [](int e) { return e != -1; });
        const long half = real / 2;
        for (;;) {
            std::vector<VXPoint> startPoints, endPoints;
            for (size_t k = 0; k < entries.size(); ++k) {
                if (entries[k] == -1) continue;
                startPoints.push_back(VXMakePoint(static_cast<float>(k), lines[entries[k]].startPosition));
                endPoints.push_back(VXMakePoint(static_cast<float>(k), lines[entries[k]].endPosition));
            }
            fitA = VXPositionCurve::Fit(startPoints);
            fitB = VXPositionCurve::Fit(endPoints);
            long counted = 0;
            size_t worst = 0;
            largestResidual = -1.0f;
            for (size_t k = 0; k < entries.size(); ++k) {
                if (entries[k] == -1) continue;
                const VXMagnitudeLine& line = lines[entries[k]];
                const int index = static_cast<int>(k);
                float residual = VXDistanceBetweenTwoPoints(Along(ra, fitA.At(index), da), line.start);
                const float endResidual = VXDistanceBetweenTwoPoints(Along(rb, fitB.At(index), db), line.end);
                if (std::isnan(residual) || endResidual > residual) residual = endResidual;
                ++counted;
                if (residual > largestResidual) {
                    largestResidual = residual;
                    worst = k;
                }
            }
            if (counted < 3 || counted < half || !(largestResidual > kMaxResidual)) break;
            entries[worst] = -1;
        }
    }
    if (static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](int e) { return e != -1; })) <
        kMinRunLines)
        return;

    // The run's lines in order, the missing edges made up from the curves.
    for (VXMagnitudeLine& line : lines) line.weight = kUnusedWeight;
    for (int e : entries)
        if (e != -1) lines[e].weight = 1.0f;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (entries[k] != -1) continue;
        VXMagnitudeLine made;
        made.start = Along(ra, fitA.At(static_cast<int>(k)), da);
        made.end = Along(rb, fitB.At(static_cast<int>(k)), db);
        made.weight = kMadeUpWeight;
        entries[k] = static_cast<int>(lines.size());
        lines.push_back(made);
    }
    std::vector<VXMagnitudeLine> ordered;
    ordered.reserve(entries.size() + 4);
    for (int e : entries) {
        ordered.push_back(lines[e]);
        VXMagnitudeLine& line = ordered.back();
        line.startPosition = VXDistanceBetweenTwoPoints(ra, line.start);
        line.angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
    }
    lines = std::move(ordered);

    // The band ends at the first and the last edge of the run.
    const VXMagnitudeLine& first = lines.front();
    const VXMagnitudeLine& last = lines.back();
    a.start = VXLineIntersection(a.start, a.end, first.start, first.end);
    a.end = VXLineIntersection(a.start, a.end, last.start, last.end);
    b.start = VXLineIntersection(b.start, b.end, first.start, first.end);
    b.end = VXLineIntersection(b.start, b.end, last.start, last.end);

    // Two more edges at each end, one column further each.
    auto beyond = [](const VXMagnitudeLine& edge, const VXMagnitudeLine& inner) {
        VXMagnitudeLine made;
        made.start = VXMakePoint(2.0f * edge.start.x - inner.start.x, 2.0f * edge.start.y - inner.start.y);
        made.end = VXMakePoint(2.0f * edge.end.x - inner.end.x, 2.0f * edge.end.y - inner.end.y);
        made.weight = kMadeUpWeight;
        return made;
    };
    for (int k = 0; k < 2; ++k) lines.push_back(beyond(lines[lines.size() - 1], lines[lines.size() - 2]));
    for (int k = 0; k < 2; ++k) lines.insert(lines.begin(), beyond(lines[0], lines[1]));
    *quality = largestResidual >= 0.0f && largestResidual < kNoOrdering ? largestResidual : kNoOrdering - 1.0f;
}
