/*
 * Pins down how straight lines are fitted to point lists: plain, weighted, with repeated removal
 * of the farthest point, and from scored edge pixels. The coefficients belong to whichever axis
 * was regressed, so the tables check the line's ends as well. The correcting fit erases from the
 * caller's list through its pointer, so its tests check the list as much as the line. A helper
 * here repeats that correction with the general distance routine, and a randomised test requires
 * both to agree byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "PointsForTests.h"
#include "core/VXGeometry.h"
#include "core/VXLineFit.h"

namespace {

// Intercept and slope are in terms of the regressed axis. For (0,0), (1,2), (2,4) the unforced fit
// is x = 0 + 0.5 y, so slope is 0.5; forced to y on x it is 2. The ends stay in plain x and y
// either way.
struct StraightCase {
    const char* name;
    std::vector<VXPoint> points;
    int forceYonX;
    int valid;
    float intercept, slope;
    float x0, y0, x1, y1;  // ends
};

class StraightFit : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightFit, FitsAlongTheChosenAxis) {
    StraightCase c = GetParam();
    const VXLine line = VXLineFromPointsArray(&c.points, c.forceYonX);
    ASSERT_EQ(line.valid, c.valid);
    EXPECT_NEAR(line.start.x, c.x0, 1e-5);
    EXPECT_NEAR(line.start.y, c.y0, 1e-5);
    EXPECT_NEAR(line.end.x, c.x1, 1e-5);
    EXPECT_NEAR(line.end.y, c.y1, 1e-5);
    // A refused fit must still have zeroed ends, checked above, but its coefficients are not
    // compared, so the intercept and slope in those table rows assert nothing.
    if (!c.valid) return;
    EXPECT_NEAR(line.c0, c.intercept, 1e-5);
    EXPECT_NEAR(line.c1, c.slope, 1e-5);
    EXPECT_FLOAT_EQ(line.c2, std::exp(c.slope));
}

// The vertical rows expect x = 5 + 0 * y, hence intercept 5 and slope 0, even when y on x is
// forced: with no spread in x, y on x has no finite slope.
INSTANTIATE_TEST_SUITE_P(
    Cases, StraightFit,
    ::testing::Values(
        StraightCase{"DiagonalEqualExtents", {P(0, 0), P(1, 1), P(2, 2)}, 0, 1, 0, 1, 0, 0, 2, 2},
        StraightCase{"DiagonalForced", {P(0, 0), P(1, 1), P(2, 2)}, 1, 1, 0, 1, 0, 0, 2, 2},
        // y spans more than x: x is regressed on y unless y on x is forced.
        StraightCase{"SteepXOnY", {P(0, 0), P(1, 2), P(2, 4)}, 0, 1, 0, 0.5f, 0, 0, 2, 4},
        StraightCase{"SteepForcedYOnX", {P(0, 0), P(1, 2), P(2, 4)}, 1, 1, 0, 2, 0, 0, 2, 4},
        StraightCase{"Vertical", {P(5, 0), P(5, 1), P(5, 2)}, 0, 1, 5, 0, 5, 0, 5, 2},
        StraightCase{"VerticalForcedStillXOnY", {P(5, 0), P(5, 1), P(5, 2)}, 1, 1, 5, 0, 5, 0, 5, 2},
        StraightCase{"Horizontal", {P(0, 3), P(1, 3), P(4, 3)}, 0, 1, 3, 0, 0, 3, 4, 3},
        StraightCase{"OnePoint", {P(3, 4)}, 0, 0, 0, 0, 0, 0, 0, 0},
        StraightCase{"IdenticalPoints", {P(3, 4), P(3, 4), P(3, 4)}, 0, 0, 0, 0, 0, 0, 0, 0},
        StraightCase{"Empty", {}, 0, 0, 0, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeightedStraightFit, WeightsSelectThePointsThatCount) {
    // The last point is off the line y = x but carries no weight.
    std::vector<VXPoint> points = {P(0, 0), P(1, 1), P(2, 2), P(3, 0, 0.0f)};
    const VXLine weighted = VXLineFromPointsArrayWeight(&points, 1);
    ASSERT_EQ(weighted.valid, 1);
    EXPECT_NEAR(weighted.c0, 0.0f, 1e-5);
    EXPECT_NEAR(weighted.c1, 1.0f, 1e-5);
    // Extremes are not weighted: the line runs to x = 3.
    EXPECT_NEAR(weighted.end.x, 3.0f, 1e-5);
    // This is the line's height at x = 3, not the y of the point there, which is 0.
    EXPECT_NEAR(weighted.end.y, 3.0f, 1e-5);

    // Counting all four points equally, least squares gives slope 0.5 / 5 = 0.1, far from 1, so
    // the weighted result above cannot come from a fit that ignores weights.
    const VXLine plain = VXLineFromPointsArray(&points, 1);
    EXPECT_GT(std::fabs(plain.c1 - 1.0f), 0.1f);
}

TEST(WeightedStraightFit, RefusesAVerticalRowThePlainFitAccepts) {
    std::vector<VXPoint> points = {P(5, 0), P(5, 1), P(5, 2)};
    const VXLine line = VXLineFromPointsArrayWeight(&points, 0);
    EXPECT_EQ(line.valid, 0);
    EXPECT_EQ(line.start.x, 0.0f);
    EXPECT_EQ(line.end.y, 0.0f);
    EXPECT_EQ(VXLineFromPointsArray(&points, 0).valid, 1);
}

TEST(StraightFitWithCorrection, DropsTheFarPointFromTheCallersList) {
    std::vector<VXPoint> points;
    for (int i = 0; i < 10; ++i) points.push_back(P(2.0f * i, 1.0f + 0.5f * i));
    // Goes in just before the genuine (8, 3), so two points share x = 8 and only their distance
    // from the line tells them apart.
    points.insert(points.begin() + 4, P(8.0f, 3.0f + 5.0f));  // 5 px above the line at x = 8

    const VXLine line = VXLineFromPointsArrayWithCorrection(&points, 0, 5, 1.0f);
    ASSERT_EQ(line.valid, 1);
    ASSERT_EQ(points.size(), 10u);
    // The points step 2 in x and 0.5 in y, which is 0.25 per unit of x; a surviving outlier would
    // fail here.
    for (const VXPoint& p : points) EXPECT_NEAR(p.y, 1.0f + 0.25f * p.x, 1e-6);
    EXPECT_NEAR(line.start.x, 0.0f, 1e-4);
    EXPECT_NEAR(line.start.y, 1.0f, 1e-4);
    EXPECT_NEAR(line.end.x, 18.0f, 1e-4);
    EXPECT_NEAR(line.end.y, 5.5f, 1e-4);
}

TEST(StraightFitWithCorrection, FailsWhenTooFewPointsRemainOrAreGiven) {
    struct Row {
        std::vector<VXPoint> points;
        int minPoints;
        size_t sizeAfter;
    };
    const std::vector<Row> rows = {
        // Fewer points than asked for: nothing is fitted or erased.
        {{P(0, 0), P(1, 1), P(2, 2)}, 4, 3},
        // Removing the outlier leaves 3 of the 4 required.
        {{P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(1.5f, 6)}, 5, 4},
        // A vertical row is refused by the weighted fit inside.
        {{P(1, 0), P(1, 1), P(1, 2)}, 2, 3},
    };
    // Each row is copied because the call may erase from its list and the table is const.
    for (Row row : rows) {
        const VXLine line = VXLineFromPointsArrayWithCorrection(&row.points, 0, row.minPoints, 1.0f);
        EXPECT_EQ(line.valid, 0);
        EXPECT_EQ(line.start.x, 0.0f);
        EXPECT_EQ(line.end.x, 0.0f);
        // Erasures stay even when the fit fails. In the second row the first fit is y = 1.2, (1.5,
        // 6) lies 4.8 away and goes, and the 4 points left are below the minimum of 5.
        EXPECT_EQ(row.points.size(), row.sizeAfter);
    }
}

// The correction measured each point with VXPointDistanceFromLine; it now works out
// the line's own terms once. The same points must go and the same line come out, to
// the bit, on rows with outliers, on steep rows and on clusters so tight that the
// fitted line is shorter than the distance routine's minimum.
VXLine CorrectedByGeneralDistance(std::vector<VXPoint>* points, int minPoints, float maxDistance) {
    const VXLine failed;
    // The size is made signed so that a negative minimum compares as a number instead of wrapping
    // to a huge unsigned one.
    if (static_cast<long long>(points->size()) < minPoints) return failed;
    for (;;) {
        VXLine fit = VXLineFromPointsArrayWeight(points, 0);
        if (!fit.valid) return failed;
        // Starting below zero lets a distance of 0 count. A NaN distance never compares greater,
        // so if all are NaN the index stays at size() and the fit is returned with nothing erased.
        float farthest = -1.0f;
        size_t farthestIndex = points->size();
        for (size_t i = 0; i < points->size(); ++i) {
            const float d = VXPointDistanceFromLine((*points)[i], fit.start, fit.end);
            // Strictly greater, so the earliest of equally far points is the one erased.
            if (d > farthest) {
                farthest = d;
                farthestIndex = i;
            }
        }
        if (farthestIndex == points->size() || !(farthest > maxDistance)) return fit;
        // One point goes per pass and the line is then refitted, since an outlier pulls the line
        // and so changes every other distance.
        points->erase(points->begin() + static_cast<std::ptrdiff_t>(farthestIndex));
        if (static_cast<long long>(points->size()) < minPoints) return failed;
    }
}

TEST(StraightFitWithCorrection, MeasuresAsTheGeneralDistanceDoes) {
    // The fixed seed makes a failing trial repeatable with the same standard library.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 3000; ++trial) {
        const int kind = trial % 3;  // 0 flat, 1 steep, 2 a tight cluster
        const float x0 = 200.0f * unit(random), y0 = 200.0f * unit(random);
        const float slope = kind == 1 ? 3.0f + 20.0f * unit(random) : 2.0f * unit(random) - 1.0f;
        const float spread = kind == 2 ? 0.05f : 40.0f + 100.0f * unit(random);
        const float noise = kind == 2 ? 0.1f : 1.5f * unit(random);
        std::vector<VXPoint> points;
        const int n = 8 + static_cast<int>(40.0f * unit(random));
        for (int i = 0; i < n; ++i) {
            const float t = spread * unit(random);
            // Steep rows step along y and derive x, so their extent in y is the spread itself.
            VXPoint p = kind == 1 ? P(x0 + t / slope, y0 + t) : P(x0 + t, y0 + slope * t);
            p.y += noise * (unit(random) - 0.5f);
            if (unit(random) < 0.15f) p.y += 30.0f * (unit(random) - 0.5f);  // an outlier
            p.weight = 1.01f + 12.0f * unit(random);
            points.push_back(p);
        }
        std::vector<VXPoint> expectedPoints = points;
        // Runs from 5 to 11 while a row may have only 8 points, so some trials can start below the
        // minimum.
        const int minPoints = 5 + trial % 7;
        const float maxDistance = kind == 2 ? 0.01f : 0.5f + 3.0f * unit(random);
        const VXLine expected = CorrectedByGeneralDistance(&expectedPoints, minPoints, maxDistance);
        const VXLine line = VXLineFromPointsArrayWithCorrection(&points, 0, minPoints, maxDistance);
        SCOPED_TRACE(trial);
        ASSERT_EQ(std::memcmp(&line, &expected, sizeof line), 0);
        // Checked before the byte comparison, which would otherwise read past the shorter list.
        ASSERT_EQ(points.size(), expectedPoints.size());
        ASSERT_EQ(std::memcmp(points.data(), expectedPoints.data(), points.size() * sizeof(VXPoint)), 0);
    }
}

VXMagnitudeLinePixel Px(float x, float y, float score, int polarity) {
    VXMagnitudeLinePixel px;
    px.point.x = x;
    px.point.y = y;
    px.score = score;
    px.polarity = polarity;
    return px;
}

TEST(EdgePixelFit, EndsAreTheFeetOfTheFirstAndLastPixel) {
    struct Row {
        const char* name;
        bool steep;  // x regressed on y
    };
    for (const Row& row : {Row{"flat", false}, Row{"steep", true}}) {
        SCOPED_TRACE(row.name);
        // Pixels on v = 0.5 u + 3, u = 0..20, each nudged across the line by +-0.2;
        // the first pixel carries polarity 1, the others 0.
        std::vector<VXMagnitudeLinePixel> pixels;
        for (int u = 0; u <= 20; ++u) {
            // The first and last pixel get no nudge and sit on the line, at v = 3 and v = 13; u =
            // 1 gives 3.7 and u = 2 gives 3.8.
            const float v = 0.5f * u + 3.0f + ((u % 2) ? 0.2f : -0.2f) * (u == 0 || u == 20 ? 0.0f : 1.0f);
            pixels.push_back(row.steep ? Px(v, u, 2.0f, u == 0) : Px(u, v, 2.0f, u == 0));
        }
        const VXMagnitudeLine line = VXLineFromPointsArray(&pixels);
        EXPECT_TRUE(line.pixels.empty());
        // The sum of the scores: 21 pixels of 2.
        EXPECT_FLOAT_EQ(line.weight, 42.0f);
        // Twenty of the 21 pixels carry 0, so a majority vote would fail here.
        EXPECT_EQ(line.polarity, 1);
        EXPECT_NEAR(line.slope, 0.5f, 0.01f);
        EXPECT_NEAR(line.intercept, 3.0f, 0.1f);
        // The line runs backwards through the list: its end belongs to the first pixel and its
        // start to the last.
        const float ex = row.steep ? 3.0f : 0.0f, ey = row.steep ? 0.0f : 3.0f;
        const float sx = row.steep ? 13.0f : 20.0f, sy = row.steep ? 20.0f : 13.0f;
        EXPECT_NEAR(line.end.x, ex, 0.1f);
        EXPECT_NEAR(line.end.y, ey, 0.1f);
        EXPECT_NEAR(line.start.x, sx, 0.1f);
        EXPECT_NEAR(line.start.y, sy, 0.1f);
        EXPECT_NEAR(line.length, std::sqrt(500.0f), 0.1f);
        // The angle points from start to end, so the flat row expects atan2(-10, -20), about
        // -2.68, and not 0.46.
        EXPECT_NEAR(line.angle, std::atan2(ey - sy, ex - sx), 1e-3);
    }
}

TEST(EdgePixelFit, PixelsOnOnePointGiveNoEndsAndFiniteCoefficients) {
    std::vector<VXMagnitudeLinePixel> pixels = {Px(4, 7, 1, 0), Px(4, 7, 1, 0)};
    const VXMagnitudeLine line = VXLineFromPointsArray(&pixels);
    // Ends of -1 mark a line without extent, unlike the zeroed ends of a refused point fit.
    EXPECT_EQ(line.start.x, -1.0f);
    EXPECT_EQ(line.start.y, -1.0f);
    EXPECT_EQ(line.end.x, -1.0f);
    EXPECT_EQ(line.end.y, -1.0f);
    EXPECT_EQ(line.length, 0.0f);
    // Coincident pixels have no spread to divide by, so an unguarded slope would be NaN or
    // infinite.
    EXPECT_TRUE(std::isfinite(line.slope));
    EXPECT_TRUE(std::isfinite(line.intercept));

    std::vector<VXMagnitudeLinePixel> none;
    const VXMagnitudeLine empty = VXLineFromPointsArray(&none);
    EXPECT_EQ(empty.length, 0.0f);
    EXPECT_EQ(empty.weight, 0.0f);
}

}  // namespace
