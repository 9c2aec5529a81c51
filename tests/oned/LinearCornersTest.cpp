// Every linear symbology read end to end: the result's corners enclose every bar of the
// symbol as it was drawn, on both sides, whichever way the symbol lies in the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "oned/Coop25Symbol.h"
#include "support/Rasterizer.h"

namespace {
namespace linear_corners {

using NSVexilon::DecoderType;

struct Symbol {
    const char* fixture;
    std::vector<DecoderType> enabled;
    int checksumType = 0;  // of the symbologies that have one
    float module = 4.0f;   // pixels per module
};

std::vector<Symbol> Symbols() {
    using namespace NSVexilon;
    return {
        {"code128-hello", {Code128}},
        {"code128-digits", {Code128}},
        {"code93-text", {Code93}},
        {"code39-plain", {Code39}},
        {"code32-12345678", {Code39, Code32}},
        {"codabar-mixed", {Codabar}},
        {"code11-c2", {Code11}, 2},
        {"msi-mod10", {Msi}, 1},
        {"code25-even", {Code25}},
        {"iata25-odd", {IATA25}},
        {"matrix25-even", {Matrix25}},
        {"datalogic25-odd", {Datalogic25}},
        {"itf-even", {Interleaved25}},
        {"itf14", {ITF14}},
        {"coop25-1234565", {COOP25}},  // drawn here from its elements
        {"telepen-ascii", {Telepen}},
        {"telepen-numeric", {Telepen}},
        {"upca", {UpcA}},
        {"upce", {UpcE}},
        {"upce1", {UpcE1}},
        {"ean13-5901234123457", {Ean13}},
        {"ean8", {Ean8}},
        // The localiser keeps a symbol and its add-on in one region only while the gap
        // between them is narrower than its blocks.
        {"ean13-addon5", {Ean13}, 0, 2.0f},
    };
}

ModuleMatrix SymbolMatrix(const Symbol& s) {
    const std::string name = s.fixture;
    return name == "coop25-1234565" ? Coop25Symbol("1234565") : LoadDumpFixture(name);
}

struct Turn {
    const char* label;
    float degrees;
};

// Left to right, right to left, top to bottom and back, and slightly tilted.
const Turn kTurns[] = {{"0", 0}, {"180", 180}, {"90", 90}, {"270", 270}, {"+7", 7}, {"-7", -7}};

// Across the bars, every corner lies within this many modules of the outermost bar edge
// on its side.
constexpr float kTolerance = 0.5f;

// Module column of an image point, along the symbol's rows.
float ColumnOf(const GreyImage& g, const VXPoint& p) {
    const VXPoint o = g.MapModule(0, 0), one = g.MapModule(1, 0);
    const float ux = one.x - o.x, uy = one.y - o.y;
    return ((p.x - o.x) * ux + (p.y - o.y) * uy) / (ux * ux + uy * uy);
}

void ExpectCornersOnTheOuterBars(const Symbol& s, const Turn& t, int misshaped = 0) {
    const ModuleMatrix m = SymbolMatrix(s);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    // The outermost bars: zint's dumps may end with a light module.
    int first = 0, last = m.width - 1;
    while (first < m.width && !m.At(first, 0)) ++first;
    while (last > first && !m.At(last, 0)) --last;
    const float start = static_cast<float>(first), end = static_cast<float>(last + 1);

    RenderOptions o;
    o.moduleSize = s.module;
    o.rotationDeg = t.degrees;
    o.barHeight = 30;
    o.quietZone = 20;  // Code 25 asks for four times its 3-module start bar
    const GreyImage g = Render(m, o);
    NSVexilon::Config config;
    for (DecoderType type : s.enabled) config.Enable(type);
    config.code11Config.checksumType = s.checksumType;
    config.msiConfig.checksumType = s.checksumType;
    config.enableMisshaped1D = misshaped;
    std::vector<uint8_t> pixels = g.pixels;
    const std::vector<BaseResult> r = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
    const std::string where = std::string(s.fixture) + " turned " + t.label + (misshaped ? " misshaped" : "");
    ASSERT_EQ(r.size(), 1u) << where;

    // Corners 0 and 3 lie on the side the reading started from, 1 and 2 on the other;
    // a symbol read from its far end has them the other way round.
    float a[2] = {ColumnOf(g, r[0].location[0]), ColumnOf(g, r[0].location[3])};
    float b[2] = {ColumnOf(g, r[0].location[1]), ColumnOf(g, r[0].location[2])};
    if (a[0] + a[1] > b[0] + b[1]) std::swap(a, b);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(a[k], start, kTolerance) << where << ": start side, modules from column 0";
        EXPECT_NEAR(b[k], end, kTolerance) << where << ": end side, modules from column 0";
    }
}

TEST(LinearCorners, EncloseEveryBar) {
    for (const Symbol& s : Symbols())
        for (const Turn& t : kTurns) ExpectCornersOnTheOuterBars(s, t);
}

// With the misshaped setting the corners are fitted again to the chain's outline, whose
// end points must reach as far as the corners: symbols whose stop is followed by a
// terminating bar.
TEST(LinearCorners, EncloseEveryBarWhenRefitted) {
    using namespace NSVexilon;
    for (const Symbol& s : {Symbol{"code128-hello", {Code128}}, Symbol{"code93-text", {Code93}}})
        for (const Turn& t : {kTurns[0], kTurns[1], kTurns[4]}) ExpectCornersOnTheOuterBars(s, t, 1);
}

}  // namespace linear_corners
}  // namespace
