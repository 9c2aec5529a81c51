#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ImageForTests.h"
#include "PointsForTests.h"
#include "core/VXEdgeCrossing.h"

namespace {

// A 40 x 20 image dark left of x = 20 and light from it, the step spread over
// `ramp` pixels (0: sharp) evenly about x = 20, so that half way lies at x = 20.0 in
// pixel-centre coordinates whatever the spread.
TestImage Edge(int ramp, uint8_t dark, uint8_t light) {
    TestImage image(40, 20, light);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const float centre = static_cast<float>(x) + 0.5f;
            float t = ramp == 0 ? (centre < 20.0f ? 0.0f : 1.0f) : (centre - 20.0f) / ramp + 0.5f;
            t = std::fmin(1.0f, std::fmax(0.0f, t));
            image.Set(x, y, static_cast<uint8_t>(std::lround(dark + t * (light - dark))));
        }
    return image;
}

TEST(HalfContrastCrossing, LiesHalfWayWhateverTheBlurAndTheGreys) {
    struct Row {
        int ramp;
        uint8_t dark, light;
    };
    for (const Row& row : std::vector<Row>{{0, 0, 200}, {4, 0, 200}, {6, 40, 150}, {8, 90, 250}}) {
        SCOPED_TRACE(row.ramp);
        const TestImage image = Edge(row.ramp, row.dark, row.light);
        VXPoint crossing = P(-1, -1);
        ASSERT_TRUE(VXHalfContrastCrossing(image.get(), P(12.3f, 10.5f), P(27.7f, 10.5f), 0.1f, false, 16.0f,
                                           &crossing));
        EXPECT_NEAR(crossing.x, 20.0f, 0.1f);
        EXPECT_NEAR(crossing.y, 10.5f, 1e-4f);
        // Across the edge at a slant the crossing stays on it.
        ASSERT_TRUE(VXHalfContrastCrossing(image.get(), P(14.0f, 4.0f), P(26.0f, 16.0f), 0.1f, false, 16.0f,
                                           &crossing));
        EXPECT_NEAR(crossing.x, 20.0f, 0.15f);
        EXPECT_NEAR(crossing.y, 10.0f, 0.15f);
    }
}

TEST(HalfContrastCrossing, LightModulesOnADarkGround) {
    // The symbol's side is the light one: walking from it into the dark ground.
    const TestImage image = Edge(4, 0, 200);
    VXPoint crossing;
    ASSERT_TRUE(VXHalfContrastCrossing(image.get(), P(27.0f, 5.5f), P(13.0f, 5.5f), 0.1f, true, 16.0f, &crossing));
    EXPECT_NEAR(crossing.x, 20.0f, 0.1f);
    // The same walk taken for dark modules finds no light after the darkest sample.
    EXPECT_FALSE(VXHalfContrastCrossing(image.get(), P(27.0f, 5.5f), P(13.0f, 5.5f), 0.1f, false, 16.0f, &crossing));
}

TEST(HalfContrastCrossing, NoCrossingWithoutContrastOrOutsideTheImage) {
    const TestImage flat(40, 20, 128);
    const TestImage faint = Edge(0, 120, 130);
    const TestImage image = Edge(4, 0, 200);
    VXPoint crossing = P(-7, -7);
    EXPECT_FALSE(VXHalfContrastCrossing(flat.get(), P(12, 10), P(28, 10), 0.1f, false, 16.0f, &crossing));
    EXPECT_FALSE(VXHalfContrastCrossing(faint.get(), P(12, 10), P(28, 10), 0.1f, false, 16.0f, &crossing));
    // A sample beyond the image's one-pixel border ends it, whatever lies inside.
    EXPECT_FALSE(VXHalfContrastCrossing(image.get(), P(12, 10), P(39.5f, 10), 0.1f, false, 16.0f, &crossing));
    EXPECT_FALSE(VXHalfContrastCrossing(image.get(), P(12, 10), P(12, 10), 0.1f, false, 16.0f, &crossing));
    EXPECT_FALSE(VXHalfContrastCrossing(image.get(), P(12, 10), P(1.0e9f, 10), 0.1f, false, 16.0f, &crossing));
    EXPECT_FLOAT_EQ(crossing.x, -7.0f);
    EXPECT_FLOAT_EQ(crossing.y, -7.0f);
}

float Across(const VXPoint& through, const VXPoint& direction, const VXPoint& p) {
    return std::fabs((p.x - through.x) * direction.y - (p.y - through.y) * direction.x);
}

// Bounded by the frame, a profile runs on beyond it into the symbol's margin, light
// (dark for light modules on a dark ground): a dark side flush with the frame's edge
// has its edge there. The working image's padding, here columns 30 on of a dark image
// whose frame is 30 columns wide, is margin too.
TEST(HalfContrastCrossing, InFrameTheMarginLiesBeyondTheFrame) {
    TestImage dark(40, 20, 20);
    VXPoint crossing = P(-7, -7);
    ASSERT_TRUE(VXHalfContrastCrossingInFrame(dark.get(), P(3.0f, 10.5f), P(-3.0f, 10.5f), 0.1f, false, 16.0f,
                                              &crossing));
    EXPECT_NEAR(crossing.x, 0.0f, 0.1f);
    EXPECT_FALSE(VXHalfContrastCrossing(dark.get(), P(3.0f, 10.5f), P(-3.0f, 10.5f), 0.1f, false, 16.0f, &crossing));
    dark.get()->frame = VXFrameExtent{30, 20};
    ASSERT_TRUE(VXHalfContrastCrossingInFrame(dark.get(), P(26.0f, 10.5f), P(34.0f, 10.5f), 0.1f, false, 16.0f,
                                              &crossing));
    EXPECT_NEAR(crossing.x, 30.0f, 0.1f);

    // Light modules flush with the edge: the margin beyond is dark.
    TestImage light(40, 20, 220);
    ASSERT_TRUE(VXHalfContrastCrossingInFrame(light.get(), P(5.5f, 3.0f), P(5.5f, -3.0f), 0.1f, true, 16.0f,
                                              &crossing));
    EXPECT_NEAR(crossing.y, 0.0f, 0.1f);
    // Inside the frame it finds what the plain profile finds.
    const TestImage edge = Edge(4, 0, 200);
    VXPoint plain;
    ASSERT_TRUE(VXHalfContrastCrossing(edge.get(), P(12.3f, 10.5f), P(27.7f, 10.5f), 0.1f, false, 16.0f, &plain));
    ASSERT_TRUE(VXHalfContrastCrossingInFrame(edge.get(), P(12.3f, 10.5f), P(27.7f, 10.5f), 0.1f, false, 16.0f,
                                              &crossing));
    EXPECT_FLOAT_EQ(crossing.x, plain.x);
}

// Inside the frame the in-frame crossing reads the greys the plain one reads, in
// whatever way it reads them: on rough random greys, along segments of every
// direction and length that keep to the image less its border, both find the same
// crossing and contrast to the last bit, or both find none.
TEST(HalfContrastCrossing, InFrameFindsThePlainCrossingBitForBit) {
    TestImage noise(40, 20, 0);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) noise.Set(x, y, static_cast<uint8_t>(grey(random)));
    std::uniform_real_distribution<float> across(1.5f, 38.4f), down(1.5f, 18.4f);
    int found = 0;
    for (int round = 0; round < 300; ++round) {
        const VXPoint inner = P(across(random), down(random)), outer = P(across(random), down(random));
        for (const bool inverted : {false, true}) {
            VXPoint plain = P(-1, -1), inFrame = P(-1, -1);
            float plainContrast = -1.0f, inFrameContrast = -1.0f;
            const bool a = VXHalfContrastCrossing(noise.get(), inner, outer, 0.1f, inverted, 40.0f, &plain,
                                                  &plainContrast);
            const bool b = VXHalfContrastCrossingInFrame(noise.get(), inner, outer, 0.1f, inverted, 40.0f, &inFrame,
                                                         &inFrameContrast);
            ASSERT_EQ(a, b) << "round " << round;
            if (!a) continue;
            ++found;
            EXPECT_EQ(plain.x, inFrame.x) << "round " << round;
            EXPECT_EQ(plain.y, inFrame.y) << "round " << round;
            EXPECT_EQ(plainContrast, inFrameContrast) << "round " << round;
        }
    }
    EXPECT_GT(found, 100);
}

TEST(PrincipalAxis, FitsRowsOfAnyDirection) {
    // An exactly upright row, which a regression of y on x cannot fit, and a slanted one.
    for (const float slope : {-1.0f, 0.0f, 0.5f}) {
        std::vector<VXPoint> points;
        for (int i = 0; i < 12; ++i) {
            const float t = static_cast<float>(i);
            points.push_back(slope == -1.0f ? P(5.25f, t) : P(t, 3.0f + slope * t));
        }
        VXPoint through, direction;
        ASSERT_TRUE(VXPrincipalAxis(points, &through, &direction));
        for (const VXPoint& p : points) EXPECT_LT(Across(through, direction, p), 1e-4f) << slope;
        EXPECT_NEAR(std::hypot(direction.x, direction.y), 1.0f, 1e-5f);
    }
    VXPoint through, direction;
    EXPECT_FALSE(VXPrincipalAxis({P(1, 1)}, &through, &direction));
}

TEST(PrincipalAxis, LeavesOutTheFarPointsOneByOne) {
    std::vector<VXPoint> points;
    for (int i = 0; i < 12; ++i) points.push_back(P(static_cast<float>(i), 10.0f));
    points.push_back(P(3.0f, 13.0f));  // a light module's crossing one module further in
    points.push_back(P(8.0f, 12.5f));
    VXPoint through, direction;
    std::vector<VXPoint> kept = points;
    ASSERT_TRUE(VXPrincipalAxisWithCorrection(&kept, 10, 0.75f, &through, &direction));
    EXPECT_EQ(kept.size(), 12u);
    EXPECT_NEAR(through.y, 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(direction.x), 1.0f, 1e-5f);
    // Too few points left once the far ones are out.
    kept = points;
    EXPECT_FALSE(VXPrincipalAxisWithCorrection(&kept, 13, 0.75f, &through, &direction));
}

}  // namespace
