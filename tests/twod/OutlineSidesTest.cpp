// Whether an outline's four sides show a Data Matrix finder (the solid L and the clock
// tracks), which the QR boundary road takes as no QR: the rule on sides written module
// by module, and on outlines grown around rendered Data Matrix and QR symbols.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "core/ImageForTests.h"
#include "core/VXPi.h"
#include "core/VXRectangles.h"
#include "records/Config.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "support/SpoiltSymbols.h"
#include "twod/VXCommon2D.h"
#include "twod/VXOutlineSides.h"

namespace {
namespace outline_sides {

// A side read from modules written as '1' (the symbol's colour) and '0' (the
// ground's), each `px` samples long.
VXSideColours Side(const std::string& modules, int px) {
    VXSideColours side;
    for (const char m : modules) side.insert(side.end(), static_cast<size_t>(px), m == '1' ? 1 : 0);
    return side;
}

// A clock track of `n` modules from the end at the solid L: the symbol's colour first.
std::string ClockModules(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i % 2 == 0 ? '1' : '0';
    return s;
}

std::string Solid(int n) { return std::string(static_cast<size_t>(n), '1'); }

// A clock track of `n` modules read under a threshold that widens the symbol's
// modules: `symbol` samples each, the ground's `ground`.
VXSideColours Widened(int n, int symbol, int ground) {
    VXSideColours side;
    for (int i = 0; i < n; ++i)
        side.insert(side.end(), static_cast<size_t>(i % 2 == 0 ? symbol : ground), static_cast<uint8_t>(i % 2 == 0));
    return side;
}

// `side` with the sample at `at` of the other colour.
VXSideColours Speck(VXSideColours side, size_t at) {
    side[at] = static_cast<uint8_t>(side[at] == 0);
    return side;
}

struct Case {
    const char* what;
    std::array<VXSideColours, 4> sides;  // the solid L on sides 0 and 1 where there is one
    bool shows;
};

TEST(OutlineSides, TheSolidLAndClockTracksOfADataMatrixAndNothingElse) {
    // A QR's outer rows: a finder's 7-module edge, its separator, then data (here as
    // alike to a clock track as data can be) and the other finder.
    const std::string qrV1TopRow = "1111111" "0" "10101" "0" "1111111";
    const std::string qrV1RightColumn = "1111111" "0" "1010101010101";
    // Version 4 (33 modules): the edge and runs of two modules, the most runs a side
    // holding a 7-module run can have and still pass the longest-run test.
    const std::string qrV4Side = "1111111" "00" "11" "00" "11" "00" "11" "00" "11" "00" "11" "00" "11" "00";
    // The edge of a Micro QR's finder, its separator and its timing pattern.
    const std::string microTopRow = "1111111" "0" "10101";
    // A finder edge a light scratch cuts into 3 + 1 + 3 modules, the data alternating.
    const std::string scratchedEdge = "111" "0" "111" "0" "1010101010101";
    const VXSideColours solid20 = Side(Solid(20), 3), clock20 = Side(ClockModules(20), 3);
    const VXSideColours solid21 = Side(Solid(21), 3), clock21 = Side(ClockModules(21), 3);
    const Case kCases[] = {
        {"Data Matrix 20 x 20 at 3 px", {solid20, solid20, clock20, clock20}, true},
        {"Data Matrix 10 x 10 at 2 px",
         {Side(Solid(10), 2), Side(Solid(10), 2), Side(ClockModules(10), 2), Side(ClockModules(10), 2)}, true},
        {"Data Matrix 8 x 18: the short clock track of 8 modules",
         {Side(Solid(18), 4), Side(Solid(8), 4), Side(ClockModules(18), 4), Side(ClockModules(8), 4)}, true},
        {"clock modules of the symbol's colour read 4 px wide, the others 2 px",
         {solid20, solid20, Widened(20, 4, 2), Widened(20, 4, 2)}, true},
        {"a solid bar with one module flipped",
         {Side(Solid(9) + "0" + Solid(11), 3), solid21, clock21, clock21}, true},
        {"a solid bar with two modules of the ground's colour (a QR row's two separators)",
         {Side(Solid(7) + "0" + Solid(5) + "0" + Solid(7), 3), solid21, clock21, clock21}, false},
        {"a clock track holding a QR version 1 top row", {solid21, solid21, Side(qrV1TopRow, 3), clock21}, false},
        {"a clock track holding a QR version 1 right column",
         {solid21, solid21, clock21, Side(qrV1RightColumn, 3)}, false},
        {"a clock track holding a QR version 4 side of runs of two",
         {Side(Solid(33), 3), Side(Solid(33), 3), Side(qrV4Side, 3), Side(ClockModules(33), 3)}, false},
        {"a clock track holding a scratched finder edge", {solid21, solid21, clock21, Side(scratchedEdge, 3)}, false},
        {"a clock track holding a Micro QR's finder edge and timing",
         {Side(Solid(13), 4), Side(Solid(13), 4), Side(microTopRow, 4), Side(ClockModules(13), 4)}, false},
        {"a clock track two of whose modules flipped into a run of three",
         {solid20, solid20, Side("1010111010" "1010101010", 3), clock20}, false},
        {"a clock track at 4 px split by a one-sample speck",
         {solid20, solid20, Speck(Side(ClockModules(20), 4), 4 * 10 + 1), clock20}, false},
        {"a speck in the first module of a clock track", {solid20, solid20, Speck(clock20, 0), clock20}, true},
        {"clock tracks of 7 modules",
         {Side(Solid(7), 4), Side(Solid(7), 4), Side("1010101", 4), Side("1010101", 4)}, false},
        {"solid sides facing each other (a linear barcode between two bars)",
         {solid20, clock20, solid20, clock20}, false},
        {"four solid sides (a bullseye's ring)", {solid20, solid20, solid20, solid20}, false},
        {"four clock tracks", {clock20, clock20, clock20, clock20}, false},
        {"no samples", {VXSideColours(), VXSideColours(), VXSideColours(), VXSideColours()}, false},
    };
    for (const Case& c : kCases) {
        // The L may lie on any two neighbouring sides.
        for (size_t turn = 0; turn < 4; ++turn) {
            std::array<VXSideColours, 4> turned;
            for (size_t k = 0; k < 4; ++k) turned[(k + turn) % 4] = c.sides[k];
            EXPECT_EQ(VXSidesShowDatamatrixFinder(turned), c.shows) << c.what << ", turned " << turn;
        }
    }
}

// The outline the QR boundary road is given: grown from the middle of a region round
// the symbol, as the engine grows it; `found` 0 unless aligned, as the road asks.
Boundary2DResult GrownOutline(const TestImage& image, const GreyImage& g, float degrees) {
    // Turning the picture clockwise by t turns the symbol's sides to -t.
    const float angle = std::fmod(-degrees + 360.0f, 90.0f) * kVXPiF / 180.0f;
    VXRegion region = RegionAroundCorners(g.corners, angle);
    NSVexilon::Config config;
    Boundary2DResult b = VXCommon2D::DetectBoundaries(&config, image.get(), &region, 25.0f, 128, -1);
    if (b.aligned == 0) b.found = 0;
    return b;
}

TEST(OutlineSides, GrownRoundADataMatrixButNotRoundAQR) {
    const SymbolView kViews[] = {
        {"upright", 0.0f, false, false},
        {"turned 30", 30.0f, false, false},
        {"light on dark, turned 200", 200.0f, false, true},
    };
    for (const SymbolView& v : kViews) {
        for (const char* dm : {"dm-10x10", "dm-20x20", "dm-40x40"}) {
            const GreyImage g = Render(LoadDumpFixture(dm), ViewOptions(v, 4.0f, 6.0f));
            const TestImage image(g);
            const Boundary2DResult b = GrownOutline(image, g, v.degrees);
            ASSERT_EQ(b.found, 1) << dm << " " << v.label;
            EXPECT_TRUE(VXOutlineShowsDatamatrixFinder(image.get(), b.quad, b.polarity)) << dm << " " << v.label;
        }
        for (const char* qr : {"qr-v2-Q-m2-byte", "qr-v7-L-m4-utf8"}) {
            const ModuleMatrix m = LoadDumpFixture(qr);
            const RenderOptions o = ViewOptions(v, 4.0f, 6.0f);
            // Whole, every finder inked over, every finder rubbed out.
            for (int spoil = 0; spoil < 3; ++spoil) {
                GreyImage g = Render(m, o);
                const bool dark = (spoil == 1) != o.invert;
                for (const auto& f : {std::array<int, 2>{0, 0}, std::array<int, 2>{m.width - 7, 0},
                                      std::array<int, 2>{0, m.width - 7}})
                    if (spoil > 0) PaintModules(g, f[0], f[1], 7, 7, dark ? 0 : 255);
                const TestImage image(g);
                const Boundary2DResult b = GrownOutline(image, g, v.degrees);
                const std::string where = std::string(qr) + " " + v.label + " spoilt " + std::to_string(spoil);
                if (b.found == 0) continue;  // the road is not taken
                EXPECT_FALSE(VXOutlineShowsDatamatrixFinder(image.get(), b.quad, b.polarity)) << where;
            }
        }
    }
}

TEST(OutlineSides, OutlinesOfNoUseShowNothing) {
    const GreyImage g = Render(LoadDumpFixture("dm-20x20"), ViewOptions({"upright", 0.0f, false, false}, 4.0f, 6.0f));
    const TestImage image(g);
    const Boundary2DResult b = GrownOutline(image, g, 0.0f);
    ASSERT_EQ(b.found, 1);
    ASSERT_TRUE(VXOutlineShowsDatamatrixFinder(image.get(), b.quad, b.polarity));
    // The polarity not determined, or the other one: no symbol's colour to read.
    EXPECT_FALSE(VXOutlineShowsDatamatrixFinder(image.get(), b.quad, -1));
    EXPECT_FALSE(VXOutlineShowsDatamatrixFinder(image.get(), b.quad, 1 - b.polarity));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 1e30f;
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
    const std::array<std::array<VXPoint, 4>, 5> quads = {{
        {{{30, 30}, {30, 30}, {30, 30}, {30, 30}}},                 // one point
        {{{nan, 20}, {60, 20}, {60, 60}, {20, 60}}},                 // not a number
        {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}},      // far beyond the frame
        {{{-3 * w, -3 * h}, {4 * w, -3 * h}, {4 * w, 4 * h}, {-3 * w, 4 * h}}},  // all ground
        {{{0, 0}, {w, 0}, {w, h}, {0, h}}},                          // the frame's light margin
    }};
    for (size_t i = 0; i < quads.size(); ++i) {
        VXQuad q;
        for (int k = 0; k < 4; ++k) q.corners[k] = quads[i][static_cast<size_t>(k)];
        for (const int polarity : {0, 1}) EXPECT_FALSE(VXOutlineShowsDatamatrixFinder(image.get(), q, polarity)) << i;
    }
    EXPECT_FALSE(VXOutlineShowsDatamatrixFinder(nullptr, b.quad, 0));
}

}  // namespace outline_sides
}  // namespace
