/*
 * Reads rendered Code 128 symbols through a complete OnedMain scan. A fixture becomes a module
 * matrix, is drawn as a grey image under a chosen geometry, and is scanned over the corners the
 * renderer reports; ExpectRead then compares payload, type, GS1 marking and corner positions with
 * the expected case. The rejection test skips the fixture wrapper and passes altered matrices
 * straight to ScanMatrix.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/ImageForTests.h"
#include "oned/Code128Cases.h"
#include "oned/Code128Patterns.h"
#include "oned/OnedMain.h"
#include "support/Rasterizer.h"

namespace {

struct Geometry {
    const char* label;
    float module;
    float rotation;
    float blur;
    bool reversedRegion;  // the region's first side along the symbol's end: read backwards
};

RenderOptions Options(const Geometry& g) {
    RenderOptions o;
    o.moduleSize = g.module;
    o.rotationDeg = g.rotation;
    o.blurSigma = g.blur;
    o.barHeight = 15;
    return o;
}

// The corner errors are filled in only when something was read, so check that results is not empty
// before using them.
struct ScanOutcome {
    std::vector<BaseResult> results;
    Code128CornerError corners;
};

// Scans the region the symbol covers, as the localiser would hand it over.
ScanOutcome ScanMatrix(const ModuleMatrix& m, const RenderOptions& options, bool reversedRegion,
                       NSVexilon::Config& config) {
    GreyImage g = Render(m, options);
    // The image is moved into TestImage on the next line, but its corners are still needed for the
    // region and for measuring the result.
    const GreyImage copy = g;
    TestImage image(std::move(g));
    VXRegion region;
    // Reversed, the corners are taken in the order 2, 3, 0, 1: the same area turned by half a
    // turn, so the scan meets the stop first.
    for (int k = 0; k < 4; ++k) region.corners[k] = copy.corners[reversedRegion ? (k + 2) % 4 : k];
    OnedMain scan(image.get(), &region, {VXSymbologyCode128}, &config);
    scan.Scan();
    ScanOutcome out;
    out.results = scan.results;
    if (!out.results.empty()) out.corners = Code128Corners(out.results[0], copy, m);
    return out;
}

ScanOutcome ScanSymbol(const char* fixture, const Geometry& geometry, NSVexilon::Config& config) {
    return ScanMatrix(LoadDumpFixture(fixture), Options(geometry), geometry.reversedRegion, config);
}

void ExpectRead(const Code128Case& c, const ScanOutcome& out, const std::string& where) {
    // A failed ASSERT leaves only this function, so the callers' loops go on to the next symbol or
    // geometry.
    ASSERT_EQ(out.results.size(), 1u) << where;
    const BaseResult& r = out.results[0];
    EXPECT_EQ(r.binaryData, c.bytes) << where;
    EXPECT_EQ(r.textualData, c.text) << where;
    EXPECT_EQ(r.barcodeType, 4) << where;
    EXPECT_EQ(r.decoderType, 4) << where;
    EXPECT_EQ(r.barcodeTypeName, "Code 128") << where;
    EXPECT_EQ(r.isGS1, c.isGS1) << where;
    // The key must be present exactly once for a GS1 symbol and absent otherwise, not present with
    // a "0".
    EXPECT_EQ(r.extra.count("gs1"), static_cast<size_t>(c.isGS1)) << where;
    EXPECT_LE(out.corners.acrossModules, 1.0f) << where;
    EXPECT_LE(out.corners.alongPixels, 5.0f) << where;
}

TEST(OnedMainCode128, ReadsEverySymbol) {
    NSVexilon::Config config;
    const Geometry plain{"plain", 3, 0, 0, false};
    for (const Code128Case& c : Code128Symbols()) ExpectRead(c, ScanSymbol(c.fixture, plain, config), c.fixture);
}

TEST(OnedMainCode128, ReadsAcrossGeometries) {
    NSVexilon::Config config;
    // Picked by position, so reordering the case table changes which symbol is tested here and in
    // the misshaped test.
    const Code128Case c = Code128Symbols()[3];  // "Vexilon-128 ab"
    for (const Geometry& g : {Geometry{"2 px", 2, 0, 0, false}, Geometry{"4 px", 4, 0, 0, false},
                              Geometry{"90", 3, 90, 0, false}, Geometry{"180", 3, 180, 0, false},
                              Geometry{"270", 3, 270, 0, false}, Geometry{"+12", 3, 12, 0, false},
                              Geometry{"-12", 3, -12, 0, false}, Geometry{"blur", 3, 0, 0.8f, false},
                              Geometry{"backwards", 3, 0, 0, true}, Geometry{"backwards 2 px", 2, 0, 0, true}})
        ExpectRead(c, ScanSymbol(c.fixture, g, config), g.label);
}

TEST(OnedMainCode128, ReadsAlongTheBarsWhenAskedForMisshapedSymbols) {
    NSVexilon::Config config;
    // The same expectations as for an ordinary scan, corner limits included, must hold with this
    // switch on.
    config.enableMisshaped1D = 1;
    const Code128Case c = Code128Symbols()[3];
    for (const Geometry& g : {Geometry{"plain", 3, 0, 0, false}, Geometry{"+12", 3, 12, 0, false},
                              Geometry{"backwards", 3, 0, 0, true}})
        ExpectRead(c, ScanSymbol(c.fixture, g, config), g.label);
}

// The check character (the 11 modules before the 13 of the stop) replaced by another
// valid pattern.
ModuleMatrix WithWrongCheck(ModuleMatrix m) {
    // Counted from the right end, so the matrix must end with the stop and carry no quiet zone of
    // its own.
    const int at = m.width - 13 - 11;
    const auto& other = kCode128Widths[50];
    int column = at;
    // The six widths alternate bar and space, starting with a bar, and add up to 11 modules, so
    // exactly the check character is overwritten and the stop stays intact. Only the first row is
    // written, so the matrix should have one row.
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < other[j]; ++k) m.modules[column++] = j % 2 == 0 ? 1 : 0;
    return m;
}

// A bar of one module one module before the symbol.
ModuleMatrix WithBarBefore(const ModuleMatrix& m) {
    ModuleMatrix out;
    out.width = m.width + 2;
    out.height = m.height;
    // Modules are stored row by row, so each row gets its own bar and space in front, matching the
    // width grown by 2.
    for (int row = 0; row < m.height; ++row) {
        out.modules.push_back(1);
        out.modules.push_back(0);
        for (int column = 0; column < m.width; ++column) out.modules.push_back(m.At(column, row) ? 1 : 0);
    }
    return out;
}

TEST(OnedMainCode128, GivesNothingForABadCheckOrATightQuietZoneInsideTheFrame) {
    NSVexilon::Config config;
    const ModuleMatrix hello = LoadDumpFixture("code128-hello");
    RenderOptions plain = Options(Geometry{"plain", 3, 0, 0, false});
    // The unaltered symbol must read first; otherwise the empty results below would prove nothing
    // about the alterations.
    ASSERT_EQ(ScanMatrix(hello, plain, false, config).results.size(), 1u);

    // "Hello" has check value 76; 50 is another character.
    EXPECT_TRUE(ScanMatrix(WithWrongCheck(hello), plain, false, config).results.empty());
    // One module between a bar and the start: not twice the start's first bar (2 modules).
    EXPECT_TRUE(ScanMatrix(WithBarBefore(hello), plain, false, config).results.empty());
    // 1.5 modules that reach the frame's edge on both sides: the frame's edge is the
    // quiet zone of a Code 128 symbol.
    RenderOptions tight = plain;
    // At 3 pixels a module this leaves 4.5 pixels of light on each side. That is also less than
    // twice the start's first bar, yet it is accepted because no bar bounds it.
    tight.quietZone = 1.5f;
    EXPECT_EQ(ScanMatrix(hello, tight, false, config).results.size(), 1u);
}

}  // namespace
