/*
 * Renders module fixtures to grey images, decodes the whole frame and expects exactly one result
 * with the right payload, type and corners. Code128Symbols supplies the expected contents, while
 * Frame varies module size, rotation and blur. The last test goes the other way: it alters a
 * symbol that reads well and expects no result.
 */
#include <gtest/gtest.h>

#include <string>

#include "oned/Code128Cases.h"
#include "oned/Code128Patterns.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {

struct Frame {
    const char* label;
    float module;
    float rotation;
    float blur;
};

RenderOptions Options(const Frame& f) {
    RenderOptions o;
    o.moduleSize = f.module;
    o.rotationDeg = f.rotation;
    o.blurSigma = f.blur;
    o.barHeight = 20;
    o.quietZone = 12;
    return o;
}

std::vector<BaseResult> Decode(const GreyImage& g, bool allDecoders = false) {
    return DecodeFrame(g, {NSVexilon::Code128}, allDecoders);
}

void ExpectSymbol(const Code128Case& c, const Frame& f, bool allDecoders) {
    const ModuleMatrix m = LoadDumpFixture(c.fixture);
    const GreyImage g = Render(m, Options(f));
    const std::vector<BaseResult> results = Decode(g, allDecoders);
    const std::string where = std::string(c.fixture) + " " + f.label;
    // Must stop here on a wrong count, since results[0] is read next. It leaves only this helper,
    // so a caller's loop goes on to its next symbol or frame.
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.binaryData, c.bytes) << where;
    EXPECT_EQ(r.textualData, c.text) << where;
    EXPECT_EQ(r.barcodeType, 4) << where;
    EXPECT_EQ(r.barcodeTypeName, "Code 128") << where;
    EXPECT_EQ(r.isGS1, c.isGS1) << where;
    const Code128CornerError e = Code128Corners(r, g, m);
    EXPECT_LE(e.acrossModules, 1.0f) << where;
    EXPECT_LE(e.alongPixels, 6.0f) << where;  // bar ends: the probes' last step, about 4 px
}

TEST(Code128EndToEnd, EverySymbol) {
    for (const Code128Case& c : Code128Symbols()) ExpectSymbol(c, Frame{"3 px", 3, 0, 0}, false);
}

TEST(Code128EndToEnd, Geometries) {
    // Picked by position, as is the GS1 symbol at index 6 below; reordering Code128Symbols changes
    // what these tests cover.
    const Code128Case c = Code128Symbols()[3];  // "Vexilon-128 ab"
    for (const Frame& f : {Frame{"2 px", 2, 0, 0}, Frame{"4 px", 4, 0, 0}, Frame{"90", 3, 90, 0},
                           Frame{"180", 3, 180, 0}, Frame{"270", 3, 270, 0}, Frame{"+12", 3, 12, 0},
                           Frame{"-12", 3, -12, 0}, Frame{"blur", 3, 0, 0.8f}, Frame{"2 px blur", 2, 0, 0.6f}})
        ExpectSymbol(c, f, false);
}

TEST(Code128EndToEnd, WithEveryDecoderEnabled) {
    ExpectSymbol(Code128Symbols()[6], Frame{"gs1", 3, 0, 0}, true);
}

// A dark bar of 4 modules drawn before the start, one light module away from it: the
// quiet zone is narrower than twice the start's first bar.
ModuleMatrix WithBarBeforeTheStart(const ModuleMatrix& m) {
    const int extra = 5;
    ModuleMatrix out;
    out.width = m.width + extra;
    out.height = m.height;
    // Modules are stored row by row, so each row gets its five extra columns before its own
    // modules are copied; the new width must include them or At would read shifted rows.
    for (int r = 0; r < m.height; ++r) {
        for (int k = 0; k < extra; ++k) out.modules.push_back(k < 4 ? 1 : 0);
        for (int c = 0; c < m.width; ++c) out.modules.push_back(m.At(c, r) ? 1 : 0);
    }
    return out;
}

TEST(Code128EndToEnd, NothingFromABadCheckOrATightQuietZone) {
    const ModuleMatrix hello = LoadDumpFixture("code128-hello");
    const RenderOptions o = Options(Frame{"3 px", 3, 0, 0});
    // The unaltered symbol has to read first, or the empty results below would prove nothing.
    ASSERT_EQ(Decode(Render(hello, o)).size(), 1u);

    ModuleMatrix bad = hello;
    // Counted from the right: 13 modules of stop with its terminating bar, then 11 of check
    // character. "Hello" is 7 x 11 + 13 = 90 modules wide, so the check starts at column 66.
    int column = bad.width - 13 - 11;  // the check character, 76 for "Hello"
    // The pattern of value 50 also spans 11 modules, so the stop keeps its place and every
    // character still matches the table; only the check sum is wrong.
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < kCode128Widths[50][j]; ++k) bad.modules[column++] = j % 2 == 0 ? 1 : 0;
    EXPECT_TRUE(Decode(Render(bad, o)).empty());
    EXPECT_TRUE(Decode(Render(WithBarBeforeTheStart(hello), o)).empty());
}

}  // namespace
