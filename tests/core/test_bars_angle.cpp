#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ImageForTests.h"
#include "PointsForTests.h"
#include "core/VXBarsAngle.h"
#include "core/VXPi.h"
#include "support/Deadline.h"

namespace {


TEST(FastArcTangent, ApproximatesTheArctangentModuloPi) {
    struct Row {
        float v;
        float expected;
        float tolerance;
    };
    const std::vector<Row> rows = {
        {0.0f, 0.0f, 0.0f},
        {1.0f, kVXPiF / 4, 0.0f},  // exact at 1
        {-1.0f, -kVXPiF / 4, 0.0f},
        {0.5f, 0.46216f, 1e-5f},
        {2.0f, 1.10863f, 1e-5f},
        {-2.0f, 2.03296f, 1e-5f},  // atan(-2) + pi: an orientation, not a direction
        {1e6f, kVXPiF / 2, 1e-5f},
    };
    for (const Row& row : rows) EXPECT_NEAR(FastArcTangent(row.v), row.expected, row.tolerance) << row.v;
}

// A 9 x 9 image of grey 100 with the 3 x 3 neighbourhood of (4, 4) raised so that the
// Sobel gradient there is (gx, gy) = (2a + c, 2b + c).
TestImage Gradient(int a, int b, int c) {
    TestImage image(9, 9, 100);
    image.Set(5, 4, 100 + a);
    image.Set(4, 5, 100 + b);
    image.Set(5, 5, 100 + c);
    return image;
}

TEST(PixelAngle, SobelOrientationAndMagnitude) {
    struct Row {
        const char* name;
        int columnsFrom;  // vertical edge: columns from here on are 100 brighter
        int rowsFrom;     // horizontal edge: rows from here on are 100 brighter
        float x, y;
        float angle, magnitude;
    };
    const std::vector<Row> rows = {
        {"vertical edge", 5, -1, 4.0f, 4.0f, 0.0f, 400.0f},
        {"horizontal edge", -1, 5, 4.0f, 4.0f, kVXPiF / 2, 400.0f},
        {"diagonal edge", 5, 5, 4.0f, 4.0f, kVXPiF / 4, std::sqrt(2.0f) * 300.0f},
        // Rounded to column 7 = width - 2: accepted; 8 (the last column) is not.
        {"last inner column", 8, -1, 10 - 1.6f - 1.0f, 4.0f, 0.0f, 400.0f},
        {"rounds onto the border", 8, -1, 10 - 1.4f - 1.0f, 4.0f, 0.0f, 0.0f},
        {"left border", 1, -1, 0.0f, 4.0f, 0.0f, 0.0f},
        {"uniform", -1, -1, 4.0f, 4.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestImage image(9, 9, 50);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool right = row.columnsFrom >= 0 && x >= row.columnsFrom;
                const bool below = row.rowsFrom >= 0 && y >= row.rowsFrom;
                // The diagonal case brightens the pixels below the anti-diagonal
                // x + y = 9, so the gradient at (4, 4) has gx = gy = 300.
                if (row.columnsFrom >= 0 && row.rowsFrom >= 0) {
                    if (x + y >= 9) image.Set(x, y, 150);
                } else if (right || below) {
                    image.Set(x, y, 150);
                }
            }
        const VXAngleStrength g = VXGetPixelAngle_noCheck(image.get(), row.x, row.y);
        EXPECT_NEAR(g.angle, row.angle, 1e-6);
        EXPECT_NEAR(g.strength, row.magnitude, 1e-3);
    }
}

TEST(PixelAngle, WeakGradientsAreNoDirection) {
    // gx + gy is always even for integer pixels, so 2600 and 2602 frame the limit.
    const VXAngleStrength weak = VXGetPixelAngle_noCheck(Gradient(25, 5, 0).get(), 4, 4);  // (50, 10)
    EXPECT_EQ(weak.strength, 0.0f);
    const VXAngleStrength strong = VXGetPixelAngle_noCheck(Gradient(25, 0, 1).get(), 4, 4);  // (51, 1)
    EXPECT_FLOAT_EQ(strong.strength, std::sqrt(2602.0f));
    EXPECT_NEAR(strong.angle, FastArcTangent(1.0f / 51.0f), 1e-7);
}

TEST(PixelAngle, FarAndNonFinitePositionsAreNoDirection) {
    TestImage image(9, 9, 100);
    for (float x : {-1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(VXGetPixelAngle_noCheck(image.get(), x, 4.0f).strength, 0.0f);
}

// Bars of 4 px modules rendered upright (rotation 0: vertical bars) or turned 90
// degrees (horizontal bars), with a 2.5 px step across the bar centres.
TestImage Bars(float rotationDeg) {
    RenderOptions options;
    options.moduleSize = 4.0f;
    options.quietZone = 4.0f;
    options.barHeight = 30.0f;
    options.rotationDeg = rotationDeg;
    return TestImage(Render(AlternatingModules(21), options));
}

TEST(BarsAngle, AcrossRenderedBars) {
    struct Row {
        const char* name;
        float rotationDeg;
        bool alongX;  // the segment runs along x
        float angle;
    };
    const std::vector<Row> rows = {
        {"vertical bars", 0.0f, true, 0.0f},
        {"horizontal bars", 90.0f, false, 18 / 11.459156f},  // bin 18
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestImage image = Bars(row.rotationDeg);
        const float cx = image.get()->width / 2.0f, cy = image.get()->height / 2.0f;
        const VXPoint p1 = row.alongX ? P(cx - 30, cy) : P(cx, cy - 30);
        const VXPoint p2 = row.alongX ? P(cx + 30, cy) : P(cx, cy + 30);
        const VXAngleStrength pi = VXGetBarsAnglePi(image.get(), p1, p2);
        EXPECT_FLOAT_EQ(pi.angle, row.angle);
        EXPECT_GT(pi.strength, 100.0f);

        // Turned onto the side of the reference on the full circle.
        const VXAngleStrength near = VXGetBarsAngle2Pi(image.get(), p1, p2, row.angle + 0.4f);
        EXPECT_FLOAT_EQ(near.angle, row.angle);
        const VXAngleStrength far = VXGetBarsAngle2Pi(image.get(), p1, p2, row.angle + 3.0f);
        EXPECT_NEAR(far.angle, row.angle + kVXPiF, 1e-6);
        EXPECT_EQ(far.strength, pi.strength);

        // A segment running on far beyond the image sees the same pixels.
        const VXPoint beyond = row.alongX ? P(1e9f, cy) : P(cx, 1e9f);
        const VXPoint inside = row.alongX ? P(image.get()->width + 5.0f, cy) : P(cx, image.get()->height + 5.0f);
        const VXAngleStrength a = VXGetBarsAnglePi(image.get(), p1, beyond);
        const VXAngleStrength b = VXGetBarsAnglePi(image.get(), p1, inside);
        EXPECT_EQ(a.angle, b.angle);
        EXPECT_NEAR(a.strength, b.strength, 1e-3f * b.strength);
    }
}

TEST(BarsAngle, NoClearOrientationGivesNoDirection) {
    TestImage uniform(60, 60, 128);
    // A checkerboard crossed obliquely through its module interiors: vertical and
    // horizontal edges weigh about the same.
    ModuleMatrix checker;
    checker.width = checker.height = 12;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) checker.modules.push_back((r + c) % 2);
    RenderOptions options;
    options.moduleSize = 5.0f;
    options.quietZone = 2.0f;
    TestImage crossing(Render(checker, options));
    TestImage bars = Bars(0.0f);

    struct Row {
        const char* name;
        VXImage* image;
        VXPoint p1, p2;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {"uniform", uniform.get(), P(5, 30), P(55, 30)},
        {"crossing patterns", crossing.get(), P(12.0f, 14.5f), P(58.0f, 50.5f)},
        {"shorter than a pixel", bars.get(), P(40, 20), P(40.9f, 20)},
        {"not a number", bars.get(), P(40, 20), P(nan, 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VXAngleStrength r = VXGetBarsAnglePi(row.image, row.p1, row.p2);
        EXPECT_EQ(r.angle, 0.0f);
        EXPECT_EQ(r.strength, 0.0f);
    }
    // No direction near a reference of pi reads as pi, still with strength 0.
    const VXAngleStrength flipped = VXGetBarsAngle2Pi(uniform.get(), P(5, 30), P(55, 30), 3.0f);
    EXPECT_NEAR(flipped.angle, kVXPiF, 1e-6);
    EXPECT_EQ(flipped.strength, 0.0f);
}

// End points so far away that the squared length overflows: the unit step would be 0
// and nothing would bound the walk (about 10^15 steps). Refused at once, with no
// direction.
TEST(BarsAngle, EndPointsBeyondTheFloatRangeAreRefusedAtOnce) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const VXPoint far : {P(2e19f, 20), P(40, -3e19f), P(1e38f, 1e38f), P(inf, 20)}) {
        SCOPED_TRACE(::testing::Message() << far.x << ", " << far.y);
        auto image = std::make_shared<TestImage>(Bars(0.0f));
        auto result = std::make_shared<VXAngleStrength>();
        result->strength = -1.0f;
        ASSERT_TRUE(FinishesWithin(std::chrono::seconds(10),
                                   [=] { *result = VXGetBarsAngle2Pi(image->get(), P(40, 20), far, 0.5f); }));
        EXPECT_EQ(result->strength, 0.0f);
    }
}

}  // namespace

// Bars of 3 px columns over the top half of a 60 x 60 image, the bottom half blank; or
// the same turned a quarter (bars of 3 px rows over the left half).
TestImage HalfBars(bool turned) {
    TestImage image(60, 60, 200);
    for (int a = 0; a < 60; ++a)
        for (int b = 0; b < 30; ++b)
            if ((a / 3) % 2 == 0) turned ? image.Set(b, a, 40) : image.Set(a, b, 40);
    return image;
}

// The memo answers what a fresh measure answers: segments along one pixel row (column)
// share it whatever their fractional offset, while another row, another pair of ends,
// a slanted segment or another image is measured again.
TEST(BarsAngleMemo, GivesWhatAFreshMeasureGives) {
    TestImage rows = HalfBars(false);
    TestImage columns = HalfBars(true);
    struct Row {
        const char* name;
        VXImage* image;
        VXPoint p1, p2;
    };
    const std::vector<Row> cases = {
        {"along row 10", rows.get(), P(10, 10.0f), P(50, 10.0f)},
        {"the same row, a third below", rows.get(), P(10, 10.3f), P(50, 10.3f)},
        {"rounded up onto row 10", rows.get(), P(10, 9.6f), P(50, 9.6f)},
        {"the same ends on a blank row", rows.get(), P(10, 45.2f), P(50, 45.2f)},
        {"backwards on row 10", rows.get(), P(50, 10.0f), P(10, 10.0f)},
        {"other ends on row 10", rows.get(), P(20, 10.0f), P(50, 10.0f)},
        {"the border row", rows.get(), P(10, 0.2f), P(50, 0.2f)},
        {"slanted", rows.get(), P(10, 10.0f), P(50, 10.5f)},
        {"along column 10", columns.get(), P(10.0f, 10), P(10.0f, 50)},
        {"the same column, a third right", columns.get(), P(10.3f, 10), P(10.3f, 50)},
        {"the same ends on a blank column", columns.get(), P(45.2f, 10), P(45.2f, 50)},
        {"row 10's ends on the turned image", columns.get(), P(10, 10.0f), P(50, 10.0f)},
        {"row 10 again on the first image", rows.get(), P(10, 10.2f), P(50, 10.2f)},
    };
    VXBarsAngleMemo memo;
    // Twice over: the second pass answers from what the first kept.
    for (int pass = 0; pass < 2; ++pass)
        for (const Row& row : cases) {
            SCOPED_TRACE(::testing::Message() << row.name << ", pass " << pass);
            const VXAngleStrength fresh = VXGetBarsAnglePi(row.image, row.p1, row.p2);
            const VXAngleStrength kept = memo.Get(row.image, row.p1, row.p2);
            EXPECT_EQ(kept.angle, fresh.angle);
            EXPECT_EQ(kept.strength, fresh.strength);
        }
    // The bars are seen where they are and not on the blank half.
    EXPECT_GT(memo.Get(rows.get(), P(10, 10.3f), P(50, 10.3f)).strength, 100.0f);
    EXPECT_EQ(memo.Get(rows.get(), P(10, 45.2f), P(50, 45.2f)).strength, 0.0f);
    EXPECT_GT(memo.Get(columns.get(), P(10.3f, 10), P(10.3f, 50)).strength, 100.0f);
}

// Segments that share a key get what the memo kept for either; the key is the ends
// along the row (column), to the bit, and the row (column) the walk reads.
TEST(BarsAngleMemo, SharesAKeyOnlyAlongOnePixelRowWithTheSameEnds) {
    TestImage rows = HalfBars(false);
    struct Row {
        const char* name;
        VXImage* image;
        VXPoint p1, p2, q1, q2;
        bool same;
    };
    const std::vector<Row> cases = {
        {"row 10, a third below", rows.get(), P(10, 10.0f), P(50, 10.0f), P(10, 10.3f), P(50, 10.3f), true},
        {"rounded up onto row 10", rows.get(), P(10, 10.0f), P(50, 10.0f), P(10, 9.6f), P(50, 9.6f), true},
        {"rows 10 and 11", rows.get(), P(10, 10.3f), P(50, 10.3f), P(10, 10.6f), P(50, 10.6f), false},
        {"the border row and the one below", rows.get(), P(10, 0.2f), P(50, 0.2f), P(10, 0.7f), P(50, 0.7f), false},
        {"an end moved along", rows.get(), P(10, 10.0f), P(50, 10.0f), P(10, 10.0f), P(50.5f, 10.0f), false},
        {"backwards", rows.get(), P(10, 10.0f), P(50, 10.0f), P(50, 10.0f), P(10, 10.0f), false},
        {"slanted", rows.get(), P(10, 10.0f), P(50, 10.5f), P(10, 10.0f), P(50, 10.5f), false},
        {"column 10, a third right", rows.get(), P(10.0f, 10), P(10.0f, 50), P(10.3f, 10), P(10.3f, 50), true},
        {"a row and a column", rows.get(), P(10, 10.0f), P(10, 50.0f), P(10.0f, 10), P(50.0f, 10), false},
        {"no image", nullptr, P(10, 10.0f), P(50, 10.0f), P(10, 10.3f), P(50, 10.3f), false},
    };
    VXBarsAngleMemo memo;
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VXBarsAngleMemo::SameKey(row.image, row.p1, row.p2, row.q1, row.q2), row.same);
        EXPECT_EQ(VXBarsAngleMemo::SameKey(row.image, row.q1, row.q2, row.p1, row.p2), row.same);
        if (!row.same || row.image == nullptr) continue;
        // Kept under one key, the second is answered with what the first measured.
        const VXAngleStrength first = memo.Get(row.image, row.p1, row.p2);
        const VXAngleStrength second = memo.Get(row.image, row.q1, row.q2);
        EXPECT_EQ(second.angle, first.angle);
        EXPECT_EQ(second.strength, first.strength);
    }
}
