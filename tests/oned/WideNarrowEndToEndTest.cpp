// Code 39, Code 32, Codabar and Code 93 read end to end through the decode entry point
// from rendered symbols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "oned/Code93Patterns.h"
#include "oned/OnedCorners.h"
#include "support/Rasterizer.h"

namespace {

using NSVexilon::DecoderType;

struct Settings {
    std::vector<DecoderType> enabled;
    int checksumType = 0;  // Code 39
    int vin = 0;
    int misshaped = 0;     // enableMisshaped1D
};

struct Symbol {
    const char* fixture;
    Settings settings;
    int type;
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
    // Modules from the matrix's end back to where the symbol ends: the light module
    // the Codabar dumps end with.
    int endInset;
};

struct Frame {
    const char* label;
    float module;
    float rotation;
    float blur;
    bool invert;
};

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const Settings kCode39{{NSVexilon::Code39}};
const Settings kCode32{{NSVexilon::Code39, NSVexilon::Code32}};
const Settings kCodabar{{NSVexilon::Codabar}};
const Settings kCode93{{NSVexilon::Code93}};
const std::string kNul("AB\0CD", 5);

std::vector<Symbol> Symbols() {
    return {
        {"code39-plain", kCode39, 6, "Code 39", Bytes("VEXILON-39 1.5"), "VEXILON-39 1.5", 0},
        // The check character W is verified and removed.
        {"code39-check", {{NSVexilon::Code39}, 1}, 6, "Code 39", Bytes("CODE39"), "CODE39", 0},
        // Without the check setting it is an ordinary character.
        {"code39-check", kCode39, 6, "Code 39", Bytes("CODE39W"), "CODE39W", 0},
        {"code39-fullascii", kCode39, 6, "Code 39", Bytes("Full ASCII: vx+1!"), "Full ASCII: vx+1!", 0},
        {"code32-12345678", kCode32, 25, "Code 32", Bytes("123456788"), "123456788", 0},
        // VIN mode: an imported vehicle's leading I is dropped from the text only.
        {"code39-vin", {{NSVexilon::Code39}, 0, 1}, 6, "Code 39", Bytes("I1M8GDM9AXKP042788"), "1M8GDM9AXKP042788", 0},
        {"codabar-mixed", kCodabar, 7, "Codabar", Bytes("40-2$:/.+9"), "40-2$:/.+9", 1},
        {"codabar-digits", kCodabar, 7, "Codabar", Bytes("0123456789"), "0123456789", 1},
        {"code93-text", kCode93, 5, "Code 93", Bytes("VEXILON-93 $/+%"), "VEXILON-93 $/+%", 0},
        {"code93-fullascii", kCode93, 5, "Code 93", Bytes("Code 93: ok!"), "Code 93: ok!", 0},
        {"code93-long", kCode93, 5, "Code 93", Bytes("THE QUICK BROWN FOX JUMPS 0123"), "THE QUICK BROWN FOX JUMPS 0123", 0},
        // Full ASCII %U is a NUL: data in the text as in the bytes.
        {"code39-nul", kCode39, 6, "Code 39", Bytes(kNul), kNul, 0},
        {"code93-nul", kCode93, 5, "Code 93", Bytes(kNul), kNul, 0},
    };
}

RenderOptions Options(const Frame& f) {
    RenderOptions o;
    o.moduleSize = f.module;
    o.rotationDeg = f.rotation;
    o.blurSigma = f.blur;
    o.invert = f.invert;
    o.barHeight = 20;
    o.quietZone = 12;
    return o;
}

std::vector<BaseResult> Decode(const GreyImage& g, const Settings& s) {
    NSVexilon::Config config;
    for (DecoderType t : s.enabled) config.Enable(t);
    config.code39Config.checksumType = s.checksumType;
    config.enableVINRestrictions = s.vin;
    config.enableMisshaped1D = s.misshaped;
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

void ExpectSymbol(const Symbol& s, const Frame& f) {
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    const GreyImage g = Render(m, Options(f));
    const std::vector<BaseResult> results = Decode(g, s.settings);
    const std::string where = std::string(s.fixture) + " " + f.label;
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, s.type) << where;
    EXPECT_EQ(r.barcodeTypeName, s.name) << where;
    EXPECT_EQ(r.binaryData, s.bytes) << where;
    EXPECT_EQ(r.textualData, s.text) << where;
    const OnedCornerError e = OnedCorners(r, g, static_cast<float>(m.width - s.endInset));
    EXPECT_LE(e.acrossModules, 1.0f) << where;
    // Bar ends: the last probe step of a character's expansion, under 8 pixels here.
    EXPECT_LE(e.alongPixels, 8.0f) << where;
}

TEST(WideNarrowEndToEnd, EverySymbol) {
    for (const Symbol& s : Symbols()) ExpectSymbol(s, Frame{"3 px", 3, 0, 0, false});
}

TEST(WideNarrowEndToEnd, Geometries) {
    const std::vector<Frame> frames = {
        {"2 px", 2, 0, 0, false},   {"4 px", 4, 0, 0, false},    {"90", 3, 90, 0, false},
        {"180", 3, 180, 0, false},  {"270", 3, 270, 0, false},   {"+12", 3, 12, 0, false},
        {"-12", 3, -12, 0, false},  {"blur", 3, 0, 0.8f, false}, {"2 px blur", 2, 0, 0.6f, false},
        {"inverted", 3, 0, 0, true},
    };
    const std::vector<Symbol> all = Symbols();
    // One symbol of each kind: Code 39, Code 32, VIN, Codabar, Code 93 full ASCII.
    for (size_t k : {0u, 4u, 5u, 6u, 9u})
        for (const Frame& f : frames) ExpectSymbol(all[k], f);
}

// With the misshaped setting on, characters are followed along each block's own bars:
// the wide/narrow symbologies here read as on the region's lines.
TEST(WideNarrowEndToEnd, MisshapedFollowing) {
    const std::vector<Symbol> all = Symbols();
    for (size_t k : {0u, 4u, 6u}) {  // Code 39, Code 32, Codabar
        Symbol s = all[k];
        s.settings.misshaped = 1;
        for (const Frame& f : {Frame{"3 px", 3, 0, 0, false}, Frame{"180", 3, 180, 0, false},
                               Frame{"+12", 3, 12, 0, false}, Frame{"4 px", 4, 0, 0, false},
                               Frame{"blur", 3, 0, 0.8f, false}})
            ExpectSymbol(s, f);
    }
}

// Writes the Code 93 pattern of value v over the character at column c.
void Overwrite93(ModuleMatrix& m, int c, int v) {
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < kCode93Widths[v][j]; ++k) m.modules[static_cast<size_t>(c++)] = j % 2 == 0 ? 1 : 0;
}

TEST(WideNarrowEndToEnd, NothingFromBadChecks) {
    const Frame f{"3 px", 3, 0, 0, false};
    struct Case {
        const char* fixture;
        Settings settings;
    };
    for (const Case& c : {
             Case{"code39-badcheck", {{NSVexilon::Code39}, 1}},  // Z where the check is W
             Case{"code32-badcheck", {{NSVexilon::Code32}}},     // check digit 7 where 8 is due
             Case{"code39-badvin", {{NSVexilon::Code39}, 0, 1}}, // check character 1 where X is due
         }) {
        EXPECT_TRUE(Decode(Render(LoadDumpFixture(c.fixture), Options(f)), c.settings).empty()) << c.fixture;
    }

    // Code 93: C and K, each replaced by another character.
    const ModuleMatrix good = LoadDumpFixture("code93-text");
    ASSERT_EQ(Decode(Render(good, Options(f)), kCode93).size(), 1u);
    const int k = good.width - 1 - 9 - 9, c = k - 9;
    for (int column : {c, k}) {
        ModuleMatrix bad = good;
        Overwrite93(bad, column, 17);
        EXPECT_TRUE(Decode(Render(bad, Options(f)), kCode93).empty()) << column;
    }
}

// Squeezed to 1.7 px a module without anti-aliasing, a Codabar symbol's modules are 1
// or 2 pixels wide and its characters match only with errors of 2 and more, at every
// threshold: no threshold of their blocks carries weight, yet the blocks keep the lines
// that saw them and the symbol is read.
TEST(WideNarrowEndToEnd, CodabarMatchedOnlyWithLargeErrors) {
    RenderOptions o;
    o.moduleSize = 1.7f;
    o.supersample = 1;
    o.quietZone = 11;
    o.barHeight = 30;
    const GreyImage g = Render(LoadDumpFixture("codabar-12digits"), o);
    const std::vector<BaseResult> r = Decode(g, kCodabar);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].textualData, "123456789012");
}

TEST(WideNarrowEndToEnd, Code32DisabledReadsCode39) {
    const Frame f{"3 px", 3, 0, 0, false};
    const std::vector<BaseResult> r = Decode(Render(LoadDumpFixture("code32-12345678"), Options(f)), kCode39);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].barcodeTypeName, "Code 39");
    EXPECT_EQ(r[0].textualData, "3PRM8N");
}

TEST(WideNarrowEndToEnd, CodabarMinimumLength) {
    // Three characters: under the default minimum of four, read once the minimum is lifted.
    const GreyImage g = Render(LoadDumpFixture("codabar-short"), Options(Frame{"3 px", 3, 0, 0, false}));
    NSVexilon::Config config;
    config.Enable(NSVexilon::Codabar);
    std::vector<uint8_t> pixels = g.pixels;
    EXPECT_TRUE(Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height).empty());
    config.codabarConfig.minimumLength = 0;
    pixels = g.pixels;
    const std::vector<BaseResult> r = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].textualData, "123");
}

TEST(WideNarrowEndToEnd, WithEveryDecoderEnabled) {
    const Frame f{"3 px", 3, 0, 0, false};
    NSVexilon::Config config;
    for (DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    for (const char* fixture : {"code39-plain", "codabar-mixed", "code93-fullascii"}) {
        GreyImage g = Render(LoadDumpFixture(fixture), Options(f));
        const std::vector<BaseResult> r = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
        ASSERT_EQ(r.size(), 1u) << fixture;
        EXPECT_NE(r[0].textualData, "") << fixture;
    }
}

}  // namespace
