/*
 * Fits curves to point lists built from known coefficients and checks what comes back in a VXLine.
 * The meaning of c0, c1 and c2 depends on the fit: the exponential is y = c0 + c1 * exp(c2 * x),
 * while the parabola is y = c0 * x * x + c1 * x + c2. Exact rows test recovery, noisy rows test
 * that two routes to a fit agree, and degenerate rows test that valid comes back 0. The spacing
 * model picks one of the two curves, so its test rebuilds that choice from the plain fits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PointsForTests.h"
#include "core/VXCurveFit.h"
#include "core/VXSpacingModel.h"

namespace {

// Samples lie at x = 0, 1, ..., count - 1, so the spacing is 1 and a larger c means bigger jumps
// between neighbours. With (2, 3, 0.1, 20) the first point is (0, 5), since the curve starts at a
// + b.
std::vector<VXPoint> Exponential(float a, float b, float c, int count) {
    std::vector<VXPoint> points;
    for (int i = 0; i < count; ++i) points.push_back(P(i, a + b * std::exp(c * i)));
    return points;
}

TEST(ExponentialFit, RecoversTheCurveOfFinelySampledPoints) {
    std::vector<VXPoint> points = Exponential(2.0f, 3.0f, 0.1f, 20);
    const VXLine fit = VXExponentialLineFromPointsArray(&points);
    EXPECT_EQ(fit.valid, 1);
    EXPECT_NEAR(fit.c2, 0.1f, 0.001f);
    EXPECT_NEAR(fit.c1, 3.0f, 0.01f);
    EXPECT_NEAR(fit.c0, 2.0f, 0.01f);
    EXPECT_EQ(fit.start.x, 0.0f);
    EXPECT_EQ(fit.end.y, 0.0f);
}

// The rate comes out low because a trapezoid under a rising exponential lies above the curve and
// overstates its area. At unit spacing this turns a rate c into about 2 * tanh(c / 2): 0.5 becomes
// 0.4898, inside 0.49 +- 0.005, while 0.1 becomes 0.0999, close enough for the 0.001 tolerance of
// the finely sampled test.
TEST(ExponentialFit, TrapezoidsBiasASteepCoarselySampledCurve) {
    std::vector<VXPoint> points = Exponential(2.0f, 3.0f, 0.5f, 10);
    const VXLine fit = VXExponentialLineFromPointsArray(&points);
    EXPECT_NEAR(fit.c2, 0.49f, 0.005f);
    EXPECT_LT(fit.c2, 0.5f);
}

TEST(ExponentialFit, DegenerateListsAreInvalid) {
    const std::vector<std::vector<VXPoint>> lists = {
        {P(0, 1), P(1, 1), P(2, 1)},  // c = 0 and the inner straight fit sees no variance
        {P(4, 2)},
        {},
    };
    // The loop variable is a copy, so the fit gets a pointer to a mutable vector although lists is
    // const.
    for (std::vector<VXPoint> points : lists) {
        const VXLine fit = VXExponentialLineFromPointsArray(&points);
        EXPECT_EQ(fit.valid, 0);
        EXPECT_EQ(fit.c2, 0.0f);
    }
}

TEST(ExponentialFit, ARateFloorStopsOnlyTheFitsBelowIt) {
    // Rates either side of the floor, a flat row and a slightly noisy one.
    std::vector<std::vector<VXPoint>> lists = {Exponential(2.0f, 3.0f, 0.1f, 20), Exponential(2.0f, 3.0f, 0.3f, 9),
                                               Exponential(1.0f, 5.0f, 0.02f, 15), Exponential(0.0f, 4.0f, -0.2f, 12),
                                               {P(0, 1), P(1, 3), P(2, 5), P(3, 7)}};
    for (size_t i = 0; i < lists[2].size(); ++i) lists[2][i].y += (i % 2 == 0) ? 0.25f : -0.25f;
    // At -1.0 even the falling row, with a rate near -0.2, stays above the floor: a negative rate
    // does not stop a fit by itself.
    for (double floor : {0.1, 0.25, -1.0}) {
        for (std::vector<VXPoint>& points : lists) {
            SCOPED_TRACE(floor);
            const VXLine whole = VXExponentialLineFromPointsArray(&points);
            const VXLine cut = VXExponentialLineFromPointsArray(&points, floor);
            // A stopped fit still reports the rate it found, so a caller can see how flat the row
            // was; c0, c1 and valid are 0 in that case.
            EXPECT_EQ(cut.c2, whole.c2);  // bit for bit
            // The branch follows the fitted rate, not the generated one, and compares in double
            // like the floor. 0.1f widens to 0.10000000149, which is not below 0.1, and a rate
            // equal to the floor is kept.
            if (static_cast<double>(whole.c2) < floor) {
                EXPECT_EQ(cut.c0, 0.0f);
                EXPECT_EQ(cut.c1, 0.0f);
                EXPECT_EQ(cut.valid, 0);
            } else {
                EXPECT_EQ(cut.c0, whole.c0);
                EXPECT_EQ(cut.c1, whole.c1);
                EXPECT_EQ(cut.valid, whole.valid);
            }
        }
    }
}

TEST(SpacingModel, KeepsTheCurveOnlyWhenItIsSteepEnough) {
    // Steep, borderline-flat and falling rows: the model is the whole curve when its rate
    // reaches 0.1 (and, when asked, its fit holds), the parabola otherwise.
    std::vector<std::vector<VXPoint>> lists = {Exponential(2.0f, 3.0f, 0.15f, 20), Exponential(1.0f, 5.0f, 0.05f, 15),
                                               Exponential(0.0f, 4.0f, -0.2f, 12), {P(0, 1), P(1, 3), P(2, 5)}};
    for (bool requireValid : {true, false}) {
        for (std::vector<VXPoint>& points : lists) {
            SCOPED_TRACE(requireValid);
            const VXLine curve = VXExponentialLineFromPointsArray(&points);
            // Written as a negated "less than", so a rate equal to 0.1 passes and so would NaN,
            // for which the comparison is false. The generated 0.15 fits to about 0.1497 and is
            // steep enough; 0.05 and -0.2 go to the parabola.
            const bool steep = !(static_cast<double>(curve.c2) < 0.1) && (!requireValid || curve.valid);
            const VXLine expected = steep ? curve : VXQuadraticLineFromPointsArray(&points);
            const VXSpacingModel model = VXFitSpacingModel(&points, requireValid);
            // The flag tells a caller how to read the coefficients: the constant term is c0 in the
            // exponential but c2 in the parabola.
            EXPECT_EQ(model.exponential, steep);
            EXPECT_EQ(model.fit.c0, expected.c0);
            EXPECT_EQ(model.fit.c1, expected.c1);
            EXPECT_EQ(model.fit.c2, expected.c2);
            EXPECT_EQ(model.fit.valid, expected.valid);
        }
    }
}

TEST(WeightedExponentialFit, AWeightCountsAsThatManyCopies) {
    // Noisy samples, so that counting a point twice moves the fit.
    std::vector<VXPoint> points = Exponential(1.0f, 2.0f, 0.15f, 12);
    for (size_t i = 0; i < points.size(); ++i) points[i].y += (i % 3 == 0) ? 0.3f : -0.15f;

    std::vector<VXPoint> weighted = points;
    std::vector<VXPoint> repeated;
    for (size_t i = 0; i < points.size(); ++i) {
        const int copies = static_cast<int>(i % 3);  // 0, 1, 2, 0, ...
        // Weights round to a whole number of copies, halves going up: 0.3 gives 0, 1.2 gives 1 and
        // 1.5 gives 2.
        weighted[i].weight = copies == 0 ? 0.3f : (copies == 1 ? 1.2f : 1.5f);
        for (int k = 0; k < copies; ++k) repeated.push_back(P(points[i].x, points[i].y, 1.0f));
    }
    const VXLine fromWeights = VXExponentialLineFromPointsArrayWeight(&weighted);
    const VXLine fromCopies = VXExponentialLineFromPointsArrayWeight(&repeated);
    // Checked first, because two failed fits could both hold zeros and agree with each other.
    ASSERT_EQ(fromCopies.valid, 1);
    EXPECT_EQ(fromWeights.valid, 1);
    EXPECT_NEAR(fromWeights.c2, fromCopies.c2, 1e-4);
    EXPECT_NEAR(fromWeights.c1, fromCopies.c1, 1e-3);
    EXPECT_NEAR(fromWeights.c0, fromCopies.c0, 1e-3);
    // The point at x = 0 has weight 0.3 and is dropped, so the first kept x is 1; start.x is 0 all
    // the same.
    EXPECT_EQ(fromWeights.start.x, 0.0f);
}

TEST(WeightedExponentialFit, UniformWeightsOfAnySizeGiveThePlainFit) {
    std::vector<VXPoint> points = Exponential(2.0f, 3.0f, 0.1f, 20);
    const VXLine plain = VXExponentialLineFromPointsArray(&points);
    // A weight of 1e9 would be a billion copies: the fit must not depend on holding them.
    for (float w : {1.0f, 2.0f, 1e9f}) {
        SCOPED_TRACE(w);
        // A factor shared by the whole list must cancel out. At 1e9 the 20 weights add up to 2e10,
        // past the range of a 32-bit count.
        for (VXPoint& p : points) p.weight = w;
        const VXLine fit = VXExponentialLineFromPointsArrayWeight(&points);
        EXPECT_NEAR(fit.c2, plain.c2, 1e-4);
        EXPECT_NEAR(fit.c1, plain.c1, 2e-3);
        EXPECT_NEAR(fit.c0, plain.c0, 2e-3);
    }
}

TEST(WeightedExponentialFit, AllPointsDroppedGivesNoFit) {
    std::vector<VXPoint> points = Exponential(2.0f, 3.0f, 0.1f, 5);
    // 0.39 is below the half that rounds up to one copy, so no point is left to fit.
    for (VXPoint& p : points) p.weight = 0.39f;
    const VXLine fit = VXExponentialLineFromPointsArrayWeight(&points);
    EXPECT_EQ(fit.valid, 0);
    EXPECT_EQ(fit.c0, 0.0f);
    EXPECT_EQ(fit.c1, 0.0f);
}

TEST(QuadraticFit, RecoversAParabolaAndRefusesTwoColumns) {
    struct Row {
        const char* name;
        std::vector<VXPoint> points;
        float a, b, c;
        int valid;
    };
    std::vector<VXPoint> parabola;
    for (int x = -2; x <= 5; ++x) parabola.push_back(P(x, 2.0f * x * x - 3.0f * x + 1.0f));
    // Points at just x = 1 and x = 3 are matched equally well by infinitely many parabolas, so
    // that row expects zeros and valid 0 instead of an arbitrary pick.
    const std::vector<Row> rows = {
        {"parabola", parabola, 2, -3, 1, 1},
        {"two columns", {P(1, 0), P(1, 5), P(3, 2), P(3, 4)}, 0, 0, 0, 0},
        {"empty", {}, 0, 0, 0, 0},
    };
    for (Row row : rows) {
        SCOPED_TRACE(row.name);
        const VXLine fit = VXQuadraticLineFromPointsArray(&row.points);
        EXPECT_NEAR(fit.c0, row.a, 1e-4);
        EXPECT_NEAR(fit.c1, row.b, 1e-4);
        EXPECT_NEAR(fit.c2, row.c, 1e-4);
        EXPECT_EQ(fit.valid, row.valid);
    }
}

TEST(WeightedQuadraticFit, ZeroWeightsIgnoreOutliersAndAllZeroGivesNothing) {
    std::vector<VXPoint> points;
    for (int x = 0; x <= 6; ++x) points.push_back(P(x, 0.5f * x * x + x - 4.0f, 2.0f));
    // The curve has 1.625 at x = 2.5 and 10.625 at x = 4.5, so outliers at 40 and -30 would push
    // the result far past 1e-4 if they counted at all.
    points.push_back(P(2.5f, 40.0f, 0.0f));
    points.push_back(P(4.5f, -30.0f, 0.0f));
    const VXLine fit = VXQuadraticLineFromPointsArrayWeight(&points);
    EXPECT_NEAR(fit.c0, 0.5f, 1e-4);
    EXPECT_NEAR(fit.c1, 1.0f, 1e-4);
    EXPECT_NEAR(fit.c2, -4.0f, 1e-4);

    for (VXPoint& p : points) p.weight = 0.0f;
    const VXLine none = VXQuadraticLineFromPointsArrayWeight(&points);
    EXPECT_EQ(none.c0, 0.0f);
    EXPECT_EQ(none.c1, 0.0f);
    EXPECT_EQ(none.c2, 0.0f);
    EXPECT_EQ(none.valid, 0);
}

TEST(FourthDegreePolynomial, ASingularSystemIsAnEmptyResult) {
    // Points that share one x cannot fix a slope or a higher term. The result is then an empty
    // vector, not five zeros, so its size has to be checked before indexing.
    EXPECT_TRUE(VXFitFourthDegreePolynomial({P(0, 1), P(0, 2), P(0, 3)}).empty());
    EXPECT_TRUE(VXFitFourthDegreePolynomial({}).empty());

    // Four points leave one of the five coefficients free, so the test asks for five finite
    // numbers and not for particular values.
    const std::vector<double> q = VXFitFourthDegreePolynomial({P(1, 2), P(2, 3), P(4, 1), P(5, 7)});
    ASSERT_EQ(q.size(), 5u);
    for (double v : q) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
