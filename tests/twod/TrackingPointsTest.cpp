// Tracking points: the module centres of a QR timing row measured on rendered
// symbols, repaired when a line is spurious or a transition missing, and the
// universal tracker's run checks.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/ImageForTests.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "twod/VXCommon2D.h"

namespace {
namespace tracking_points {

// A version 2 symbol (25 modules) of 4-pixel modules whose top-left corner is at
// pixel 24: module (a, b) is centred at 24 + 4 (a + 0.5) - 0.5 in pixel-index terms.
constexpr float kModule = 4.0f;
constexpr float kOrigin = 24.0f;
constexpr int kDimension = 25;
constexpr int kTiming = kDimension - 14;

float Centre(int module) { return kOrigin + kModule * (static_cast<float>(module) + 0.5f) - 0.5f; }

GreyImage Symbol() {
    RenderOptions o;
    o.moduleSize = kModule;
    o.quietZone = 6.0f;
    return Render(LoadDumpFixture("qr-v2-L-m0-numeric"), o);
}

// Paints pixel columns [x0, x1) of the timing row's band.
void PaintTimingBand(GreyImage& g, int x0, int x1, uint8_t value) {
    const int top = static_cast<int>(kOrigin + 6 * kModule);
    for (int y = top; y < top + static_cast<int>(kModule); ++y)
        for (int x = x0; x < x1; ++x) g.pixels[static_cast<size_t>(y) * g.width + x] = value;
}

int Track(const GreyImage& g, std::vector<VXPoint>& out, int threshold = 128, int lines = 4) {
    TestImage image(g);
    out.assign(kTiming + 15, Pt(0, 0));
    return VXCommon2D::GetTrackingPoints(image.get(), Pt(Centre(3), Centre(3)), Pt(Centre(21), Centre(3)),
                                         Pt(Centre(3), Centre(21)), threshold, kTiming, lines, out.data());
}

void ExpectOnModules(const std::vector<VXPoint>& out, const char* what) {
    for (int i = 0; i < kDimension; ++i) {
        EXPECT_NEAR(out[i].x, Centre(i), 1.0f) << what << " module " << i;
        // Finder modules on the centre line, timing modules inside row 6.
        const bool finder = i < 7 || i >= kDimension - 7;
        if (finder) EXPECT_NEAR(out[i].y, Centre(3), 0.5f) << what << " module " << i;
        if (!finder) EXPECT_NEAR(out[i].y, Centre(6), kModule / 2.0f) << what << " module " << i;
    }
}

TEST(TrackingPoints, MeasureEveryModuleOfTheTimingRow) {
    std::vector<VXPoint> out;
    ASSERT_EQ(Track(Symbol(), out), kTiming);
    ExpectOnModules(out, "clean");
}

TEST(TrackingPoints, RepairSpuriousLinesAndMissingTransitions) {
    // A thin dark line through light module 9, folded into its neighbour.
    GreyImage thin = Symbol();
    const int module9 = static_cast<int>(kOrigin + 9 * kModule);
    PaintTimingBand(thin, module9 + 2, module9 + 3, 0);
    std::vector<VXPoint> out;
    ASSERT_EQ(Track(thin, out), kTiming);
    ExpectOnModules(out, "thin line");

    // Dark module 10 painted light: three light modules in one run, split back.
    GreyImage missing = Symbol();
    PaintTimingBand(missing, module9 + 4, module9 + 8, 255);
    ASSERT_EQ(Track(missing, out), kTiming);
    ExpectOnModules(out, "missing module");
}

TEST(TrackingPoints, RefuseWhatCannotBeATimingRow) {
    std::vector<VXPoint> out;
    const GreyImage g = Symbol();
    EXPECT_EQ(Track(g, out, 128, 0), 0);
    EXPECT_EQ(Track(g, out, 128, 9), 0);  // more lines than it keeps

    // The finder centres differ in colour: the second point lies on a light module.
    TestImage image(g);
    out.assign(kTiming + 15, Pt(0, 0));
    EXPECT_EQ(VXCommon2D::GetTrackingPoints(image.get(), Pt(Centre(3), Centre(3)), Pt(Centre(19), Centre(3)),
                                            Pt(Centre(3), Centre(21)), 128, kTiming, 4, out.data()),
              0);
}

TEST(TrackingPoints, NoiseInTheTimingRowStaysInTheCallersBlock) {
    // The block is exactly as long as the caller must provide: the sanitizers catch
    // any write past it, however many runs the noise makes.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        GreyImage g = Symbol();
        std::mt19937 rng(seed);
        const int top = static_cast<int>(kOrigin + 5 * kModule);
        for (int y = top; y < top + 3 * static_cast<int>(kModule); ++y)
            for (int x = static_cast<int>(kOrigin + 7 * kModule); x < static_cast<int>(kOrigin + 18 * kModule); ++x)
                g.pixels[static_cast<size_t>(y) * g.width + x] = static_cast<uint8_t>((rng() & 1) * 255);
        std::vector<VXPoint> out;
        const int n = Track(g, out);
        EXPECT_TRUE(n == 0 || n == kTiming) << seed;
    }
}

// Vertical stripes along a row: dark from each listed x to the next, light between.
TestImage Stripes(const std::vector<int>& edges) {
    TestImage image(60, 10, 255);
    for (size_t i = 0; i + 1 < edges.size(); i += 2) image.FillColumns(edges[i], edges[i + 1], 0);
    return image;
}

TEST(TrackingPointsUniversal, CentresOfTheRunsBetweenChanges) {
    const TestImage image = Stripes({4, 8, 12, 16, 20, 24, 28, 32});
    VXPoint out[10];
    float ok = -1.0f;
    // Changes at the edges 4, 8, 12 and 16: the runs between them are centred near 6,
    // 10 and 14 (a change is seen at the first sample past the edge).
    const int n = VXCommon2D::GetTrackingPointsUniversal(Pt(2, 5), Pt(18, 5), 0.5f, 3, &ok, out, image.get(), 128);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(ok, 1.0f);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(out[i].x, 6.0f + 4.0f * static_cast<float>(i), 0.5f) << i;
}

TEST(TrackingPointsUniversal, Failures) {
    VXPoint out[10];
    float ok = -1.0f;
    const TestImage regular = Stripes({4, 8, 12, 16, 20, 24, 28, 32});
    // A zero-length segment is a normal end with no point.
    EXPECT_EQ(VXCommon2D::GetTrackingPointsUniversal(Pt(5, 5), Pt(5, 5), 0.5f, 3, &ok, out, regular.get(), 128), 0);
    EXPECT_EQ(ok, 1.0f);
    // Without an expected count, four points are too many.
    EXPECT_EQ(VXCommon2D::GetTrackingPointsUniversal(Pt(2, 5), Pt(34, 5), 0.5f, 0, &ok, out, regular.get(), 128), 0);
    EXPECT_EQ(ok, 0.0f);
    EXPECT_EQ(VXCommon2D::GetTrackingPointsUniversal(Pt(2, 5), Pt(18, 5), 0.5f, 0, &ok, out, regular.get(), 128), 3);
    EXPECT_EQ(ok, 1.0f);
    // A run twice as long as the expected module fails.
    const TestImage wide = Stripes({4, 8, 12, 24, 28, 32});
    EXPECT_EQ(VXCommon2D::GetTrackingPointsUniversal(Pt(2, 5), Pt(34, 5), 0.5f, 8, &ok, out, wide.get(), 128), 0);
    EXPECT_EQ(ok, 0.0f);
    // A segment far beyond the image, and a step of zero, never walk.
    EXPECT_EQ(VXCommon2D::GetTrackingPointsUniversal(Pt(2, 5), Pt(1e30f, 5), 0.5f, 8, &ok, out, wide.get(), 128), 0);
    EXPECT_EQ(VXCommon2D::GetTrackingPointsUniversal(Pt(2, 5), Pt(30, 5), 0.0f, 8, &ok, out, wide.get(), 128), 0);
}

}  // namespace tracking_points
}  // namespace
