// The clean-up loops' first tests over a run of lines at once, against the tests of one
// pair they stand for: a line wrongly passed over would leave a copy undropped or a
// piece unjoined; one wrongly let through only costs the full measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/VXGeometry.h"
#include "pdf417/VXLineShortcuts.h"
#include "pdf417/VXLinesPairMatch.h"

namespace {

struct Line {
    VXPoint start, end;
    float weight;
};

// The pair's tests as the loops make them: weight, then folded direction, then the
// distance of the probe's middle from the line by its distance terms.
bool PairPasses(const Line& line, float folded, double angleTolerance, VXPoint middle, double proximityTolerance) {
    if (line.weight == 0.0f) return false;
    const float direction = VXFoldAnglePi(std::atan2(line.end.y - line.start.y, line.end.x - line.start.x));
    if (!(static_cast<double>(VXFoldedAnglesDifferencePi(folded, direction)) < angleTolerance)) return false;
    const VXLineDistanceTerms terms = VXLineDistanceTerms::Of(line.start, line.end);
    return !terms.termsHold || static_cast<double>(terms.From(middle)) < proximityTolerance;
}

bool Bit(const std::vector<uint64_t>& match, size_t k) { return ((match[k / 64] >> (k % 64)) & 1) != 0; }

// Lines as a frame of bars gives them (parallel, a few pixels apart, some collinear
// pieces), with short ones whose distance terms do not hold, lines without weight, and
// ends that are not numbers.
std::vector<Line> Lines(std::mt19937& rng, size_t n) {
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    std::uniform_real_distribution<float> anywhere(0.0f, 400.0f);
    std::vector<Line> lines;
    for (size_t k = 0; k < n; ++k) {
        Line line;
        const float x = 20.0f + 3.0f * static_cast<float>(k % 40);
        switch (k % 6) {
            case 0:  // a bar
            case 1:
                line.start = VXMakePoint(x, 10.0f);
                line.end = VXMakePoint(x + jitter(rng) * 20.0f, 90.0f);
                break;
            case 2:  // a piece of the bar before it
                line.start = VXMakePoint(x - 3.0f + jitter(rng), 50.0f);
                line.end = VXMakePoint(x - 3.0f, 120.0f);
                break;
            case 3:  // too short for its terms
                line.start = VXMakePoint(x, 10.0f);
                line.end = VXMakePoint(x + 0.5f, 10.5f);
                break;
            case 4:  // anywhere, any way
                line.start = VXMakePoint(anywhere(rng), anywhere(rng));
                line.end = VXMakePoint(anywhere(rng), anywhere(rng));
                break;
            default:  // not a number
                line.start = VXMakePoint(x, 10.0f);
                line.end = VXMakePoint(std::numeric_limits<float>::quiet_NaN(), 90.0f);
                break;
        }
        line.weight = k % 7 == 3 ? 0.0f : (k % 13 == 5 ? -0.0f : 30.0f + static_cast<float>(k));
        lines.push_back(line);
    }
    return lines;
}

TEST(LinePairMatch, EveryBitIsThePairsTests) {
    std::mt19937 rng(1216);
    for (size_t n : {1u, 3u, 4u, 5u, 63u, 64u, 65u, 130u}) {
        const std::vector<Line> lines = Lines(rng, n);
        VXLinesPairColumns columns(n);
        for (size_t k = 0; k < n; ++k) {
            const Line& l = lines[k];
            const float folded = VXFoldAnglePi(std::atan2(l.end.y - l.start.y, l.end.x - l.start.x));
            columns.Set(k, folded, l.weight, VXLineDistanceTerms::Of(l.start, l.end));
        }
        // The loops' tolerances: merging at both scales, dropping duplicates.
        const std::pair<double, double> tolerances[] = {{0.02, 2.0}, {0.04, 4.0}, {0.1, 5.0}};
        for (const auto& [angleTolerance, proximityTolerance] : tolerances) {
            for (size_t probe = 0; probe < n; ++probe) {
                const Line& i = lines[probe];
                const float folded = columns.direction[probe];
                const VXPoint middle = VXMiddlePoint(i.start, i.end);
                for (size_t from : {size_t{0}, size_t{1}, n / 2, n - 1, n}) {
                    // Bits before the first group of four written stay as they were.
                    std::vector<uint64_t> match((n + 63) / 64, 0xA5A5A5A5A5A5A5A5ull);
                    const std::vector<uint64_t> before = match;
                    VXLinesPairMatch(columns, from, n, folded, angleTolerance, middle, proximityTolerance,
                                     match.data());
                    const size_t first = from & ~size_t{3};
                    for (size_t k = 0; k < match.size() * 64; ++k) {
                        const bool want =
                            k >= first && k < n
                                ? PairPasses(lines[k], folded, angleTolerance, middle, proximityTolerance)
                                : Bit(before, k);
                        ASSERT_EQ(Bit(match, k), want) << "n " << n << " from " << from << " probe " << probe
                                                       << " line " << k << " tolerances " << angleTolerance << ", "
                                                       << proximityTolerance;
                    }
                }
            }
        }
    }
}

// Directions on and about the tolerances and at the fold, weights that are zero of
// either sign: the bits follow the single-pair tests exactly there too.
TEST(LinePairMatch, DirectionsAtTheTolerancesAndTheFold) {
    const float pi = static_cast<float>(kVXPi);
    const float directions[] = {0.0f, -0.0f, std::nextafter(pi, 0.0f), 0.02f, std::nextafter(0.02f, 1.0f),
                                std::nextafter(0.02f, 0.0f), 0.04f, 0.1f, std::nextafter(0.1f, 1.0f),
                                std::nextafter(0.1f, 0.0f), pi - 0.02f, pi - 0.1f,
                                std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
    const size_t n = sizeof directions / sizeof directions[0];
    VXLinesPairColumns columns(n);
    for (size_t k = 0; k < n; ++k) {
        // Terms that do not hold: only weight and direction decide.
        columns.Set(k, directions[k], k % 5 == 2 ? -0.0f : 1.0f, VXLineDistanceTerms::Of({}, {}));
    }
    for (double tolerance : {0.02, 0.04, 0.1}) {
        for (float folded : directions) {
            std::vector<uint64_t> match(1, 0);
            VXLinesPairMatch(columns, 0, n, folded, tolerance, VXPoint{}, 1.0, match.data());
            for (size_t k = 0; k < n; ++k) {
                const bool want = columns.weight[k] != 0.0f &&
                                  static_cast<double>(VXFoldedAnglesDifferencePi(folded, directions[k])) < tolerance;
                EXPECT_EQ(Bit(match, k), want) << directions[k] << " against " << folded << " within " << tolerance;
            }
        }
    }
}

// Distances on and about the tolerance: columns whose terms measure |middle.x|, the
// middle at and beside each tolerance, in every lane of a group of four.
TEST(LinePairMatch, DistancesAtTheTolerance) {
    VXLineDistanceTerms unit;
    unit.dy = 1.0f;
    unit.dx = 0.0f;
    unit.axby = 0.0f;
    unit.aybx = 0.0f;
    unit.inverseLength = 1.0f;
    unit.termsHold = true;
    const size_t n = 9;
    VXLinesPairColumns columns(n);
    for (size_t k = 0; k < n; ++k) columns.Set(k, 0.5f, 1.0f, unit);
    for (double tolerance : {2.0, 4.0, 5.0, 0.1}) {
        const float t = static_cast<float>(tolerance);
        for (float x : {t, std::nextafter(t, 0.0f), std::nextafter(t, 10.0f), -t, 0.0f,
                        std::numeric_limits<float>::quiet_NaN()}) {
            std::vector<uint64_t> match(1, 0);
            VXLinesPairMatch(columns, 0, n, 0.5f, 0.02, VXMakePoint(x, 3.0f), tolerance, match.data());
            const bool want = !(static_cast<double>(std::fabs(x)) >= tolerance);
            for (size_t k = 0; k < n; ++k) EXPECT_EQ(Bit(match, k), want) << x << " within " << tolerance << " lane " << k;
        }
    }
}

TEST(LinePairMatch, NextMatchWalksTheSetBitsInOrder) {
    std::vector<uint64_t> match(3, 0);
    const size_t set[] = {0, 5, 63, 64, 100, 191};
    for (size_t k : set) match[k / 64] |= uint64_t{1} << (k % 64);
    std::vector<size_t> seen;
    for (size_t k = VXLinesNextMatch(match.data(), 0, 192); k < 192; k = VXLinesNextMatch(match.data(), k + 1, 192))
        seen.push_back(k);
    EXPECT_EQ(seen, std::vector<size_t>(std::begin(set), std::end(set)));
    // A bit at or beyond the end does not count.
    EXPECT_EQ(VXLinesNextMatch(match.data(), 101, 150), 150u);
    EXPECT_EQ(VXLinesNextMatch(match.data(), 65, 100), 100u);
    EXPECT_EQ(VXLinesNextMatch(match.data(), 6, 6), 6u);
}

}  // namespace
