// QR symbols whose finder is smudged, so that no finder triplet forms: read end to end
// from the symbol's outline, in several versions (with and without alignment
// patterns), turned, mirrored and light on dark. And the rules of that road on a
// located outline: the boundary's polarity decides the colour, a disabled QR reads
// nothing.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/ImageForTests.h"
#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "support/SpoiltSymbols.h"
#include "twod/QRGrid.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"

namespace {
namespace qr_boundary_end_to_end {

// How a finder is spoilt.
enum class Smudge {
    Blot,  // inked over: the 7 x 7 pattern one square of the modules' colour
    Smear  // rubbed: the pattern a flat grey between the two colours
};

// Spoils finder f (0 top-left, 1 top-right, 2 bottom-left) of an n x n symbol.
void SpoilFinder(GreyImage& g, int n, int f, Smudge how, bool inverted) {
    const int origins[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};
    const uint8_t blot = inverted ? 255 : 0;
    const uint8_t smear = inverted ? 145 : 110;
    PaintModules(g, origins[f][0], origins[f][1], 7, 7, how == Smudge::Blot ? blot : smear);
}

// The finder triplets that form over the whole frame.
size_t TripletsIn(const GreyImage& g) {
    std::vector<VXFinder> finders = QRFindersIn(g);
    return VXCommon2D::GetQRFinderTriplets(&finders).size();
}

struct Symbol {
    const char* fixture;
    // Pixels per module. The outline's module count needs about three sweep lines per
    // module, and the sweep has at most one line per two pixels of the symbol's side.
    float moduleSize;
};

const Symbol kSymbols[] = {
    {"qr-v1-M-m1-alnum", 4.0f},   // no alignment pattern
    {"qr-v2-Q-m2-byte", 5.0f},    // one alignment pattern
    {"qr-v7-L-m4-utf8", 8.0f},    // six alignment patterns and the version blocks
    {"qr-v10-H-m3-kanji", 8.0f},  // and Kanji, at the highest correction level
};

const SymbolView kUpright = {"upright", 0.0f, false, false};
const SymbolView kLightOnDark = {"light on dark", 0.0f, false, true};

const SymbolView kViews[] = {
    kUpright,          {"turned 30", 30.0f, false, false},
    {"turned 200", 200.0f, false, false},     {"mirrored", 0.0f, true, false},
    {"mirrored, turned 100", 100.0f, true, false}, kLightOnDark,
    {"light on dark, turned 290", 290.0f, false, true},
};

void ExpectReadByBoundary(const ModuleMatrix& m, const RenderOptions& o, int finder, Smudge how,
                          const std::string& where) {
    GreyImage g = Render(m, o);
    SpoilFinder(g, m.width, finder, how, o.invert);
    ASSERT_EQ(TripletsIn(g), 0u) << where << ": the smudge must leave no triplet";
    const std::vector<BaseResult> results = DecodeFrame(g, {NSVexilon::QR}, false);
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    ExpectReadAsQR(r, m, where);
    // The symbol's corners, top-left first (a mirrored symbol's are read transposed).
    if (!o.mirror)
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(VXDistanceBetweenTwoPoints(r.location[k], g.corners[k]), 1.5f)
                << where << " corner " << k;
}

TEST(QRBoundaryEndToEnd, EachFinderSmudgedEitherWay) {
    for (const Symbol& v : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(v.fixture);
        for (int finder = 0; finder < 3; ++finder)
            for (const Smudge how : {Smudge::Blot, Smudge::Smear}) {
                ExpectReadByBoundary(m, ViewOptions(kUpright, v.moduleSize, 6.0f), finder, how,
                                     std::string(v.fixture) + " finder " + std::to_string(finder) +
                                         (how == Smudge::Blot ? " blotted" : " smeared"));
            }
    }
}

TEST(QRBoundaryEndToEnd, TurnedMirroredAndLightOnDark) {
    int finder = 0;
    for (const Symbol& v : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(v.fixture);
        for (const SymbolView& view : kViews) {
            const RenderOptions o = ViewOptions(view, v.moduleSize, 6.0f);
            finder = (finder + 1) % 3;  // each view spoils another finder
            ExpectReadByBoundary(m, o, finder, Smudge::Blot,
                                 std::string(v.fixture) + " " + view.label + ", finder " + std::to_string(finder));
        }
    }
}

// At 3 px per module the outline, grown and fitted on whole pixels, lies most of a
// pixel inside the symbol's edges, and the grid analysis counts no module grid in
// it; moved onto the edges' half-contrast crossings, it counts the symbol's modules.
TEST(QRBoundaryEndToEnd, ThreePixelsPerModule) {
    const struct {
        const char* fixture;
        int finders;  // bit f set: finder f inked over
        float blur;   // Gaussian sigma, pixels
        float degrees;
    } kCases[] = {
        {"qr-v2-L-m0-numeric", 1, 0.0f, 0.0f}, {"qr-v2-L-m0-numeric", 1, 0.8f, 10.0f},
        {"qr-v2-L-m0-numeric", 7, 0.0f, 0.0f}, {"qr-v2-M-m1-alnum", 4, 0.0f, 10.0f},
        {"qr-v3-M-m2-url", 1, 0.8f, 0.0f},     {"qr-v3-M-m2-url", 1, 0.8f, 10.0f},
        {"qr-v5-L-m6-byte", 1, 0.0f, 10.0f},   {"qr-v5-L-m6-byte", 4, 0.0f, 0.0f},
        {"qr-v6-M-m7-numeric", 4, 0.0f, 10.0f},
    };
    for (const auto& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        RenderOptions o = ViewOptions({"", c.degrees, false, false}, 3.0f, 6.0f);
        o.blurSigma = c.blur;
        GreyImage g = Render(m, o);
        for (int f = 0; f < 3; ++f)
            if ((c.finders >> f) & 1) SpoilFinder(g, m.width, f, Smudge::Blot, false);
        const std::string where = std::string(c.fixture) + " finders " + std::to_string(c.finders) + ", blur " +
                                  std::to_string(c.blur) + ", turned " + std::to_string(c.degrees);
        ASSERT_EQ(TripletsIn(g), 0u) << where << ": the smudge must leave no triplet";
        const std::vector<BaseResult> results = DecodeFrame(g, {NSVexilon::QR}, false);
        EXPECT_EQ(results.size(), 1u) << where;
        if (results.size() == 1u) ExpectReadAsQR(results[0], m, where);
    }
}

// A smudged symbol on a rendered frame and its outline, grown as the engine grows it.
struct Outline {
    GreyImage g;
    Boundary2DResult boundary;
};

Outline Grown(const char* fixture, bool invert) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    Outline out;
    out.g = Render(m, ViewOptions(invert ? kLightOnDark : kUpright, 4.0f, 6.0f));
    SpoilFinder(out.g, m.width, 2, Smudge::Blot, invert);
    const float x0 = out.g.corners[0].x, y0 = out.g.corners[0].y;
    const float x1 = out.g.corners[2].x, y1 = out.g.corners[2].y;
    const float margin = 0.05f * (x1 - x0);
    VXRegion region = RegionBox(x0 - margin, y0 - margin, x1 + margin, y1 + margin, 1, 0.1f);
    VXUpdateRegionLimits(&region);
    TestImage image(out.g);
    NSVexilon::Config config;
    out.boundary = VXCommon2D::DetectBoundaries(&config, image.get(), &region, 25.0f, 128, -1);
    return out;
}

// What QR::DecodeByBoundary reads on the outline with `polarity` in place of the grown
// one, with the given families enabled: the symbol's bytes, or nothing.
std::vector<uint8_t> ReadOutline(const Outline& o, int polarity, std::initializer_list<NSVexilon::DecoderType> on) {
    TestImage image(o.g);
    NSVexilon::Config config;
    for (const NSVexilon::DecoderType t : on) config.Enable(t);
    Boundary2DResult b = o.boundary;
    b.polarity = polarity;
    QR qr(image.get(), b, &config);
    if (qr.DecodeByBoundary(b) != 1) return {};
    EXPECT_EQ(qr.container->result.barcodeTypeName, "QR");
    return qr.container->result.binaryData;
}

TEST(QRByBoundary, ThePolarityTheOutlineWasGrownUnderDecidesTheColour) {
    const std::vector<uint8_t> bytes = ReadGrid(LoadDumpFixture("qr-v2-Q-m2-byte")).binaryData;
    for (const bool invert : {false, true}) {
        const Outline o = Grown("qr-v2-Q-m2-byte", invert);
        ASSERT_EQ(o.boundary.found, 1);
        ASSERT_EQ(o.boundary.aligned, 1);
        const int grown = invert ? 1 : 0;
        ASSERT_EQ(o.boundary.polarity, grown);
        const std::string where = invert ? "light on dark" : "dark on light";
        EXPECT_EQ(ReadOutline(o, grown, {NSVexilon::QR}), bytes) << where;
        // Undetermined: the finders found in the corners tell the colour.
        EXPECT_EQ(ReadOutline(o, -1, {NSVexilon::QR}), bytes) << where;
        // The other polarity overrides the finders: every module reads the wrong way.
        EXPECT_TRUE(ReadOutline(o, 1 - grown, {NSVexilon::QR}).empty()) << where;
    }
}

TEST(QRByBoundary, AQROutlineReadsNothingWithQRDisabled) {
    const Outline o = Grown("qr-v2-Q-m2-byte", false);
    ASSERT_EQ(o.boundary.found, 1);
    EXPECT_FALSE(ReadOutline(o, 0, {NSVexilon::QR}).empty());
    EXPECT_TRUE(ReadOutline(o, 0, {NSVexilon::QRMicro}).empty());
    EXPECT_TRUE(ReadOutline(o, 0, {NSVexilon::Datamatrix, NSVexilon::Aztec}).empty());
}

// Outlines the road may be handed: a point, a line, crossed, off the image, not
// numbers, and the symbol's own with every corner up to 3 pixels off. It reads the
// symbol right or reads nothing.
TEST(QRByBoundary, AnyOutlineReadsRightOrNothing) {
    const Outline o = Grown("qr-v2-Q-m2-byte", false);
    ASSERT_EQ(o.boundary.found, 1);
    const std::vector<uint8_t> bytes = ReadGrid(LoadDumpFixture("qr-v2-Q-m2-byte")).binaryData;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = 1e30f;
    std::vector<std::array<VXPoint, 4>> quads = {
        {{{30, 30}, {30, 30}, {30, 30}, {30, 30}}},          // one point
        {{{20, 20}, {60, 60}, {100, 100}, {140, 140}}},      // a line
        {{{nan, 20}, {120, 20}, {120, 120}, {20, 120}}},     // not a number
        {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}},
        {{{20, 20}, {120, 120}, {120, 20}, {20, 120}}},      // crossed
        {{{0, 0}, {float(o.g.width - 1), 0}, {float(o.g.width - 1), float(o.g.height - 1)}, {0, float(o.g.height - 1)}}},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-3.0f, 3.0f);
    for (int i = 0; i < 60; ++i) {
        std::array<VXPoint, 4> q;
        for (int k = 0; k < 4; ++k)
            q[k] = VXMakePoint(o.boundary.quad.corners[k].x + jitter(rng), o.boundary.quad.corners[k].y + jitter(rng));
        quads.push_back(q);
    }
    for (size_t i = 0; i < quads.size(); ++i) {
        Outline hostile = o;
        for (int k = 0; k < 4; ++k) hostile.boundary.quad.corners[k] = quads[i][k];
        for (const int polarity : {-1, 0, 1}) {
            const std::vector<uint8_t> read = ReadOutline(hostile, polarity, {NSVexilon::QR, NSVexilon::QRMicro});
            if (!read.empty()) EXPECT_EQ(read, bytes) << "outline " << i << ", polarity " << polarity;
        }
    }
}

// A camera-like file: zint's version 2 symbol ("bravo 77196", 4 px modules) with all
// three finders inked over, saved as JPEG at quality 30. No finder is left to pair, so
// only the outline reads it, with every symbology on (Data Matrix too, which takes
// the same outline) and at every speed.
TEST(QRBoundaryEndToEnd, EveryFinderInkedOverInAJpegFrame) {
    const GreyImage frame = LoadImageFixture("qr-finders-inked-jpeg");
    ASSERT_GT(frame.width, 0);
    ASSERT_EQ(TripletsIn(frame), 0u);
    for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
        const std::vector<BaseResult> results = DecodeFrameAt(frame, speed, {}, true);
        ASSERT_EQ(results.size(), 1u) << "speed " << speed;
        EXPECT_EQ(results[0].barcodeTypeName, "QR") << "speed " << speed;
        EXPECT_EQ(results[0].textualData, "bravo 77196") << "speed " << speed;
    }
}

}  // namespace qr_boundary_end_to_end
}  // namespace
