// The clean-up loops' first test over a run of lines at once, against the test of one
// pair it stands for: a line it wrongly passes over would leave a copy undropped, one
// it wrongly lets through could be joined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "pdf417/VXLineShortcuts.h"
#include "pdf417/VXLinesDirectionMatch.h"

namespace {

bool PairPasses(float folded, float direction, float weight, double tolerance) {
    return weight != 0.0f && static_cast<double>(VXFoldedAnglesDifferencePi(folded, direction)) < tolerance;
}

bool Bit(const std::vector<uint64_t>& match, size_t k) { return ((match[k / 64] >> (k % 64)) & 1) != 0; }

// Folded directions that lie on and about the tolerances, at the fold, or are not
// numbers, among random ones.
std::vector<float> Directions(std::mt19937& rng, size_t n) {
    const float pi = static_cast<float>(kVXPi);
    const float special[] = {0.0f,
                             -0.0f,
                             std::nextafter(pi, 0.0f),
                             0.02f,
                             std::nextafter(0.02f, 1.0f),
                             std::nextafter(0.02f, 0.0f),
                             0.04f,
                             0.1f,
                             std::nextafter(0.1f, 1.0f),
                             std::nextafter(0.1f, 0.0f),
                             pi - 0.02f,
                             pi - 0.1f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::denorm_min()};
    std::uniform_real_distribution<float> angle(0.0f, pi);
    std::vector<float> out;
    for (size_t k = 0; k < n; ++k) {
        // Clusters near a few directions, as the edges of one symbol are.
        if (k % 3 == 0)
            out.push_back(special[(k / 3) % (sizeof special / sizeof special[0])]);
        else if (k % 3 == 1)
            out.push_back(std::fabs(std::nextafter(0.05f * static_cast<float>(k % 7), 1.0f) - 0.001f * (k % 5)));
        else
            out.push_back(angle(rng));
    }
    return out;
}

TEST(LineDirectionMatch, EveryBitIsThePairTest) {
    std::mt19937 rng(1216);
    for (size_t n : {1u, 3u, 4u, 5u, 63u, 64u, 65u, 130u, 257u}) {
        const std::vector<float> directions = Directions(rng, n);
        std::vector<float> weights(n);
        for (size_t k = 0; k < n; ++k)
            weights[k] = k % 4 == 1 ? 0.0f : (k % 9 == 2 ? -0.0f : (k % 11 == 3 ? 1e-45f : 20.0f + k));
        std::vector<float> probes = {directions.begin(), directions.end()};
        probes.push_back(static_cast<float>(kVXPi) - 0.01f);
        for (double tolerance : {0.02, 0.04, 0.1}) {
            for (float folded : probes) {
                for (size_t from : {size_t{0}, size_t{1}, n / 2, n - 1, n}) {
                    // Bits before the first group of four written stay as they were.
                    std::vector<uint64_t> match((n + 63) / 64, 0xA5A5A5A5A5A5A5A5ull);
                    const std::vector<uint64_t> before = match;
                    VXLinesDirectionMatch(directions.data(), weights.data(), from, n, folded, tolerance,
                                          match.data());
                    const size_t first = from & ~size_t{3};
                    for (size_t k = 0; k < match.size() * 64; ++k) {
                        const bool want = k >= first && k < n ? PairPasses(folded, directions[k], weights[k], tolerance)
                                                               : Bit(before, k);
                        ASSERT_EQ(Bit(match, k), want) << "n " << n << " from " << from << " line " << k
                                                       << " direction " << directions[k % n] << " against "
                                                       << folded << " tolerance " << tolerance;
                    }
                }
            }
        }
    }
}

TEST(LineDirectionMatch, NextMatchWalksTheSetBitsInOrder) {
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
