// 2D boundary detection on rendered square symbols: grown from the region's centre
// and fitted to the symbol's outer edge, upright and turned, dark and light, at every
// speed, with a margin that ends the frame and flush with the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/ImageForTests.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXRectangles.h"
#include "records/Config.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/VXCommon2D.h"

namespace {
namespace boundary {

struct Scene {
    GreyImage image;
    VXRegion region;
};

// A version 2 QR symbol (any square symbol would do) of 4-pixel modules turned by
// `degrees`, and a region a little larger than it, as the localiser gives, whose
// dominant angle matches the symbol's edges.
Scene Square(float degrees, bool invert, float quietZone = 6.0f, const char* fixture = "qr-v2-L-m0-numeric",
             float moduleSize = 4.0f, float blurSigma = 0.0f) {
    RenderOptions o;
    o.moduleSize = moduleSize;
    o.blurSigma = blurSigma;
    o.quietZone = quietZone;
    o.rotationDeg = degrees;
    o.invert = invert;
    Scene s;
    s.image = Render(LoadDumpFixture(fixture), o);
    // Turning the picture clockwise by t turns the symbol's sides to -t, the same
    // square sides as (90 - t) degrees.
    const float angle = std::fmod(-degrees + 360.0f, 90.0f) * kVXPiF / 180.0f;
    s.region = RegionAroundCorners(s.image.corners, angle);
    return s;
}

// Every found corner lies within five eighths of a module of one of the symbol's true
// corners, each used once (a corner whose modules are light is found by the lines of
// its sides); the boundary is in pixel-index coordinates, the rendering in
// pixel-centre ones.
void ExpectCorners(const Boundary2DResult& b, const GreyImage& g, const std::string& where) {
    bool used[4] = {};
    for (const VXPoint& c : b.quad.corners) {
        int nearest = -1;
        float best = 1e9f;
        for (int k = 0; k < 4; ++k) {
            const float d = VXDistanceBetweenTwoPoints(c, Pt(g.corners[k].x - 0.5f, g.corners[k].y - 0.5f));
            if (!used[k] && d < best) best = d, nearest = k;
        }
        ASSERT_GE(nearest, 0) << where;
        used[nearest] = true;
        EXPECT_LE(best, 2.5f) << where << " corner (" << c.x << ", " << c.y << ")";
    }
}

TEST(DetectBoundaries, FitsTheOutlineOfDarkAndLightSymbols) {
    NSVexilon::Config config;
    for (const float degrees : {0.0f, 20.0f, 45.0f, 80.0f}) {
        for (const bool invert : {false, true}) {
            Scene s = Square(degrees, invert);
            TestImage image(s.image);
            const std::string where = std::to_string(degrees) + (invert ? " light" : " dark");
            const Boundary2DResult b = VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 25.0f, 128, -1);
            ASSERT_EQ(b.found, 1) << where;
            EXPECT_EQ(b.aligned, 1) << where;
            EXPECT_EQ(b.quad.valid, 1) << where;
            EXPECT_EQ(b.polarity, invert ? 1 : 0) << where;
            EXPECT_EQ(b.columns, 0) << where;
            ExpectCorners(b, s.image, where);
        }
    }
}

TEST(DetectBoundaries, EverySpeedAndAGivenPolarity) {
    for (const int speed : {0, 1, 2, 7}) {
        NSVexilon::Config config;
        config.decodingSpeed = speed;
        Scene s = Square(30.0f, false);
        TestImage image(s.image);
        const Boundary2DResult b = VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 25.0f, 128, 0);
        ASSERT_EQ(b.aligned, 1) << speed;
        ExpectCorners(b, s.image, "speed " + std::to_string(speed));
    }
    // Asked for light modules only, a dark symbol gives nothing.
    NSVexilon::Config config;
    Scene s = Square(0.0f, false);
    TestImage image(s.image);
    const Boundary2DResult b = VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 25.0f, 128, 1);
    EXPECT_EQ(b.found, 0);
    EXPECT_EQ(b.polarity, -1);
}

// The frame as Square's image, in a working image 40 pixels wider and taller whose
// padding repeats the frame's last column and row (or in the frame alone).
TestImage Padded(const GreyImage& frame, int pad) {
    GreyImage padded = frame;
    padded.width += pad;
    padded.height += pad;
    padded.pixels.assign(static_cast<size_t>(padded.width) * padded.height, 0);
    for (int y = 0; y < padded.height; ++y)
        for (int x = 0; x < padded.width; ++x)
            padded.pixels[static_cast<size_t>(y) * padded.width + x] =
                frame.At(std::min(x, frame.width - 1), std::min(y, frame.height - 1));
    TestImage image(padded);
    image.get()->frame = VXFrameExtent{frame.width, frame.height};
    return image;
}

// Growing through kept sides gives what growing afresh gives, to the last bit, while
// the thresholds of an attempt grow the same square again and again, when the square
// or the image changes between calls (two symbols taken in turn, one of them in a
// padded working image), and after the sides are released: dark and light symbols,
// blurred so that their edge pixels lie between the thresholds, of modules wide enough
// that the probes walk further than a few pixels.
TEST(DetectBoundaries, ThroughKeptSidesAsAfresh) {
    NSVexilon::Config config;
    const int thresholds[] = {128, 168, 88, 128, 148, 108, 240, 20};
    int aligned = 0;
    for (const bool invert : {false, true}) {
        const Scene scenes[2] = {Square(17.0f, invert, 4.0f, "qr-v2-L-m0-numeric", 7.0f, 1.5f), Square(0.0f, invert)};
        TestImage first(scenes[0].image);
        TestImage second = Padded(scenes[1].image, 24);
        VXImage* images[2] = {first.get(), second.get()};
        VXBoundarySides kept;
        int call = 0;
        for (const int polarity : {-1, invert ? 1 : 0}) {
            for (const int t : thresholds) {
                // Each image twice in a row, then the other; the sides released now and then.
                for (int k = 0; k < 4; ++k, ++call) {
                    const int which = (k / 2) % 2;
                    if (call % 11 == 10) kept.Release();
                    VXRegion region = scenes[which].region;
                    const Boundary2DResult fresh =
                        VXCommon2D::DetectBoundaries(&config, images[which], &region, 25.0f, t, polarity);
                    const Boundary2DResult again =
                        VXCommon2D::DetectBoundaries(&config, images[which], &region, 25.0f, t, polarity, &kept);
                    const std::string where = std::string(invert ? "light" : "dark") + ", image " +
                                              std::to_string(which) + ", polarity " + std::to_string(polarity) +
                                              ", threshold " + std::to_string(t);
                    ASSERT_EQ(again.found, fresh.found) << where;
                    ASSERT_EQ(again.aligned, fresh.aligned) << where;
                    ASSERT_EQ(again.polarity, fresh.polarity) << where;
                    ASSERT_EQ(std::memcmp(&again.quad, &fresh.quad, sizeof fresh.quad), 0) << where;
                    aligned += fresh.aligned;
                }
            }
        }
    }
    EXPECT_GE(aligned, 40);
}

// A Data Matrix flush with the frame: the frame's edge stands for its margin, and the
// sides close just beyond it, on the symbol's solid bars and clock tracks. The edge
// gives no colour: a light symbol on dark closes a square of dark pixels there as
// well, and is found when its polarity is asked for. The working image's padding
// beyond the frame is the margin too.
TEST(DetectBoundaries, ClosesOnASymbolFlushWithTheFrame) {
    NSVexilon::Config config;
    for (const bool invert : {false, true}) {
        for (const int pad : {0, 40}) {
            Scene s = Square(0.0f, invert, 0.0f, "dm-24x24");
            const std::string where = std::string(invert ? "light" : "dark") + ", padding " + std::to_string(pad);
            TestImage image = Padded(s.image, pad);
            const Boundary2DResult b =
                VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 25.0f, 128, invert ? 1 : -1);
            ASSERT_EQ(b.found, 1) << where;
            EXPECT_EQ(b.polarity, invert ? 1 : 0) << where;
            ExpectCorners(b, s.image, where);
        }
    }
}

// Whether every found corner lies within 2.5 pixels of one of the symbol's true ones.
bool OnTheCorners(const Boundary2DResult& b, const GreyImage& g) {
    if (b.found != 1) return false;
    for (const VXPoint& c : b.quad.corners) {
        float best = 1e9f;
        for (const VXPoint& t : g.corners) best = std::min(best, VXDistanceBetweenTwoPoints(c, Pt(t.x - 0.5f, t.y - 0.5f)));
        if (best > 2.5f) return false;
    }
    return true;
}

// Data Matrix symbols flush with the frame whose data the plain growth takes for their
// outline: a row of modules light but for the solid bar it crosses (x), such a row and
// column meeting at the corner of the L (SX), a solid bar on the frame's edge with dark
// modules next to most of it (the 8 x 18). Noting changes nothing of the plain growth
// and tells each time it misses the outline; grown across the data, every turn is
// found on the symbol's corners, and so is the symbol with a margin (which no side
// crosses).
TEST(DetectBoundaries, AcrossTheDataOfADataMatrix) {
    NSVexilon::Config config;
    for (const char* fixture : {"dm-x", "dm-sx", "dm-8x18-qesp"}) {
        int missed = 0;
        for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
            for (const float margin : {0.0f, 4.0f}) {
                const std::string where = std::string(fixture) + " turned " + std::to_string(degrees) + ", margin " +
                                          std::to_string(margin);
                Scene s = Square(degrees, false, margin, fixture);
                TestImage image(s.image);
                const Boundary2DResult plain =
                    VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 12.5f, 128, -1);
                VXGrowthAcrossData noted;
                const Boundary2DResult noting =
                    VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 12.5f, 128, -1, nullptr, &noted);
                ASSERT_EQ(noting.found, plain.found) << where;
                ASSERT_EQ(std::memcmp(&noting.quad, &plain.quad, sizeof plain.quad), 0) << where;
                if (!OnTheCorners(plain, s.image)) {
                    ++missed;
                    EXPECT_TRUE(noted.differs) << where;
                }
                VXGrowthAcrossData applied;
                applied.applied = true;
                const Boundary2DResult across =
                    VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 12.5f, 128, -1, nullptr, &applied);
                ASSERT_EQ(across.found, 1) << where;
                EXPECT_EQ(across.polarity, 0) << where;
                ExpectCorners(across, s.image, where);
            }
        }
        EXPECT_GE(missed, 1) << fixture;
    }
}

// The frame's edge closes a side only on a solid bar or a clock track, as a square
// symbol's outer modules: a side that runs to the edge through a textured ground, or
// along a QR symbol's outer row (its finders lead to it), runs on off the frame and
// the polarity fails, as it did before the frame's edge stood for a margin; also when
// the growth crosses a symbol's data.
TEST(DetectBoundaries, AGroundRunningOffTheFrameDoesNotCloseThere) {
    NSVexilon::Config config;
    GreyImage ground;
    ground.width = 200;
    ground.height = 160;
    ground.pixels.resize(static_cast<size_t>(ground.width) * ground.height);
    for (int y = 0; y < ground.height; ++y)
        for (int x = 0; x < ground.width; ++x) {
            // Blobs of 1 to 8 pixels, dark or light by a hash of their place.
            const uint32_t cell = 1 + static_cast<uint32_t>((x / 9 + y / 7) % 8);
            const uint32_t blob = (static_cast<uint32_t>(x) / cell * 73856093u) ^
                                  (static_cast<uint32_t>(y) / cell * 19349663u);
            ground.pixels[static_cast<size_t>(y) * ground.width + x] = (blob >> 7) % 2 != 0 ? 40 : 210;
        }
    TestImage image(ground);
    VXRegion whole = RegionBox(0, 0, 200, 160, 1, 0.3f);
    VXUpdateRegionLimits(&whole);
    EXPECT_EQ(VXCommon2D::DetectBoundaries(&config, image.get(), &whole, 12.5f, 128, -1).found, 0);
    // Nor when the growth takes a symbol's data into account.
    VXGrowthAcrossData applied;
    applied.applied = true;
    EXPECT_EQ(VXCommon2D::DetectBoundaries(&config, image.get(), &whole, 12.5f, 128, -1, nullptr, &applied).found, 0);

    Scene qr = Square(0.0f, false, 0.0f);
    TestImage flushQR = Padded(qr.image, 0);
    EXPECT_EQ(VXCommon2D::DetectBoundaries(&config, flushQR.get(), &qr.region, 25.0f, 128, 0).found, 0);
}

// A margin of one module, or of one pixel, is all the frame has around the symbol: the
// sides close on it. A light symbol's dark margin reaching the frame's edge closes a
// dark square there, beyond the frame; the light polarity closes inside it, on the
// symbol, and is taken.
TEST(DetectBoundaries, ClosesOnAMarginThatEndsTheFrame) {
    for (const int speed : {0, 1, 2}) {
        NSVexilon::Config config;
        config.decodingSpeed = speed;
        for (const float degrees : {0.0f, 20.0f}) {
            for (const bool invert : {false, true}) {
                for (const float margin : {1.0f, 0.25f}) {
                    Scene s = Square(degrees, invert, margin);
                    TestImage image(s.image);
                    const std::string where = "speed " + std::to_string(speed) + " at " + std::to_string(degrees) +
                                              (invert ? " light" : " dark") + " margin " + std::to_string(margin);
                    const Boundary2DResult b =
                        VXCommon2D::DetectBoundaries(&config, image.get(), &s.region, 25.0f, 128, -1);
                    EXPECT_EQ(b.found, 1) << where;
                    if (b.found != 1) continue;
                    EXPECT_EQ(b.polarity, invert ? 1 : 0) << where;
                    ExpectCorners(b, s.image, where);
                }
            }
        }
    }
}

// A 10 x 10 Data Matrix with one module of margin fills its frame, and the region is
// the whole frame: a side that passes the symbol's edge lands up to a step beyond the
// frame, beyond the region's enlargement too on a 12 px frame, where the margin lies.
// (At Slow, 1 px modules leave a side of the small start square on a line without
// symbol pixels, which ends the growth before any edge is reached.)
TEST(DetectBoundaries, ClosesOnASymbolFillingATinyFrame) {
    struct Row {
        int speed;
        float module;
    };
    for (const Row row : {Row{0, 1.0f}, Row{1, 1.0f}, Row{0, 2.0f}, Row{1, 2.0f}, Row{2, 2.0f}}) {
        NSVexilon::Config config;
        config.decodingSpeed = row.speed;
        RenderOptions o;
        o.moduleSize = row.module;
        o.quietZone = 1.0f;
        const GreyImage g = Render(LoadDumpFixture("dm-10x10"), o);
        VXRegion region = RegionBox(0, 0, static_cast<float>(g.width), static_cast<float>(g.height), 1, 0.1f, 0.0f);
        VXUpdateRegionLimits(&region);
        TestImage image(g);
        const std::string where = "speed " + std::to_string(row.speed) + ", " + std::to_string(row.module) + " px";
        const Boundary2DResult b = VXCommon2D::DetectBoundaries(&config, image.get(), &region, 12.5f, 128, -1);
        EXPECT_EQ(b.found, 1) << where;
        if (b.found != 1) continue;
        EXPECT_EQ(b.polarity, 0) << where;
        ExpectCorners(b, g, where);
    }
}

TEST(AlignBoundaryByProximity, NeedsAnEdgeOnEverySide) {
    TestImage blank(100, 100, 255);
    VXPoint corners[4] = {Pt(27, 27), Pt(72, 27), Pt(72, 72), Pt(27, 72)};
    EXPECT_EQ(VXCommon2D::AlignBoundaryByProximity(corners, blank.get(), 128, 0).valid, 0);

    // A dark square from 30 to 70, within reach of every side (an eighth of the way to
    // the opposite one): every side, upright ones included, is found.
    TestImage square(100, 100, 255);
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x) square.Set(x, y, 0);
    const VXQuad q = VXCommon2D::AlignBoundaryByProximity(corners, square.get(), 128, 0);
    ASSERT_EQ(q.valid, 1);
    const VXPoint expected[4] = {Pt(30, 30), Pt(69, 30), Pt(69, 69), Pt(30, 69)};
    for (int k = 0; k < 4; ++k) EXPECT_LE(VXDistanceBetweenTwoPoints(q.corners[k], expected[k]), 1.0f) << k;
}

// Fitting at several thresholds at once, the probes sampled once and a side's line
// kept while its probes meet the same positions, gives what a fit at each threshold
// alone gives, to the last bit, on a blurred turned symbol whose edge pixels lie
// between the thresholds; dark on light and light on dark. The thresholds repeat and
// come back after others.
TEST(AlignBoundaryByProximity, AtSeveralThresholdsAsAtEachAlone) {
    const int thresholds[] = {128, 168, 88, 148, 108, 138, 118, 158, 98, 20, 240, 240, 128, 20};
    constexpr int kCount = static_cast<int>(sizeof thresholds / sizeof thresholds[0]);
    for (const bool invert : {false, true}) {
        RenderOptions o;
        o.moduleSize = 4.0f;
        o.quietZone = 3.0f;
        o.rotationDeg = 11.0f;
        o.blurSigma = 1.5f;
        o.invert = invert;
        const GreyImage g = Render(LoadDumpFixture("qr-v2-L-m0-numeric"), o);
        TestImage image(g);
        // A margin about a module outside the symbol's corners.
        VXPoint centre = Pt(0, 0);
        for (const VXPoint& c : g.corners) centre = Pt(centre.x + c.x / 4.0f, centre.y + c.y / 4.0f);
        VXPoint margin[4];
        for (int k = 0; k < 4; ++k)
            margin[k] = Pt(centre.x + 1.15f * (g.corners[k].x - centre.x), centre.y + 1.15f * (g.corners[k].y - centre.y));

        VXQuad together[kCount];
        VXCommon2D::AlignBoundaryByProximity(margin, image.get(), thresholds, kCount, invert ? 1 : 0, together);
        int valid = 0;
        for (int t = 0; t < kCount; ++t) {
            const std::string where = std::string(invert ? "light" : "dark") + ", threshold " +
                                      std::to_string(thresholds[t]);
            const VXQuad alone =
                VXCommon2D::AlignBoundaryByProximity(margin, image.get(), thresholds[t], invert ? 1 : 0);
            ASSERT_EQ(together[t].valid, alone.valid) << where;
            valid += alone.valid;
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(together[t].corners[k].x, alone.corners[k].x) << where << ", corner " << k;
                EXPECT_EQ(together[t].corners[k].y, alone.corners[k].y) << where << ", corner " << k;
            }
        }
        EXPECT_GE(valid, 5) << (invert ? "light" : "dark");
    }
}

}  // namespace boundary
}  // namespace
