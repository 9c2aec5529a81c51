// Angle differences, circular bins and the scan-line step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/VXGeometry.h"
#include "core/VXPi.h"

namespace {


TEST(AnglesDifference, FoldedOnHalfAndFullTurn) {
    // The pi column treats angles half a turn apart as equal, the twoPi column does not: 7 pi +
    // 0.25 against 0 leaves 0.25 in the first, but pi + 0.25, folded to pi - 0.25, in the second.
    struct Row {
        float a, b, pi, twoPi;
    } rows[] = {
        {0.1f, 3.1f, kVXPiF - 3.0f, 3.0f},
        {-0.1f, 0.1f, 0.2f, 0.2f},
        {0.0f, kVXPiF / 2, kVXPiF / 2, kVXPiF / 2},
        {7 * kVXPiF + 0.25f, 0.0f, 0.25f, kVXPiF - 0.25f},
        {-20.0f, -20.0f, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(VXMinAnglesDifferencePi(r.a, r.b), r.pi, 1e-4f) << r.a << " " << r.b;
        EXPECT_NEAR(VXMinAnglesDifferencePi(r.b, r.a), r.pi, 1e-4f) << r.a << " " << r.b;
        EXPECT_NEAR(VXMinAnglesDifference2Pi(r.a, r.b), r.twoPi, 1e-4f) << r.a << " " << r.b;
    }
}

TEST(AnglesDifference, StrayValuesEndWithoutLooping) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        // NaN compares false with everything, so a caller's "difference below limit" test rejects
        // such angles.
        EXPECT_TRUE(std::isnan(VXMinAnglesDifferencePi(bad, 0.5f)));
        EXPECT_TRUE(std::isnan(VXMinAnglesDifference2Pi(0.5f, bad)));
    }
    // Far beyond a few turns: reduced first, still a difference in [0, pi/2].
    for (float huge : {1e30f, -1e30f, 3e7f}) {
        // Floats near 3e7 lie 2 apart, so only the range is checked, not a value.
        float d = VXMinAnglesDifferencePi(huge, 0.0f);
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, kVXPiF / 2);
    }
}

TEST(CircularDifference, ShortestWayRoundWithOneFold) {
    // For 1 and 35 of 36 the plain difference 34 folds to 2; for -40 and 0 it is 40, and 36 - 40
    // gives 4 once the sign is dropped.
    struct Row {
        int a, b, n, expected;
    } rows[] = {
        {1, 35, 36, 2}, {35, 1, 36, 2}, {40, 2, 36, 2}, {-1, 1, 36, 2},
        {0, 18, 36, 18}, {5, 5, 36, 0}, {-40, 0, 36, 4},
    };
    for (const Row& r : rows) EXPECT_EQ(VXCircularDifference(r.a, r.b, r.n), r.expected) << r.a << " " << r.b;
}

TEST(LineStep, BySpeedWithFallback) {
    // Only speed 0 steps by whole units; 3 and -1 show that other values fall back to 0.5.
    struct Row {
        int speed;
        float step;
    } rows[] = {{0, 1.0f}, {1, 0.5f}, {2, 0.5f}, {3, 0.5f}, {-1, 0.5f}};
    for (const Row& r : rows) {
        EXPECT_EQ(VXGetLineStepForDecodingSpeed(static_cast<NSVexilon::DecodingSpeed>(r.speed)), r.step) << r.speed;
    }
}

}  // namespace
