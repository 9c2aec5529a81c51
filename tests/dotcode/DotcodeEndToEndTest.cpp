// DotCode symbols drawn as dots, read through the library's entry point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "support/Rasterizer.h"

namespace {
namespace dotcode_end_to_end {

struct Drawing {
    const char* label;
    float module;      // pixels per cell
    float dot;         // dot diameter, in cells
    float rotation;
    bool invert;
    float blur;
    float quiet = 6;   // cells of light margin; 0 draws the symbol flush with the frame
};

RenderOptions Options(const Drawing& d) {
    RenderOptions o;
    o.moduleSize = d.module;
    o.dotDiameter = d.dot;
    o.rotationDeg = d.rotation;
    o.invert = d.invert;
    o.blurSigma = d.blur;
    o.quietZone = d.quiet;
    return o;
}

std::vector<BaseResult> Decode(const GreyImage& g, bool everyDecoder) {
    NSVexilon::Config config;
    if (everyDecoder) {
        for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    } else {
        config.Enable(NSVexilon::Dotcode);
    }
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

void ExpectRead(const char* fixture, const std::string& text, int gs1, const Drawing& d, bool everyDecoder = false) {
    const GreyImage g = Render(LoadDumpFixture(fixture), Options(d));
    const std::vector<BaseResult> results = Decode(g, everyDecoder);
    const std::string where = std::string(fixture) + " " + d.label;
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, 27) << where;
    EXPECT_EQ(r.barcodeTypeName, "Dotcode") << where;
    EXPECT_EQ(r.textualData, text) << where;
    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), text) << where;
    EXPECT_EQ(r.isGS1, gs1) << where;
    EXPECT_EQ(r.extra.count("gs1"), gs1 != 0 ? 1u : 0u) << where;
    // The location surrounds the symbol: its centre lies within two cells of the
    // symbol's centre.
    float cx = 0, cy = 0, sx = 0, sy = 0;
    for (int i = 0; i < 4; ++i) {
        cx += r.location[i].x / 4;
        cy += r.location[i].y / 4;
        sx += g.corners[i].x / 4;
        sy += g.corners[i].y / 4;
    }
    EXPECT_NEAR(cx, sx, 2 * d.module) << where;
    EXPECT_NEAR(cy, sy, 2 * d.module) << where;
}

const Drawing kPlain{"5 px, 4 px dots", 5, 0.8f, 0, false, 0};

TEST(DotcodeEndToEnd, EverySymbol) {
    ExpectRead("dotcode-vexilon", "Vexilon", 0, kPlain);
    ExpectRead("dotcode-text", "DotCode reads dots on a checkerboard lattice, 0123456789", 0, kPlain);
    ExpectRead("dotcode-sets", "Tab\there, CR LF\r\nlower UPPER 0123456789 \x01\x1f~", 0, kPlain);
    ExpectRead("dotcode-mask0", "Vexilon DotCode", 0, kPlain);
    ExpectRead("dotcode-mask1", "1234567", 0, kPlain);
    ExpectRead("dotcode-gs1", "01095011015300031725123110ABC123", 1, kPlain);
    ExpectRead("dotcode-gs1-fields", "010950110153000310AB-12\x1d" "21XY9", 1, kPlain);
    ExpectRead("dotcode-init", "Init 1234", 0, kPlain);  // reader initialisation (FNC3)
}

TEST(DotcodeEndToEnd, Drawings) {
    for (const Drawing& d : {Drawing{"4 px, 3 px dots", 4, 0.75f, 0, false, 0},
                             Drawing{"6 px, 5 px dots", 6, 0.83f, 0, false, 0},
                             Drawing{"7.5 px, 6 px dots", 7.5f, 0.8f, 0, false, 0},
                             Drawing{"90", 5, 0.8f, 90, false, 0}, Drawing{"180", 5, 0.8f, 180, false, 0},
                             Drawing{"+10", 5, 0.8f, 10, false, 0}, Drawing{"inverted", 5, 0.8f, 0, true, 0},
                             Drawing{"blur", 5, 0.8f, 0, false, 0.8f}})
        ExpectRead("dotcode-text", "DotCode reads dots on a checkerboard lattice, 0123456789", 0, d);
}

TEST(DotcodeEndToEnd, SymbolsDrawnFlushWithTheFrameRead) {
    // As a generator draws them: the outer dots a tenth of a cell from the frame's edge,
    // beyond which the background is taken to go on.
    for (const Drawing& d : {Drawing{"flush, 3 px", 3, 0.8f, 0, false, 0, 0},
                             Drawing{"flush, 5 px", 5, 0.8f, 0, false, 0, 0},
                             Drawing{"flush, 6 px", 6, 0.8f, 0, false, 0, 0},
                             Drawing{"flush, 3 px, 90", 3, 0.8f, 90, false, 0, 0},
                             Drawing{"flush, 90", 5, 0.8f, 90, false, 0, 0},
                             Drawing{"flush, 180", 5, 0.8f, 180, false, 0, 0},
                             Drawing{"flush, +4", 5, 0.8f, 4, false, 0, 0},
                             Drawing{"flush, -6", 5, 0.8f, -6, false, 0, 0},
                             Drawing{"flush, inverted", 5, 0.8f, 0, true, 0, 0}}) {
        ExpectRead("dotcode-vexilon", "Vexilon", 0, d);
        ExpectRead("dotcode-text", "DotCode reads dots on a checkerboard lattice, 0123456789", 0, d);
        ExpectRead("dotcode-gs1", "01095011015300031725123110ABC123", 1, d);
    }
}

TEST(DotcodeEndToEnd, NarrowMarginsRead) {
    // A margin of a few cells puts the outer dots close to, not on, the frame's edge:
    // the symbol reads as with a wide margin.
    for (const Drawing& d : {Drawing{"3 px, 3-cell margin", 3, 0.8f, 0, false, 0, 3},
                             Drawing{"3 px, 1-cell margin", 3, 0.8f, 0, false, 0, 1},
                             Drawing{"5 px, 2-cell margin", 5, 0.8f, 0, false, 0, 2},
                             Drawing{"3 px, 3-cell margin, 90", 3, 0.8f, 90, false, 0, 3}}) {
        ExpectRead("dotcode-vexilon", "Vexilon", 0, d);
        ExpectRead("dotcode-text", "DotCode reads dots on a checkerboard lattice, 0123456789", 0, d);
    }
}

TEST(DotcodeEndToEnd, ASymbolCutFlushWithTheFrameGivesItsPayloadOrNothing) {
    // Drawn flush with the frame, then cut every two cells from each side: the lattice
    // ends at the frame's edge as at a margin, and the correction refuses a symbol read
    // short of its rows or columns.
    struct Symbol {
        const char* fixture;
        std::string text;
    };
    for (const Symbol& s : {Symbol{"dotcode-vexilon", "Vexilon"},
                            Symbol{"dotcode-text", "DotCode reads dots on a checkerboard lattice, 0123456789"}}) {
        const Drawing d{"flush", 5, 0.8f, 0, false, 0, 0};
        const GreyImage g = Render(LoadDumpFixture(s.fixture), Options(d));
        const int step = static_cast<int>(2 * d.module);
        static const char* const kSides[] = {"left", "right", "top", "bottom"};
        for (int side = 0; side < 4; ++side) {
            const int extent = side < 2 ? g.width : g.height;
            for (int cut = step; cut < extent - step / 2; cut += step)
                for (const BaseResult& r : Decode(g.CutAway(side, cut), true))
                    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), s.text)
                        << s.fixture << " cut " << cut << " px from the " << kSides[side];
        }
    }
}

TEST(DotcodeEndToEnd, WithEveryDecoderEnabled) {
    ExpectRead("dotcode-gs1", "01095011015300031725123110ABC123", 1, kPlain, true);
}

}  // namespace dotcode_end_to_end
}  // namespace
