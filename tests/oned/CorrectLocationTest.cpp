// The refit of a 1D result's corners and outline for misshaped symbols, on hand-made
// chain outlines and on symbols read end to end with the setting on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "engine/Vexilon.h"
#include "oned/OnedBase.h"
#include "oned/OnedCorners.h"
#include "support/Rasterizer.h"

namespace {
namespace correct_location {

VXPoint P(float x, float y) { return VXMakePoint(x, y); }

// A chain outline: the first line's points start to end, then the last line's points
// end to start.
std::vector<VXPoint> Outline(const std::vector<VXPoint>& first, const std::vector<VXPoint>& lastStartToEnd) {
    std::vector<VXPoint> p = first;
    p.insert(p.end(), lastStartToEnd.rbegin(), lastStartToEnd.rend());
    return p;
}

void ExpectPoint(const VXPoint& got, float x, float y, const std::string& where) {
    EXPECT_NEAR(got.x, x, 1e-3f) << where;
    EXPECT_NEAR(got.y, y, 1e-3f) << where;
}

TEST(CorrectLocation, LeavesShortOutlinesAlone) {
    VXPoint corners[4] = {P(1, 2), P(3, 4), P(5, 6), P(7, 8)};
    std::vector<VXPoint> points = {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(3, 5), P(2, 5), P(1, 5)};
    EXPECT_EQ(OnedBase::CorrectLocation(corners, points), 0);
    EXPECT_EQ(points.size(), 7u);
    ExpectPoint(corners[2], 5, 6, "corner 2");
    ExpectPoint(points[4], 3, 5, "point 4");
}

TEST(CorrectLocation, ParallelEndsTakeTheFittedLinesThroughBothScanLines) {
    // The first line's points scatter about y = 0, its end points off the line; the
    // last line lies on y = 10. The corners sit on the fitted lines, not on the ends.
    const std::vector<VXPoint> p =
        Outline({P(0, 1), P(2, -1), P(4, 0), P(6, 0), P(8, -1), P(10, 1)},
                {P(0, 10), P(2, 10), P(4, 10), P(6, 10), P(8, 10), P(10, 10)});
    VXPoint corners[4];
    std::vector<VXPoint> points = p;
    ASSERT_EQ(OnedBase::CorrectLocation(corners, points), 1);
    ExpectPoint(corners[0], 0, 0, "corner 0");
    ExpectPoint(corners[1], 10, 0, "corner 1");
    ExpectPoint(corners[2], 10, 10, "corner 2");
    ExpectPoint(corners[3], 0, 10, "corner 3");

    // Straightened outline: the end pairs stay; inside, of each character's edge pair
    // the point farther from the opposite line.
    ASSERT_EQ(points.size(), p.size());
    ExpectPoint(points[0], 0, 1, "first of line one");
    ExpectPoint(points[5], 10, 1, "last of line one");
    ExpectPoint(points[6], 10, 10, "last of line two");
    ExpectPoint(points[11], 0, 10, "first of line two");
    ExpectPoint(points[1], 2, -1, "(2, -1) lies farther from (2, 10) than (4, 0)");
    ExpectPoint(points[10], 4, 10, "(4, 10) lies farther from (2, -1) than (2, 10)");
}

TEST(CorrectLocation, SlantedEndsTakeTheRectangleAlongTheLongestChord) {
    // A trapezoid: the start side upright, the end side at 45 degrees.
    const std::vector<VXPoint> p =
        Outline({P(0, 0), P(2, 0), P(4, 0), P(6, 0), P(8, 0), P(10, 0)},
                {P(0, 10), P(4, 10), P(8, 10), P(12, 10), P(16, 10), P(20, 10)});
    VXPoint corners[4];
    std::vector<VXPoint> points = p;
    ASSERT_EQ(OnedBase::CorrectLocation(corners, points), 1);
    // The chord runs from (0, 0) to (20, 10): corners 0 and 1 lie on its normal through
    // (0, 0), corners 3 and 2 on its normal through (20, 10).
    const float len = std::sqrt(500.0f);
    const float ux = 20.0f / len, uy = 10.0f / len;
    auto along = [&](const VXPoint& q) { return q.x * ux + q.y * uy; };
    auto across = [&](const VXPoint& q) { return -q.x * uy + q.y * ux; };
    EXPECT_NEAR(along(corners[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(along(corners[1]), 0.0f, 1e-3f);
    EXPECT_NEAR(along(corners[2]), len, 1e-3f);
    EXPECT_NEAR(along(corners[3]), len, 1e-3f);
    EXPECT_NEAR(across(corners[0]), across(corners[3]), 1e-3f);
    EXPECT_NEAR(across(corners[1]), across(corners[2]), 1e-3f);
    // The rectangle holds every point and touches the farthest on either side (point to
    // line distances are measured to 0.2 %).
    const float lo = std::min(across(corners[0]), across(corners[1]));
    const float hi = std::max(across(corners[0]), across(corners[1]));
    float seenLo = 1e9f, seenHi = -1e9f;
    for (const VXPoint& q : p) {
        EXPECT_GE(across(q), lo - 0.02f);
        EXPECT_LE(across(q), hi + 0.02f);
        seenLo = std::min(seenLo, across(q));
        seenHi = std::max(seenHi, across(q));
    }
    EXPECT_NEAR(seenLo, lo, 0.02f);
    EXPECT_NEAR(seenHi, hi, 0.02f);
}

TEST(CorrectLocation, OddOutlinesLoseTheirMiddlePoint) {
    std::vector<VXPoint> points = {P(0, 0), P(2, 0), P(4, 0), P(6, 0), P(99, 99),
                                   P(6, 10), P(4, 10), P(2, 10), P(0, 10)};
    VXPoint corners[4];
    ASSERT_EQ(OnedBase::CorrectLocation(corners, points), 1);
    ASSERT_EQ(points.size(), 8u);
    for (const VXPoint& q : points) EXPECT_FALSE(q.x == 99.0f && q.y == 99.0f);
    ExpectPoint(points[0], 0, 0, "first");
    ExpectPoint(points[7], 0, 10, "last");
}

// A rotated Code 128 read with the setting on keeps its corners on the symbol.
TEST(CorrectLocation, RefitsTheCornersOfResultsReadEndToEnd) {
    const ModuleMatrix m = LoadDumpFixture("code128-digits");
    ASSERT_FALSE(m.Empty());
    for (float rotation : {0.0f, 12.0f}) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        o.rotationDeg = rotation;
        o.barHeight = 30.0f;
        const GreyImage g = Render(m, o);
        NSVexilon::Config config;
        config.Enable(NSVexilon::Code128);
        config.enableMisshaped1D = 1;
        std::vector<uint8_t> pixels = g.pixels;
        const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
        ASSERT_EQ(results.size(), 1u) << rotation;
        EXPECT_GE(results[0].locationPoints.size(), 8u) << rotation;
        // The refit keeps the stop's terminating bar inside the corners.
        const OnedCornerError e = OnedCorners(results[0], g, static_cast<float>(m.width));
        EXPECT_LE(e.acrossModules, 1.0f) << rotation;
        EXPECT_LE(e.alongPixels, 0.5f * o.barHeight * o.moduleSize) << rotation;
    }
}

}  // namespace correct_location
}  // namespace
