// The localiser on gradient images that no camera frame would give: random bins
// (some outside 0..35), random magnitudes, random block patterns, odd sizes and
// regions of interest. It must stay inside its images and return finite regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ImageHelpers.h"
#include "imaging/BarcodeRegions.h"

namespace {

// Sizes are in pixels. The name doubles as the gtest parameter name, so it must be unique and
// alphanumeric.
struct RandomCase {
    const char* name;
    int width, height, blockSize;
    bool patches;  // patches of one or two random directions, else pixel noise
    bool withRoi;
    uint32_t seed;
};

class LocaliserOnRandomGradients : public ::testing::TestWithParam<RandomCase> {};

TEST_P(LocaliserOnRandomGradients, StaysInBoundsAndReturnsFiniteRegions) {
    const RandomCase& c = GetParam();
    // The C++ standard fixes the number sequence of mt19937 for a given seed, and plain remainders
    // are used instead of library distributions, so a failing case repeats on any platform. Adding
    // or moving a draw changes the images that follow.
    std::mt19937 rng(c.seed);
    ImagePtr angles = Uniform(c.width, c.height, 0);
    ImagePtr magnitudes = Uniform(c.width, c.height, 0);
    if (c.patches) {
        // Overlapping patches of one direction or two crossing ones, with drifting bins.
        for (int patch = 0; patch < 14; ++patch) {
            // Sides run from 24 to 173 pixels. The start lies inside the image but the far edge
            // may not, hence the min() in both loops.
            const int w = 24 + static_cast<int>(rng() % 150), h = 24 + static_cast<int>(rng() % 150);
            const int x0 = static_cast<int>(rng() % c.width), y0 = static_cast<int>(rng() % c.height);
            const bool crossing = rng() % 2;
            // The second direction is 9 to 27 bins further on, which is at least 9 bins away
            // either way round: a = 30 with an offset of 27 gives 57 % 36 = 21.
            const int a = static_cast<int>(rng() % 36), b = (a + 9 + static_cast<int>(rng() % 19)) % 36;
            for (int y = y0; y < std::min(y0 + h, c.height); ++y) {
                for (int x = x0; x < std::min(x0 + w, c.width); ++x) {
                    const size_t at = static_cast<size_t>(y) * c.width + x;
                    const int drift = static_cast<int>(rng() % 3) - 1;
                    magnitudes->data[at] = static_cast<uint8_t>(60 + rng() % 196);
                    // Where directions cross, every third diagonal takes b. Adding 36 before the
                    // remainder keeps it from going negative: bin 0 with drift -1 becomes 35.
                    angles->data[at] = static_cast<uint8_t>(((crossing && (x + y) % 3 == 0 ? b : a) + drift + 36) % 36);
                }
            }
        }
    } else {
        for (int i = 0; i < c.width * c.height; ++i) {
            angles->data[i] = static_cast<uint8_t>(rng() % 256);
            magnitudes->data[i] = static_cast<uint8_t>(rng() % 256);
        }
    }
    // Built in each case but passed on only if withRoi is set.
    NSVexilon::Rect roi{static_cast<float>(rng() % 30), static_cast<float>(rng() % 30), 80.0f, 90.0f};
    const std::vector<VXRegion> regions =
        BarcodeRegions::VX_GetRegionsFromImage(angles.get(), magnitudes.get(), c.blockSize, c.withRoi ? &roi : nullptr);
    for (const VXRegion& r : regions) {
        for (const VXPoint& p : r.corners) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        EXPECT_TRUE(r.kind == 0 || r.kind == 1 || r.kind == 2);
        // The bound lies just above pi, so an angle rounded to pi still passes. A NaN fails both
        // comparisons.
        EXPECT_TRUE(r.angle >= 0.0f && r.angle < 3.1416f) << r.angle;
    }
}

// The odd sizes leave partial blocks at the edges: 257 = 21 * 12 + 5 and 131 = 10 * 12 + 11, while
// 384 is exactly 32 blocks.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaliserOnRandomGradients,
    ::testing::Values(RandomCase{"NoiseSmall", 100, 60, 12, false, false, 1},
                      RandomCase{"NoiseOddSizeWithRoi", 257, 131, 12, false, true, 2},
                      RandomCase{"PatchesSquare", 384, 384, 12, true, false, 3},
                      RandomCase{"PatchesOddSizeWithRoi", 301, 199, 12, true, true, 4},
                      RandomCase{"PatchesCoarseLevel", 400, 300, 24, true, false, 5},
                      RandomCase{"PatchesOtherSeed", 384, 256, 12, true, true, 6}),
    [](const ::testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

// One thing is wrong in each call: the heights differ, the magnitudes are missing, or the block
// size is 0. The last call passes the same image twice so that the sizes agree.
TEST(LocaliserInputs, MismatchedOrMissingImagesGiveNothing) {
    ImagePtr angles = Uniform(64, 64, 0);
    ImagePtr smaller = Uniform(64, 32, 200);
    EXPECT_TRUE(BarcodeRegions::VX_GetRegionsFromImage(angles.get(), smaller.get(), 12, nullptr).empty());
    EXPECT_TRUE(BarcodeRegions::VX_GetRegionsFromImage(angles.get(), nullptr, 12, nullptr).empty());
    EXPECT_TRUE(BarcodeRegions::VX_GetRegionsFromImage(angles.get(), angles.get(), 0, nullptr).empty());
}

}  // namespace
