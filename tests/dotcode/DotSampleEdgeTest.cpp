// The dot measures decide each sample by one comparison with a grey edge found per
// threshold; it must decide every grey as the sample test itself does, for thresholds
// inside and far outside the grey levels, and be found in a few comparisons whatever the
// threshold.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "dotcode/DotsDetector.h"

namespace {

// Every threshold near the grey levels, and some far beyond them.
std::vector<int> EdgeThresholds() {
    std::vector<int> thresholds;
    for (int t = -20; t <= 300; ++t) thresholds.push_back(t);
    for (const int t : {65530, 65536, 65537, 1 << 24, (1 << 24) + 1, (1 << 25) + 3, -(1 << 25) - 5, 1 << 30,
                        INT_MAX, INT_MIN, INT_MIN + 1})
        thresholds.push_back(t);
    return thresholds;
}

}  // namespace

TEST(DotSampleEdge, DecidesEveryGreyAsTheSampleTest) {
    const std::vector<int> thresholds = EdgeThresholds();
    const float inf = std::numeric_limits<float>::infinity();
    for (const int t : thresholds)
        for (const int kind : {0, 1}) {
            const float edge = VXDotEdge(kind, t);
            const auto check = [&](float v) {
                const bool byEdge = kind == 1 ? v < edge : v > edge;
                if (byEdge != VXBelongsToDot(v, kind, t))
                    ADD_FAILURE() << "grey " << v << " kind " << kind << " threshold " << t << " edge " << edge;
            };
            // Every float near the edge, the threshold and 3 levels either side of it.
            const float tf = static_cast<float>(t);
            for (const float centre : {edge, tf, tf - 3.0f, tf + 3.0f}) {
                float up = centre, down = centre;
                for (int i = 0; i < 300; ++i) {
                    check(up);
                    check(down);
                    up = std::nextafter(up, inf);
                    down = std::nextafter(down, -inf);
                }
            }
            // The grey levels a bilinear sample takes, and what lies beyond the frame.
            for (int i = 0; i <= 255 * 8; ++i) check(static_cast<float>(i) / 8.0f);
            for (const float v : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1e-30f, 2.9999998f, 255.0f,
                                  inf, -inf})
                check(v);
        }
}

// Near a threshold of 3 for light dots (and -3 for dark ones) the edge lies next to 0,
// where the floats are densest: a search that stepped from float to float compared
// 872 million greys there, seconds of every dot measured under such a threshold (a
// light speck in a black patch of a JPEG frame). Halving the floats in their order
// finds any edge in at most 32 comparisons.
TEST(DotSampleEdge, FoundInFewComparisonsForAnyThreshold) {
    for (const int t : EdgeThresholds())
        for (const int kind : {0, 1}) {
            long tried = 0;
            VXDotEdge(kind, t, &tried);
            EXPECT_LE(tried, 32) << "kind " << kind << " threshold " << t;
        }
}
