// Bullseye verification: ring balance of one line, round against square outlines,
// lines too close to the border, and the centring walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/FinderTestImages.h"
#include "twod/VXBullseye.h"
#include "twod/VXCommon2D.h"

namespace {
namespace bullseye {

// How far the finder's nearest corner lies from `t`.
float NearestCorner(const VXFinder& f, VXPoint t) {
    float best = 1e9f;
    for (const VXPoint& c : f.corners.corners) best = std::min(best, VXDistanceBetweenTwoPoints(c, t));
    return best;
}

TEST(Bullseye, RingBalanceOfOneLine) {
    const struct {
        const char* label;
        std::vector<float> counts;
        int expected;
    } rows[] = {
        {"even eleven", {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 1},
        {"even seven", {6, 6, 6, 6, 6, 6, 6}, 1},
        {"thin light rings", {8, 4, 8, 5, 7, 6, 7, 4, 8, 4, 8}, 1},
        {"a ring of no samples", {6, 6, 6, 0, 6, 6, 6}, 0},
        {"centre five times the rings", {6, 6, 6, 30, 6, 6, 6}, 0},
        {"centre three times the rings", {6, 6, 6, 18, 6, 6, 6}, 1},
        {"one ring 1.75 times its colour's mean", {6, 6, 6, 6, 6, 6, 6, 14, 6, 6, 6}, 1},
        {"one ring 1.9 times its colour's mean", {6, 6, 6, 6, 6, 6, 6, 16, 6, 6, 6}, 0},
        {"a jump in neighbouring ratios", {6, 6, 2, 6, 6, 6, 6}, 0},
    };
    for (const auto& row : rows) {
        std::vector<float> counts = row.counts;
        EXPECT_EQ(VXCommon2D::MaxicodeCheckFinderBuffer(counts.data(), 0, static_cast<int>(counts.size())),
                  row.expected)
            << row.label;
    }
}

// The check reads the counts from any start, wrapping round: a buffer rotated by k
// and read from k gives the same verdict as the buffer itself, whichever run lands
// at the buffer's ends.
TEST(Bullseye, RingBalanceFromAnyStart) {
    const std::vector<std::vector<float>> buffers = {
        {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {8, 4, 8, 5, 7, 6, 7, 4, 8, 4, 8}, {6, 6, 6, 30, 6, 6, 6},
        {6, 6, 6, 6, 6, 6, 6, 16, 6, 6, 6}, {6, 6, 2, 6, 6, 6, 6},           {5, 9, 5},
    };
    for (const std::vector<float>& counts : buffers) {
        const int n = static_cast<int>(counts.size());
        std::vector<float> plain = counts;
        const int expected = VXCommon2D::MaxicodeCheckFinderBuffer(plain.data(), 0, n);
        for (int k = 1; k < n; ++k) {
            std::vector<float> rotated(counts.size());
            for (int i = 0; i < n; ++i) rotated[static_cast<size_t>((i + k) % n)] = counts[static_cast<size_t>(i)];
            EXPECT_EQ(VXCommon2D::MaxicodeCheckFinderBuffer(rotated.data(), k, n), expected) << n << " rings from " << k;
            EXPECT_EQ(VXCommon2D::MaxicodeCheckFinderBuffer(rotated.data(), k - n, n), expected) << n << " rings";
        }
    }
}

// The greys one centre's checks share give every check exactly what reading the
// image gives: the shape at each threshold of a sweep, over both ring counts and in
// either order, and the corners, edges and radius of the full check. Greys kept for
// another centre are not used.
TEST(Bullseye, SharedGreysChangeNoVerdict) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 10.0f;
    o.blurSigma = 0.8f;
    const struct {
        const char* fixture;
        float centreModule;
        float radius;
        int rings;
    } symbols[] = {{"aztec-full-1", 9.5f, 27.0f, 11}, {"aztec-short", 7.5f, 21.0f, 7}};
    for (const auto& symbol : symbols) {
        const GreyImage g = Render(LoadDumpFixture(symbol.fixture), o);
        ImageView v(g);
        const VXPoint c = g.MapModule(symbol.centreModule, symbol.centreModule);
        VXBullseyeGreys greys(v.get(), c.x, c.y, 48, symbol.radius);
        VXBullseyeGreys elsewhere(v.get(), c.x + 1.0f, c.y, 48, symbol.radius);
        int squares = 0;
        for (int t = 8; t <= 248; t += 20)
            for (const auto& check : {std::make_pair(symbol.radius, symbol.rings), std::make_pair(21.0f, 7),
                                      std::make_pair(27.0f, 11)}) {
                const int plain = VXBullseyeShape(c.x, c.y, 48, check.first, check.second, v.get(), t);
                squares += plain == 4 ? 1 : 0;
                EXPECT_EQ(VXBullseyeShape(c.x, c.y, 48, check.first, check.second, v.get(), t, &greys), plain)
                    << symbol.fixture << " at " << t;
                EXPECT_EQ(VXBullseyeShape(c.x, c.y, 48, check.first, check.second, v.get(), t, &elsewhere), plain)
                    << symbol.fixture << " at " << t;
            }
        EXPECT_GT(squares, 3) << symbol.fixture;
        const VXFinder plain = VXCommon2D::CheckMaxicodeFinder(c.x, c.y, 48, symbol.radius, symbol.rings, v.get(), 128);
        const VXFinder shared = VXCheckBullseye(c.x, c.y, 48, symbol.radius, symbol.rings, v.get(), 128, &greys);
        ASSERT_EQ(plain.shape, 4) << symbol.fixture;
        EXPECT_EQ(shared.shape, plain.shape);
        EXPECT_EQ(shared.radius, plain.radius);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(shared.corners.corners[k].x, plain.corners.corners[k].x) << symbol.fixture << " corner " << k;
            EXPECT_EQ(shared.corners.corners[k].y, plain.corners.corners[k].y) << symbol.fixture << " corner " << k;
        }
        for (int k = 0; k < 96; ++k) EXPECT_EQ(shared.rayRadii[k], plain.rayRadii[k]) << symbol.fixture << " " << k;
    }
}

// The outer ends of one line through (x, y), read grey by grey: each walk counts its
// colour changes from the centre's colour and ends one step before the change that
// leaves the outermost ring. False when a walk runs out of steps first.
bool EndsReadOneByOne(const VXImage* image, float x, float y, float angle, float step, float halfSize, int rings,
                      float threshold, VXPoint* end1, VXPoint* end2) {
    const float vx = std::cos(angle) * step, vy = std::sin(angle) * step;
    const int maxSteps = static_cast<int>(2.5f * halfSize / step);
    const bool centreDark = VXIsDarkAtCentred(image, x, y, threshold);
    for (int dir : {-1, +1}) {
        const int needed = dir < 0 ? rings / 2 + 1 : rings - rings / 2;
        bool colour = centreDark, found = false;
        int changes = 0;
        for (int s = 1; s <= maxSteps && !found; ++s) {
            const float px = x + dir * s * vx, py = y + dir * s * vy;
            if (VXIsDarkAtCentred(image, px, py, threshold) == colour) continue;
            colour = !colour;
            if (++changes < needed) continue;
            found = true;
            *(dir < 0 ? end1 : end2) = VXMakePoint(x + dir * (s - 1) * vx, y + dir * (s - 1) * vy);
        }
        if (!found) return false;
    }
    return true;
}

// A line check walks in steps shorter than a pixel and keeps the pixels of the cell
// it last read: its ends are those of a walk that reads every grey anew, to the bit,
// at any angle, step and threshold, on a turned and blurred bullseye.
TEST(Bullseye, LineEndsAsReadGreyByGrey) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 17.0f;
    o.blurSigma = 0.9f;
    const GreyImage g = Render(LoadDumpFixture("aztec-full-1"), o);
    ImageView v(g);
    const VXPoint c = g.MapModule(9.5f, 9.5f);
    int compared = 0, valid = 0;
    for (float step : {0.1f, 0.25f, 0.5f})
        for (float threshold : {70.0f, 128.0f, 185.0f})
            for (int a = 0; a < 360; ++a) {
                const float angle = static_cast<float>(a) * 0.0174533f;
                VXPoint end1, end2;
                if (!EndsReadOneByOne(v.get(), c.x, c.y, angle, step, 13.5f, 11, threshold, &end1, &end2)) continue;
                const BullseyeLine line = VXCommon2D::MaxicodeVeryfyFinderLine(c.x, c.y, angle, step, 13.5f, nullptr,
                                                                               nullptr, 0, 11, v.get(), threshold);
                ++compared;
                valid += line.valid;
                EXPECT_EQ(line.end1.x, end1.x) << a << " " << step << " " << threshold;
                EXPECT_EQ(line.end1.y, end1.y) << a << " " << step << " " << threshold;
                EXPECT_EQ(line.end2.x, end2.x) << a << " " << step << " " << threshold;
                EXPECT_EQ(line.end2.y, end2.y) << a << " " << step << " " << threshold;
            }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(valid, 1000);
}

// A set of centres keeps each centre's greys apart and serves more centres than it
// keeps: a centre it dropped is read again, never from another centre's values.
TEST(Bullseye, GreysOfManyCentres) {
    const ImageView v = RoundBullseye(200, 200, 100.0f, 100.0f, 3.0f, 6);
    VXBullseyeGreysSet set;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i) {
            const float x = 97.0f + static_cast<float>(i);
            VXBullseyeGreys& greys = set.For(v.get(), x, 100.0f, 48, 27.0f);
            EXPECT_TRUE(greys.Holds(v.get(), x, 100.0f, 48));
            EXPECT_EQ(VXBullseyeShape(x, 100.0f, 48, 27.0f, 11, v.get(), 128, &greys),
                      VXBullseyeShape(x, 100.0f, 48, 27.0f, 11, v.get(), 128))
                << x;
        }
    EXPECT_EQ(VXBullseyeShape(100.0f, 100.0f, 48, 27.0f, 11, v.get(), 128), 1);
}

// The grey a check reads at step s of line j (of 48) through (x, y) in direction dir,
// read on its own: +infinity outside the image's inset.
float GreyOfStep(const VXImage* image, float x, float y, int j, int dir, int s) {
    const float angle = static_cast<float>(j * kVXPi / 48);
    const float vx = std::cos(angle) * 0.5f, vy = std::sin(angle) * 0.5f;
    const float px = x + static_cast<float>(dir * s) * vx, py = y + static_cast<float>(dir * s) * vy;
    return VXInsideInset(image, px, py) ? VXBilinearCentred(image, px, py) : INFINITY;
}

// The greys one centre's checks keep are, step by step, those read one position at a
// time, +infinity outside the inset included, and each check's verdict is the one read
// from the image: on Aztec bullseyes, across a turned checkerboard (lines refused
// early, at every threshold), and beside the frame's edge, where seven-ring lines walk
// out of the inset.
TEST(Bullseye, KeptGreysAsReadOneByOne) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 10.0f;
    o.blurSigma = 0.8f;
    const GreyImage full = Render(LoadDumpFixture("aztec-full-1"), o);
    const GreyImage compact = Render(LoadDumpFixture("aztec-short"), o);
    const float turn = 20.0f * static_cast<float>(kVXPi) / 180.0f;
    const auto checker = [&](float sx, float sy) {
        const float u = std::cos(turn) * sx + std::sin(turn) * sy, v = -std::sin(turn) * sx + std::cos(turn) * sy;
        return (static_cast<int>(std::floor(u / 3.0f)) + static_cast<int>(std::floor(v / 3.0f))) % 2 == 0;
    };
    const struct {
        const char* label;
        const ImageView view;
        std::vector<VXPoint> centres;
    } frames[] = {
        {"full", ImageView(full), {full.MapModule(9.5f, 9.5f)}},
        {"compact", ImageView(compact), {compact.MapModule(7.5f, 7.5f)}},
        {"checkerboard",
         ImageView(Supersampled(150, 120, checker, [](int n) { return 235 - n * 210 / 16; }), 150, 120),
         {{75.0f, 60.0f}, {40.3f, 52.7f}, {101.5f, 33.5f}, {18.0f, 60.0f}, {75.0f, 17.5f}}},
        {"rings beside the edge", RoundBullseye(120, 120, 14.0f, 60.0f, 3.0f, 4), {{14.0f, 60.0f}}},
    };
    int outside = 0;
    for (const auto& frame : frames)
        for (const VXPoint& c : frame.centres) {
            const VXImage* image = frame.view.get();
            VXBullseyeGreys greys(image, c.x, c.y, 48, 27.0f);
            int kept = 0;
            for (const float t : {128.0f, 60.0f, 200.0f, 96.0f, 160.0f})
                for (const auto& check : {std::make_pair(27.0f, 11), std::make_pair(21.0f, 7)}) {
                    EXPECT_EQ(VXBullseyeShape(c.x, c.y, 48, check.first, check.second, frame.view.get(), t, &greys),
                              VXBullseyeShape(c.x, c.y, 48, check.first, check.second, frame.view.get(), t))
                        << frame.label << " at (" << c.x << ", " << c.y << "), " << t << ", " << check.second;
                    for (int j = 0; j < 48; ++j)
                        for (const int dir : {-1, +1}) {
                            const std::vector<float> g = greys.Kept(j, dir);
                            kept += static_cast<int>(g.size());
                            for (size_t s = 1; s <= g.size(); ++s) {
                                const float read = GreyOfStep(image, c.x, c.y, j, dir, static_cast<int>(s));
                                outside += std::isinf(read) ? 1 : 0;
                                ASSERT_EQ(g[s - 1], read) << frame.label << " at (" << c.x << ", " << c.y
                                                          << "), line " << j << ", " << dir << ", step " << s;
                            }
                        }
                }
            EXPECT_GT(kept, 0) << frame.label << " at (" << c.x << ", " << c.y << ")";
        }
    EXPECT_GT(outside, 0);
}

TEST(Bullseye, RoundAndSquareOutlines) {
    const ImageView round = RoundBullseye(120, 120, 60.0f, 60.0f, 3.0f, 6);
    EXPECT_EQ(VXCommon2D::CheckMaxicodeFinder(60.0f, 60.0f, 48, 27.0f, 11, round.get(), 128).shape, 1);

    RenderOptions o;
    o.moduleSize = 3.0f;
    const ModuleMatrix m = LoadDumpFixture("aztec-full-1");
    const GreyImage g = Render(m, o);
    const ImageView square(g);
    const VXPoint centre = g.MapModule(9.5f, 9.5f);
    const VXFinder f = VXCommon2D::CheckMaxicodeFinder(centre.x, centre.y, 48, 27.0f, 11, square.get(), 128);
    ASSERT_EQ(f.shape, 4);
    // Corners at the outer edge of the eleventh ring, 5.5 modules from the centre.
    const VXPoint truth[4] = {g.MapModule(4, 4), g.MapModule(15, 4), g.MapModule(15, 15), g.MapModule(4, 15)};
    for (const VXPoint& t : truth) EXPECT_LE(NearestCorner(f, t), 0.8f);
    // Each half-ray's edge lies at its recorded radius from the centre.
    for (int k = 0; k < 96; k += 7)
        EXPECT_NEAR(VXDistanceBetweenTwoPoints(f.rayEdges[k], centre), f.rayRadii[k], 1e-3f) << k;

    // The same square through seven rings also has four corners, 3.5 modules out.
    EXPECT_EQ(VXCommon2D::CheckMaxicodeFinder(centre.x, centre.y, 48, 21.0f, 7, square.get(), 128).shape, 4);
}

// Blur rounds a small square's corners off: three half-rays away they stand out by
// about a pixel, and the second look, six half-rays away, finds them. Rings drawn
// round, or seen at a slant as ellipses, stay round under both.
TEST(Bullseye, CornersRoundedByBlur) {
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.blurSigma = 1.4f;
    o.rotationDeg = 10.0f;
    const GreyImage g = Render(LoadDumpFixture("aztec-short"), o);  // compact, 15 modules
    const ImageView v(g);
    const VXPoint centre = g.MapModule(7.5f, 7.5f);
    // The blurred one-module centre reads dark from 140 on.
    const VXFinder f = VXCommon2D::CheckMaxicodeFinder(centre.x, centre.y, 48, 21.0f, 7, v.get(), 140);
    ASSERT_EQ(f.shape, 4);
    // The rounded corners lie on the diagonals, a little inside the square's own
    // corners 3.5 modules out.
    const VXPoint truth[4] = {g.MapModule(4, 4), g.MapModule(11, 4), g.MapModule(11, 11), g.MapModule(4, 11)};
    for (const VXPoint& t : truth) EXPECT_LE(NearestCorner(f, t), 2.5f);

    for (const float aspect : {1.0f, 0.9f, 0.75f}) {
        const ImageView rings = RoundBullseye(160, 160, 80.0f, 80.0f, 4.0f, 6, aspect);
        EXPECT_EQ(VXCommon2D::CheckMaxicodeFinder(80.0f, 80.0f, 48, 36.0f, 11, rings.get(), 128).shape, 1) << aspect;
        EXPECT_EQ(VXCommon2D::CheckMaxicodeFinder(80.0f, 80.0f, 48, 28.0f, 7, rings.get(), 128).shape, 1) << aspect;
    }
}

TEST(Bullseye, UnreadableDirectionsAcrossTheRings) {
    // A dark wedge from the centre makes every line through it unreadable: up to six
    // lines in a row are bridged from the lines read on either side, and the corners
    // stay where they are. Seven lines in a row give no bullseye, and neither does a
    // long gap at a corner, whose place could only be guessed.
    RenderOptions o;
    o.moduleSize = 3.0f;
    o.rotationDeg = 20.0f;
    const GreyImage clean = Render(LoadDumpFixture("aztec-full-1"), o);
    const VXPoint centre = clean.MapModule(9.5f, 9.5f);
    const VXPoint truth[4] = {clean.MapModule(4, 4), clean.MapModule(15, 4), clean.MapModule(15, 15),
                              clean.MapModule(4, 15)};
    const VXPoint side = clean.MapModule(0, 9.5f), corner = clean.MapModule(0, 0);
    const struct {
        float degrees;
        VXPoint towards;
        int shape;
    } rows[] = {
        {2.0f, side, 4}, {8.0f, side, 4}, {14.0f, side, 4}, {20.0f, side, 4}, {30.0f, side, 0}, {12.0f, corner, 0},
    };
    for (const auto& row : rows) {
        GreyImage g = clean;
        DarkWedge(g, centre, row.towards, row.degrees, 7.0f * o.moduleSize);
        const ImageView v(g);
        const VXFinder f = VXCommon2D::CheckMaxicodeFinder(centre.x, centre.y, 48, 27.0f, 11, v.get(), 128);
        EXPECT_EQ(f.shape, row.shape) << row.degrees << " degrees";
        if (f.shape != 4) continue;
        for (const VXPoint& t : truth) EXPECT_LE(NearestCorner(f, t), 0.8f) << row.degrees << " degrees";
    }
}

TEST(Bullseye, LinesNeedRoomAroundTheCentre) {
    // Half of 2.5 times half the expected radius of 7 modules: 4.375 modules of room.
    const ImageView v = RoundBullseye(120, 120, 60.0f, 60.0f, 3.0f, 4);
    float cx = 0.0f, cy = 0.0f;
    const BullseyeLine ok = VXCommon2D::MaxicodeVeryfyFinderLine(60.0f, 60.0f, 0.3f, 0.5f, 10.5f, &cx, &cy, 0, 7,
                                                                 v.get(), 128);
    EXPECT_EQ(ok.valid, 1);
    EXPECT_NEAR(cx, 60.0f, 0.5f);
    EXPECT_NEAR(ok.length, 10.5f, 0.5f);  // 3.5 modules each way, times the step of 0.5
    const ImageView edge = RoundBullseye(120, 120, 12.0f, 60.0f, 3.0f, 4);
    EXPECT_EQ(VXCommon2D::MaxicodeVeryfyFinderLine(12.0f, 60.0f, 0.3f, 0.5f, 10.5f, &cx, &cy, 0, 7, edge.get(), 128)
                  .valid,
              0);
    const ImageView room = RoundBullseye(120, 120, 14.0f, 60.0f, 3.0f, 4);
    EXPECT_EQ(VXCommon2D::MaxicodeVeryfyFinderLine(14.0f, 60.0f, 0.3f, 0.5f, 10.5f, &cx, &cy, 0, 7, room.get(), 128)
                  .valid,
              1);
}

TEST(Bullseye, CentringWalksToTheMiddleOfItsArea) {
    std::vector<uint8_t> px(static_cast<size_t>(60) * 60, 230);
    for (int y = 20; y < 32; ++y)
        for (int x = 10; x < 40; ++x) px[static_cast<size_t>(y) * 60 + x] = 20;
    const ImageView v(px, 60, 60);
    // The dark block covers [10, 40) x [20, 32): its middle is (25, 26).
    const VXPoint p = VXCommon2D::FindBetterCenter(v.get(), 14.0f, 22.0f, 0.25f, 0.0f, 128);
    EXPECT_NEAR(p.x, 25.0f, 0.3f);
    EXPECT_NEAR(p.y, 26.0f, 0.3f);
}

}  // namespace bullseye
}  // namespace
