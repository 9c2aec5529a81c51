// Micro QR read end to end through the decode entry point from rendered zint
// fixtures: every symbol size in four orientations and mirrored, and camera-like
// degradations; nothing read from a damaged format or a lone QR finder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "support/TestData.h"
#include "twod/QRGrid.h"

namespace {
namespace micro_qr_end_to_end {

constexpr float kModule = 3.5f;

struct Symbol {
    const char* fixture;
    const char* text;
};

// One of each symbol number, every mask reference among them.
const Symbol kSymbols[] = {
    {"microqr-m1-m0", "12345"},
    {"microqr-m2-L-m1", "AB12CD"},
    {"microqr-m2-M-m2", "12345678"},
    {"microqr-m3-L-m3", "Größe"},
    {"microqr-m3-M-m0", "漢字テス"},
    {"microqr-m4-L-m1", "Micro QR M4 123"},
    {"microqr-m4-M-m2", "VEXILON M4-M 42"},
    {"microqr-m4-Q-m3", "31415926535897932"},
};

std::vector<BaseResult> Decode(const GreyImage& g, bool everyDecoder = false) {
    return DecodeFrame(g, {NSVexilon::QRMicro}, everyDecoder);
}

// What the decoder reads from the symbol's exact module grid.
BaseResult FromGrid(const ModuleMatrix& m) {
    auto container = ContainerFromMatrix(m);
    QRDecoder decoder(container.get());
    EXPECT_EQ(decoder.Decode(), 1);
    return container->result;
}

RenderOptions Plain() {
    RenderOptions o;
    o.moduleSize = kModule;
    o.quietZone = 4.0f;
    return o;
}

void ExpectRead(const GreyImage& g, const Symbol& s, const std::string& where, bool everyDecoder = false) {
    const std::vector<BaseResult> results = Decode(g, everyDecoder);
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.textualData, s.text) << where;
    EXPECT_EQ(r.binaryData, FromGrid(LoadDumpFixture(s.fixture)).binaryData) << where;
    EXPECT_EQ(r.barcodeType, NSVexilon::QRMicro) << where;
    EXPECT_EQ(r.decoderType, NSVexilon::QRMicro) << where;
    EXPECT_EQ(r.barcodeTypeName, "QR Micro") << where;
    EXPECT_EQ(r.characterSet, "") << where;
}

// Each quarter turn ten degrees further: upright, a symbol whose finder lies on its
// right can be boxed by the localiser up to the finder's outer edge, and a finder
// that ends a scanned row is not searched there (the boundary road reads those).
// The exact quarter turns are read from the finder alone in the detector's tests.
TEST(MicroQREndToEnd, EverySymbolInFourOrientationsAndMirrored) {
    for (const Symbol& s : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        ASSERT_FALSE(m.Empty()) << s.fixture;
        for (const float module : {kModule, 5.0f})
        for (bool mirror : {false, true}) {
            for (int degrees = 0; degrees < 360; degrees += 90) {
                RenderOptions o = Plain();
                o.moduleSize = module;
                o.mirror = mirror;
                o.rotationDeg = static_cast<float>(degrees) + 10.0f;
                const GreyImage g = Render(m, o);
                const std::string where = std::string(s.fixture) + (mirror ? " mirrored" : "") + " at " +
                                          std::to_string(degrees) + ", module " + std::to_string(module);
                ExpectRead(g, s, where);
                // The location is the symbol's own outline, its top-left corner first,
                // within half a module.
                const std::vector<BaseResult> results = Decode(g);
                if (results.size() != 1u || mirror) continue;
                for (int k = 0; k < 4; ++k)
                    EXPECT_LE(VXDistanceBetweenTwoPoints(results[0].location[k], g.corners[k]), 0.5f * module)
                        << where << " corner " << k;
            }
        }
    }
}

TEST(MicroQREndToEnd, TurnedByOddAngles) {
    for (const char* fixture : {"microqr-m1-m0", "microqr-m2-M-m2", "microqr-m3-L-m3", "microqr-m4-Q-m3"}) {
        const Symbol* s = nullptr;
        for (const Symbol& c : kSymbols)
            if (std::string(c.fixture) == fixture) s = &c;
        const ModuleMatrix m = LoadDumpFixture(fixture);
        for (int degrees = 10; degrees < 360; degrees += 25) {
            RenderOptions o = Plain();
            o.rotationDeg = static_cast<float>(degrees);
            ExpectRead(Render(m, o), *s, std::string(fixture) + " at " + std::to_string(degrees));
        }
    }
}

const CameraView kViews[] = {
    {"perspective, one side a fifth shorter and sheared", ShortRightSide},
    {"inverted, turned 15", [](RenderOptions& o, float) { o.invert = true, o.rotationDeg = 15.0f; }},
    {"inverted and mirrored", [](RenderOptions& o, float) { o.invert = true, o.mirror = true; }},
    {"blurred, turned 5", [](RenderOptions& o, float) { o.blurSigma = 0.8f, o.rotationDeg = 5.0f; }},
    {"noisy, turned 30", [](RenderOptions& o, float) { o.noiseSigma = 20.0f, o.rotationDeg = 30.0f; }},
    {"low contrast", [](RenderOptions& o, float) { o.dark = 90.0f, o.light = 170.0f; }},
    {"small modules, turned 20", [](RenderOptions& o, float) { o.moduleSize = 3.0f, o.rotationDeg = 20.0f; }},
    {"large modules", [](RenderOptions& o, float) { o.moduleSize = 12.0f; }},
};

TEST(MicroQREndToEnd, CameraLikeFrames) {
    for (const Symbol& s : kSymbols) {
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        for (const CameraView& v : kViews) {
            RenderOptions o = Plain();
            v.apply(o, kModule * static_cast<float>(m.width));
            ExpectRead(Render(m, o), s, std::string(s.fixture) + " " + v.label);
        }
    }
}

TEST(MicroQREndToEnd, WithEveryDecoderEnabled) {
    RenderOptions o = Plain();
    o.rotationDeg = 40.0f;
    ExpectRead(Render(LoadDumpFixture(kSymbols[5].fixture), o), kSymbols[5], "M4-L, every decoder", true);
    ExpectRead(Render(LoadDumpFixture(kSymbols[0].fixture), o), kSymbols[0], "M1, every decoder", true);
}

// Blur rounds the finder's corners and a dark finder threshold pulls its edges in:
// the corners found on the last dark samples put the format ring off its modules.
// With the corners where the finder's half-contrast edges meet, the ring reads.
TEST(MicroQREndToEnd, BlurredAcrossAboutAModule) {
    const struct {
        const Symbol& symbol;
        float module;
        float blur;  // Gaussian sigma in pixels, 0.3 to 0.4 module: a spot about a module across
    } kCases[] = {
        {kSymbols[2], 3.5f, 1.2f},
        {kSymbols[6], 4.0f, 1.6f},
        {kSymbols[7], 2.5f, 0.75f},
        {kSymbols[7], 4.0f, 1.6f},
    };
    for (const auto& c : kCases) {
        RenderOptions o = Plain();
        o.quietZone = 6.0f;
        o.moduleSize = c.module;
        o.blurSigma = c.blur;
        ExpectRead(Render(LoadDumpFixture(c.symbol.fixture), o), c.symbol,
                   std::string(c.symbol.fixture) + " at " + std::to_string(c.module) + " px");
    }
}

// Heavier blur at 3 px modules: no threshold parts light from dark modules; the grid
// reads with each module judged against its neighbours.
TEST(MicroQREndToEnd, BlurredPastEveryThreshold) {
    const struct {
        const Symbol& symbol;
        float blur;  // Gaussian sigma in pixels
    } kCases[] = {
        {kSymbols[2], 1.5f},
        {kSymbols[3], 1.5f},
        {kSymbols[4], 1.6f},
        {kSymbols[6], 1.5f},
    };
    for (const auto& c : kCases) {
        RenderOptions o = Plain();
        o.quietZone = 6.0f;
        o.moduleSize = 3.0f;
        o.blurSigma = c.blur;
        ExpectRead(Render(LoadDumpFixture(c.symbol.fixture), o), c.symbol,
                   std::string(c.symbol.fixture) + ", blur " + std::to_string(c.blur));
    }
}

// A small blurred symbol alone on a large white frame: the illumination-corrected
// image lifts nothing of the ground, so its white lies near 146 and blurred light
// modules fall below every fixed grey threshold; the finder's own threshold reads it.
TEST(MicroQREndToEnd, SmallSymbolOnABrightFrame) {
    RenderOptions o = Plain();
    o.quietZone = 6.0f;
    o.moduleSize = 3.0f;
    o.blurSigma = 1.1f;
    o.canvasWidth = o.canvasHeight = 500;
    ExpectRead(Render(LoadDumpFixture(kSymbols[3].fixture), o), kSymbols[3], "M3-L on 500 x 500");
}

// Flips `bits` of the format modules (row 8 columns 1 to 8, then column 8 rows 7
// to 1, in reading order).
ModuleMatrix WithFormatErrors(const ModuleMatrix& m, std::vector<int> bits) {
    ModuleMatrix out = m;
    for (int bit : bits) {
        if (bit < 8)
            FlipModule(out, bit + 1, 8);
        else
            FlipModule(out, 8, 15 - bit);
    }
    return out;
}

TEST(MicroQREndToEnd, FormatWithinOneBitOnly) {
    const Symbol& s = kSymbols[6];  // M4-M: its error correction repairs a data module
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ExpectRead(Render(WithFormatErrors(m, {3}), Plain()), s, "one format bit wrong");
    ExpectRead(Render(WithFormatErrors(m, {12}), Plain()), s, "one format bit wrong in the column");
    // Two wrong bits are refused here, though the decoder alone would take three.
    EXPECT_TRUE(Decode(Render(WithFormatErrors(m, {3, 12}), Plain())).empty());
    EXPECT_TRUE(Decode(Render(WithFormatErrors(m, {0, 1, 2}), Plain())).empty());
}

TEST(MicroQREndToEnd, NothingFromALoneFinderOrAStandardSymbol) {
    // A QR symbol's finders alone are no Micro QR symbol: their rings hold no format
    // word, and only Micro QR is enabled.
    RenderOptions o = Plain();
    EXPECT_TRUE(Decode(Render(LoadDumpFixture("qr-v1-M-m1-alnum"), o)).empty());
    o.rotationDeg = 30.0f;
    EXPECT_TRUE(Decode(Render(LoadDumpFixture("qr-v2-L-m0-numeric"), o)).empty());
    // A Micro QR symbol cut to its finder and format area.
    ModuleMatrix cut = LoadDumpFixture("microqr-m3-L-m3");
    for (int y = 0; y < cut.width; ++y)
        for (int x = 0; x < cut.width; ++x)
            if (x > 8 || y > 8) cut.modules[static_cast<size_t>(y) * cut.width + x] = 0;
    EXPECT_TRUE(Decode(Render(cut, Plain())).empty());
}

}  // namespace micro_qr_end_to_end
}  // namespace
