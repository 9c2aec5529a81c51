// Code 11, MSI, the 2 of 5 family, Telepen and UPC/EAN read end to end through the
// decode entry point, from rendered symbols and from element tables drawn here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "oned/Coop25Symbol.h"
#include "oned/OnedCorners.h"
#include "oned/UpcEanPatterns.h"
#include "support/Rasterizer.h"

namespace {
namespace linear_end_to_end {

using NSVexilon::DecoderType;

struct Settings {
    std::vector<DecoderType> enabled;
    int checksumType = 0;  // of every symbology that has one
    bool expandUpcE = false;
    bool expandUpcE1 = false;
    int misshaped = 0;  // enableMisshaped1D
};

struct Symbol {
    const char* fixture;
    Settings settings;
    int type;
    const char* name;
    std::string text;
    // Modules from the matrix's end back to the last bar: zint's Telepen dumps end with
    // a light module.
    int endInset = 0;
    // The localiser gives a symbol and its add-on one region only while the gap
    // between them is narrower than its blocks: add-ons are drawn at 2 px a module.
    float module = 3.0f;
};

struct Frame {
    const char* label;
    float module;
    float rotation;
    float blur;
    bool invert;
};

const Frame kClean{"3 px", 3, 0, 0, false};

Settings Only(DecoderType t, int checksumType = 0) { return Settings{{t}, checksumType}; }

const Settings kUpcEan{{NSVexilon::UpcA, NSVexilon::UpcE, NSVexilon::UpcE1, NSVexilon::Ean13, NSVexilon::Ean8}};

std::vector<Symbol> Symbols() {
    using namespace NSVexilon;
    return {
        // Code 11 with each check setting: zint adds C and K by default, C alone with
        // --vers=1, none with --vers=2.
        {"code11-c2", Only(Code11, 2), 8, "Code 11", "123-45"},
        {"code11-c2", Only(Code11, 0), 8, "Code 11", "123-4552"},
        {"code11-c1", Only(Code11, 1), 8, "Code 11", "0-98765"},
        {"code11-none", Only(Code11, 0), 8, "Code 11", "4-4-1"},
        // MSI: zint's --vers 1 to 6 are modulo 10, 10 and 10, 11 with weights up to 7,
        // the same and 10, 11 with weights up to 9, the same and 10.
        {"msi-none", Only(Msi, 0), 9, "MSI", "80261234"},
        {"msi-mod10", Only(Msi, 1), 9, "MSI", "1234567"},
        {"msi-mod1010", Only(Msi, 3), 9, "MSI", "1234567"},
        {"msi-mod11ibm", Only(Msi, 5), 9, "MSI", "12345678"},
        {"msi-mod11ibm10", Only(Msi, 6), 9, "MSI", "12345678"},
        {"msi-mod11ncr", Only(Msi, 2), 9, "MSI", "12345678"},
        {"msi-mod11ncr10", Only(Msi, 4), 9, "MSI", "12345678"},
        // A first digit of 5, 6 or 7 (bits 01xx): the start's check must read the
        // second digit where it lies, a whole digit after the first.
        {"msi-lead5", Only(Msi, 1), 9, "MSI", "51234"},
        {"msi-lead6", Only(Msi, 1), 9, "MSI", "65754724"},
        {"msi-lead7", Only(Msi, 1), 9, "MSI", "7031574"},
        // The 2 of 5 family, odd and even data lengths, check digits weighted 3 on the
        // digit nearest them.
        {"code25-even", Only(Code25), 18, "Code 25", "12345678"},
        {"code25-check-even", Only(Code25, 1), 18, "Code 25", "1234"},
        {"code25-check-even", Only(Code25), 18, "Code 25", "12348"},
        {"code25-check-odd", Only(Code25, 1), 18, "Code 25", "12345"},
        {"iata25-odd", Only(IATA25), 21, "IATA 25", "1234567"},
        {"iata25-check", Only(IATA25, 1), 21, "IATA 25", "123456"},
        {"matrix25-even", Only(Matrix25), 22, "Matrix 2 of 5", "12345678"},
        {"matrix25-check", Only(Matrix25, 1), 22, "Matrix 2 of 5", "1234567890"},
        {"datalogic25-odd", Only(Datalogic25), 23, "DataLogic 2 of 5", "1234567"},
        {"datalogic25-check", Only(Datalogic25, 1), 23, "DataLogic 2 of 5", "12345"},
        {"itf-even", Only(Interleaved25), 19, "Interleaved 2 of 5", "12345670"},
        {"itf-odd", Only(Interleaved25), 19, "Interleaved 2 of 5", "012345"},
        {"itf-check", Only(Interleaved25, 1), 19, "Interleaved 2 of 5", "1234567"},
        {"itf14", Only(ITF14), 20, "ITF 14", "12345678901231"},
        // Fourteen digits with a good check digit are ITF-14 whenever it is enabled.
        {"itf14", Settings{{Interleaved25, ITF14}}, 20, "ITF 14", "12345678901231"},
        {"itf14", Only(Interleaved25), 19, "Interleaved 2 of 5", "12345678901231"},
        {"telepen-ascii", Only(Telepen), 26, "Telepen", "Vexilon 1.0!", 1},
        // Telepen's 'f' (narrow bars, wide spaces), CR (whose check character here is
        // 'f') and NUL, which is data in the text as in the bytes.
        {"telepen-abcdef", Only(Telepen), 26, "Telepen", "abcdef", 1},
        {"telepen-xfx", Only(Telepen), 26, "Telepen", "xfx", 1},
        {"telepen-cr", Only(Telepen), 26, "Telepen", "AB\rCD", 1},
        {"telepen-nul", Only(Telepen), 26, "Telepen", std::string("AB\0CD", 5), 1},
        // UPC/EAN: every EAN-13 first digit; first digit 0 is UPC-A, and an EAN-13 of
        // 13 digits when EAN-13 is asked for without UPC-A.
        {"upca", kUpcEan, 10, "UPC-A", "036000291452"},
        {"ean13-0", kUpcEan, 10, "UPC-A", "123456789012"},
        {"ean13-0", Only(Ean13), 13, "EAN-13", "0123456789012"},
        {"ean13-0", Only(UpcA), 10, "UPC-A", "123456789012"},
        {"ean13-0", Settings{{UpcA, Ean13}}, 10, "UPC-A", "123456789012"},
        {"upca", Only(Ean13), 13, "EAN-13", "0036000291452"},
        {"ean13-1", kUpcEan, 13, "EAN-13", "1123456789011"},
        {"ean13-2", kUpcEan, 13, "EAN-13", "2123456789010"},
        {"ean13-3", kUpcEan, 13, "EAN-13", "3123456789019"},
        {"ean13-4", kUpcEan, 13, "EAN-13", "4123456789018"},
        {"ean13-5", kUpcEan, 13, "EAN-13", "5123456789017"},
        {"ean13-6", kUpcEan, 13, "EAN-13", "6123456789016"},
        {"ean13-7", kUpcEan, 13, "EAN-13", "7123456789015"},
        {"ean13-8", kUpcEan, 13, "EAN-13", "8123456789014"},
        {"ean13-9", kUpcEan, 13, "EAN-13", "9123456789013"},
        {"ean8", kUpcEan, 14, "EAN-8", "12345670"},
        {"upce", kUpcEan, 11, "UPC-E", "01359927"},
        {"upce1", kUpcEan, 12, "UPC-E1", "15684776"},
        {"upce", Settings{{UpcE}, 0, true}, 11, "UPC-E", "013200005997"},
        {"upce1", Settings{{UpcE1}, 0, false, true}, 12, "UPC-E1", "156847000076"},
        // Add-ons of two and five digits.
        {"upca-addon2", kUpcEan, 10, "UPC-A", "03600029145212", 0, 2},
        {"upca-addon2", Only(Ean13), 13, "EAN-13", "003600029145212", 0, 2},
        {"upca-addon5", kUpcEan, 10, "UPC-A", "03600029145251234", 0, 2},
        {"ean13-addon2", kUpcEan, 13, "EAN-13", "590123412345712", 0, 2},
        {"ean13-addon5", kUpcEan, 13, "EAN-13", "590123412345786104", 0, 2},
        {"ean8-addon5", kUpcEan, 14, "EAN-8", "1234567086104", 0, 2},
        {"upce-addon2", kUpcEan, 11, "UPC-E", "0135992707", 0, 2},
    };
}

RenderOptions Options(const Frame& f) {
    RenderOptions o;
    o.moduleSize = f.module;
    o.rotationDeg = f.rotation;
    o.blurSigma = f.blur;
    o.invert = f.invert;
    o.barHeight = 30;
    // Code 25 asks for four times its 3-module start bar.
    o.quietZone = 20;
    return o;
}

std::vector<BaseResult> Decode(const GreyImage& g, const Settings& s) {
    NSVexilon::Config config;
    for (DecoderType t : s.enabled) config.Enable(t);
    config.code11Config.checksumType = s.checksumType;
    config.msiConfig.checksumType = s.checksumType;
    config.code25Config.checksumType = s.checksumType;
    config.iata25Config.checksumType = s.checksumType;
    config.matrix25Config.checksumType = s.checksumType;
    config.datalogic25Config.checksumType = s.checksumType;
    config.coop25Config.checksumType = s.checksumType;
    config.interleaved25Config.checksumType = s.checksumType;
    config.upcEConfig.expandToUPCA = s.expandUpcE;
    config.upcE1Config.expandToUPCA = s.expandUpcE1;
    config.enableMisshaped1D = s.misshaped;
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

std::string Where(const Symbol& s, const Frame& f) {
    return std::string(s.fixture) + " (" + s.text + ") " + f.label;
}

void ExpectResult(const std::vector<BaseResult>& results, const Symbol& s, const std::string& where) {
    ASSERT_EQ(results.size(), 1u) << where;
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, s.type) << where;
    EXPECT_EQ(r.barcodeTypeName, s.name) << where;
    EXPECT_EQ(r.textualData, s.text) << where;
    EXPECT_EQ(std::string(r.binaryData.begin(), r.binaryData.end()), s.text) << where;
}

void ExpectSymbol(const Symbol& s, Frame f) {
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    f.module = f.module * s.module / kClean.module;
    const GreyImage g = Render(m, Options(f));
    const std::vector<BaseResult> results = Decode(g, s.settings);
    const std::string where = Where(s, f);
    ExpectResult(results, s, where);
    if (results.size() != 1) return;
    const OnedCornerError e = OnedCorners(results[0], g, static_cast<float>(m.width - s.endInset));
    EXPECT_LE(e.acrossModules, 1.0f) << where;
    // Bar ends: a start or stop block grows along its bars only while its quiet-zone
    // test holds on the probe lines, which may stop short of the ends: a quarter of
    // the bars' height.
    EXPECT_LE(e.alongPixels, 0.25f * Options(f).barHeight * f.module) << where;
}

TEST(LinearEndToEnd, EverySymbol) {
    for (const Symbol& s : Symbols()) ExpectSymbol(s, kClean);
}

TEST(LinearEndToEnd, Geometries) {
    const std::vector<Frame> turns = {
        {"90", 3, 90, 0, false},   {"180", 3, 180, 0, false},   {"270", 3, 270, 0, false},
        {"+12", 3, 12, 0, false},  {"-12", 3, -12, 0, false},   {"blur", 3, 0, 0.8f, false},
        {"inverted", 3, 0, 0, true},
    };
    const std::vector<Frame> sizes = {{"2 px", 2, 0, 0, false}, {"4 px", 4, 0, 0, false}, {"2 px blur", 2, 0, 0.6f, false}};
    for (const Symbol& s : Symbols()) {
        const std::string f = s.fixture;
        // One symbol of each decoder and each UPC/EAN layout.
        if (f == "code11-c2" || f == "msi-mod10" || f == "code25-even" || f == "iata25-odd" ||
            f == "matrix25-even" || f == "datalogic25-odd" || f == "itf-even" || f == "telepen-ascii" ||
            f == "ean13-4" || f == "ean8" || f == "upce" || f == "upca-addon5") {
            for (const Frame& frame : turns) ExpectSymbol(s, frame);
            // Sizes move an add-on out of its symbol's region (see Symbol::module). The
            // scan lines reach 10 % of the region's length beyond it: a UPC-E's 6
            // modules of quiet zone after its end guard lie on them only where the
            // localiser's region leaves room around the symbol.
            if (s.module == kClean.module && f != "upce")
                for (const Frame& frame : sizes) ExpectSymbol(s, frame);
        }
    }
}

// Matrix 2 of 5 with the 10-module quiet zone it is printed with (zint --quietzones):
// its start is a 4-module bar, four times of which would ask for 16.
TEST(LinearEndToEnd, Matrix25WithItsUsualQuietZone) {
    const std::vector<Frame> frames = {
        kClean, {"2 px", 2, 0, 0, false}, {"4 px", 4, 0, 0, false}, {"90", 3, 90, 0, false},
        {"180", 3, 180, 0, false}, {"+12", 3, 12, 0, false}, {"blur", 3, 0, 0.8f, false},
        {"2 px blur", 2, 0, 0.6f, false}, {"inverted", 3, 0, 0, true},
    };
    const std::vector<Symbol> symbols = {
        {"matrix25-even", Only(NSVexilon::Matrix25), 22, "Matrix 2 of 5", "12345678"},
        {"matrix25-check", Only(NSVexilon::Matrix25, 1), 22, "Matrix 2 of 5", "1234567890"},
    };
    for (const Symbol& s : symbols) {
        for (const Frame& f : frames) {
            RenderOptions o = Options(f);
            o.quietZone = 10;
            ExpectResult(Decode(Render(LoadDumpFixture(s.fixture), o), s.settings), s, Where(s, f));
        }
    }
}

// The start still needs most of that light: a bar 7 modules before it leaves a quiet
// zone too short, one 10 modules before it does not. A Matrix 2 of 5 is read from its
// start only (its stop seen backwards is no start).
TEST(LinearEndToEnd, Matrix25StartNeedsItsQuietZone) {
    const ModuleMatrix symbol = LoadDumpFixture("matrix25-even");
    const Symbol s{"matrix25-even", Only(NSVexilon::Matrix25), 22, "Matrix 2 of 5", "12345678"};
    auto barBefore = [&](int gap) {
        ModuleMatrix m;
        m.height = 1;
        m.modules.assign(3, 1);
        m.modules.insert(m.modules.end(), static_cast<size_t>(gap), 0);
        m.modules.insert(m.modules.end(), symbol.modules.begin(), symbol.modules.end());
        m.width = static_cast<int>(m.modules.size());
        return m;
    };
    for (const Frame& f : {kClean, Frame{"2 px", 2, 0, 0, false}, Frame{"180", 3, 180, 0, false}}) {
        RenderOptions o = Options(f);
        o.quietZone = 10;
        ExpectResult(Decode(Render(barBefore(10), o), s.settings), s, Where(s, f) + " bar 10 modules before");
        EXPECT_TRUE(Decode(Render(barBefore(7), o), s.settings).empty()) << Where(s, f) << " bar 7 modules before";
    }
}

// The ITF-14 symbol framed by its bearer bars: a bar above and below the symbol
// across its quiet zones, and one at each side beyond them.
ModuleMatrix WithBearers(const ModuleMatrix& symbol, int bearer, int quiet, int rows) {
    ModuleMatrix m;
    m.width = symbol.width + 2 * quiet + 2 * bearer;
    m.height = rows + 2 * bearer;
    m.modules.assign(static_cast<size_t>(m.width) * static_cast<size_t>(m.height), 0);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const bool frame = y < bearer || y >= m.height - bearer || x < bearer || x >= m.width - bearer;
            const int u = x - bearer - quiet;
            const bool bar = u >= 0 && u < symbol.width && symbol.At(u, 0);
            m.modules[static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)] = frame || bar;
        }
    }
    return m;
}

TEST(LinearEndToEnd, Itf14WithBearerBars) {
    const ModuleMatrix framed = WithBearers(LoadDumpFixture("itf14"), 5, 12, 40);
    const Symbol itf14{"itf14", Only(NSVexilon::ITF14), 20, "ITF 14", "12345678901231"};
    for (const Frame& f : {kClean, Frame{"2 px", 2, 0, 0, false}, Frame{"+8", 3, 8, 0, false},
                           Frame{"90", 3, 90, 0, false}, Frame{"blur", 3, 0, 0.8f, false}}) {
        RenderOptions o = Options(f);
        o.rowHeight = 1;
        o.quietZone = 6;
        ExpectResult(Decode(Render(framed, o), itf14.settings), itf14, Where(itf14, f));
    }
}

TEST(LinearEndToEnd, Coop25FromElements) {
    // 1234565: the check digit 5 weights 3 on the 6 before it.
    const ModuleMatrix m = Coop25Symbol("1234565");
    const Symbol plain{"coop", Only(NSVexilon::COOP25), 24, "COOP 2/5", "1234565"};
    const Symbol checked{"coop", Only(NSVexilon::COOP25, 1), 24, "COOP 2/5", "123456"};
    for (const Frame& f : {kClean, Frame{"2 px", 2, 0, 0, false}, Frame{"180", 3, 180, 0, false},
                           Frame{"-12", 3, -12, 0, false}, Frame{"inverted", 3, 0, 0, true}}) {
        const GreyImage g = Render(m, Options(f));
        ExpectResult(Decode(g, plain.settings), plain, Where(plain, f));
        ExpectResult(Decode(g, checked.settings), checked, Where(checked, f));
    }
    // A wrong check digit: nothing with the check setting.
    EXPECT_TRUE(Decode(Render(Coop25Symbol("1234566"), Options(kClean)), checked.settings).empty());
}

// With the misshaped setting on, characters are followed on short lines laid along each
// block's own bars. Every wide/narrow decoder of this family reads what it reads on the
// region's lines: the first character after a start predicted through the start's
// width ratio, the stops found on stop lines of their own (a Code 25 stop needs 12
// modules of light after it; Matrix 2 of 5's stop is as long as a character).
TEST(LinearEndToEnd, MisshapedFollowingReadsEveryWideNarrowDecoder) {
    using namespace NSVexilon;
    const std::vector<Symbol> symbols = {
        {"code11-c2", Only(Code11, 2), 8, "Code 11", "123-45"},
        {"msi-mod10", Only(Msi, 1), 9, "MSI", "1234567"},
        {"code25-even", Only(Code25), 18, "Code 25", "12345678"},
        {"iata25-odd", Only(IATA25), 21, "IATA 25", "1234567"},
        {"matrix25-even", Only(Matrix25), 22, "Matrix 2 of 5", "12345678"},
        {"datalogic25-odd", Only(Datalogic25), 23, "DataLogic 2 of 5", "1234567"},
        {"itf-even", Only(Interleaved25), 19, "Interleaved 2 of 5", "12345670"},
        {"itf14", Only(ITF14), 20, "ITF 14", "12345678901231"},
        {"telepen-ascii", Only(Telepen), 26, "Telepen", "Vexilon 1.0!", 1},
    };
    const std::vector<Frame> frames = {kClean, {"180", 3, 180, 0, false}, {"+12", 3, 12, 0, false},
                                       {"4 px", 4, 0, 0, false}, {"blur", 3, 0, 0.8f, false}};
    for (Symbol s : symbols) {
        s.settings.misshaped = 1;
        for (const Frame& f : frames) ExpectSymbol(s, f);
    }
    Symbol coop{"coop", Only(COOP25), 24, "COOP 2/5", "1234565"};
    coop.settings.misshaped = 1;
    for (const Frame& f : frames)
        ExpectResult(Decode(Render(Coop25Symbol("1234565"), Options(f)), coop.settings), coop, Where(coop, f));
}

// A blurred Datalogic 2 of 5 seen from its far end: the stop's wide bar blurs into a
// start of three narrow bars, and the digits read backwards are digits too (1234567
// gives 3045781). Its stop follows no character it fits, so only the true reading is
// made.
TEST(LinearEndToEnd, MisshapedFollowingReadsNoSymbolBackwards) {
    Symbol s{"datalogic25-odd", Only(NSVexilon::Datalogic25), 23, "DataLogic 2 of 5", "1234567"};
    s.settings.misshaped = 1;
    for (const Frame& f : {Frame{"2 px +4 blur 1.15", 2, 4, 1.15f, false}, Frame{"2 px +4 blur 1.3", 2, 4, 1.3f, false},
                           Frame{"2 px +4 blur 1.45", 2, 4, 1.45f, false},
                           Frame{"2.3 px 180 blur 1.3", 2.3f, 180, 1.3f, false},
                           Frame{"2.6 px 180 blur 1.45", 2.6f, 180, 1.45f, false}}) {
        RenderOptions o = Options(f);
        o.quietZone = 10;
        o.light = 230;
        o.noiseSigma = 3;
        ExpectResult(Decode(Render(LoadDumpFixture(s.fixture), o), s.settings), s, Where(s, f));
    }
}

// Light falling off along the symbol, to 40 % at the far end: the character (or
// stop) after a block splits at the block's own threshold into runs that merge; the
// thresholds one following step beside it separate them.
TEST(LinearEndToEnd, MisshapedFollowingUnderUnevenLight) {
    using namespace NSVexilon;
    for (Symbol s : {Symbol{"iata25-odd", Only(IATA25), 21, "IATA 25", "1234567"},
                     Symbol{"itf-even", Only(Interleaved25), 19, "Interleaved 2 of 5", "12345670"}}) {
        GreyImage g = Render(LoadDumpFixture(s.fixture), Options(kClean));
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                uint8_t& p = g.pixels[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)];
                const float light = 1.0f - 0.6f * static_cast<float>(x) / static_cast<float>(g.width);
                p = static_cast<uint8_t>(static_cast<float>(p) * light);
            }
        for (int misshaped : {0, 1}) {
            s.settings.misshaped = misshaped;
            ExpectResult(Decode(g, s.settings), s, s.fixture + std::string(" misshaped ") + std::to_string(misshaped));
        }
    }
}

TEST(LinearEndToEnd, TelepenNumeric) {
    // zint's numeric Telepen packs two digits a character after the ASCII start: the
    // text is the ASCII reading, and the digits come as the numeric reading. 4949 has
    // the check character 'f' (102), 7575 two data characters 'f'.
    const struct {
        const char* fixture;
        std::vector<uint8_t> bytes;
        const char* digits;
    } cases[] = {
        {"telepen-numeric", {28, 50, 72, 94, 116}, "0123456789"},
        {"telepen-numeric-4949", {76, 76}, "4949"},
        {"telepen-numeric-7575", {102, 102}, "7575"},
    };
    for (const auto& c : cases) {
        for (const Frame& f : {kClean, Frame{"180", 3, 180, 0, false}}) {
            const std::vector<BaseResult> r =
                Decode(Render(LoadDumpFixture(c.fixture), Options(f)), Only(NSVexilon::Telepen));
            ASSERT_EQ(r.size(), 1u) << c.fixture << " " << f.label;
            EXPECT_EQ(r[0].barcodeTypeName, "Telepen");
            EXPECT_EQ(r[0].binaryData, c.bytes) << c.fixture << " " << f.label;
            ASSERT_EQ(r[0].extra.count("NumericResult"), 1u);
            EXPECT_EQ(r[0].extra.at("NumericResult"), c.digits) << c.fixture << " " << f.label;
        }
    }
}

// Writes the set A pattern of digit d, colours exchanged (a right-half digit), over
// the digit that begins at column c.
void OverwriteRightDigit(ModuleMatrix& m, int c, int d) {
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < kUpcEanSetA[static_cast<size_t>(d)][static_cast<size_t>(j)]; ++k)
            m.modules[static_cast<size_t>(c++)] = j % 2 == 0 ? 1 : 0;
}

TEST(LinearEndToEnd, NothingFromBadChecksOrDisabledTypes) {
    using namespace NSVexilon;
    struct Case {
        const char* fixture;
        Settings settings;
    };
    for (const Case& c : {
             Case{"code25-even", Only(Code25, 1)},       // 12345678: the check digit of 1234567 is 0
             Case{"matrix25-even", Only(Matrix25, 1)},   // the same digits
             Case{"itf-odd", Only(Interleaved25, 1)},    // 012345: 8 is due, not 5
             Case{"code11-c1", Only(Code11, 2)},         // one check character where two are asked for
             Case{"msi-mod10", Only(Msi, 2)},            // modulo 10 where modulo 11 is asked for
             Case{"itf-even", Only(ITF14)},              // ITF-14 alone reads only 14 digits
             Case{"ean13-4", Only(UpcA)},                // first digit 4 needs EAN-13
             Case{"upce1", Only(UpcE)},                  // number system 1 is UPC-E1's
             Case{"upce", Only(UpcE1)},
         }) {
        EXPECT_TRUE(Decode(Render(LoadDumpFixture(c.fixture), Options(kClean)), c.settings).empty()) << c.fixture;
    }

    // UPC-A 036000291452 with its fourth right digit 9 made 8: the check digit fails.
    ModuleMatrix bad = LoadDumpFixture("upca");
    ASSERT_EQ(Decode(Render(bad, Options(kClean)), kUpcEan).size(), 1u);
    OverwriteRightDigit(bad, 3 + 6 * 7 + 5 + 3 * 7, 8);
    EXPECT_TRUE(Decode(Render(bad, Options(kClean)), kUpcEan).empty());
}

TEST(LinearEndToEnd, WithEveryDecoderEnabled) {
    // Each symbol read once, as its own symbology, under the default settings (MSI
    // checks one modulo-10 digit by default).
    struct Case {
        const char* fixture;
        int type;
        const char* text;
    };
    NSVexilon::Config config;
    for (DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    for (const Case& c : {
             Case{"code11-none", 8, "4-4-1"},          Case{"msi-mod10", 9, "1234567"},
             Case{"code25-even", 18, "12345678"},      Case{"iata25-odd", 21, "1234567"},
             Case{"matrix25-even", 22, "12345678"},    Case{"datalogic25-odd", 23, "1234567"},
             Case{"itf-even", 19, "12345670"},         Case{"itf14", 20, "12345678901231"},
             Case{"telepen-ascii", 26, "Vexilon 1.0!"}, Case{"upca", 10, "036000291452"},
             Case{"ean13-4", 13, "4123456789018"},     Case{"ean8", 14, "12345670"},
             Case{"upce", 11, "01359927"},             Case{"upce1", 12, "15684776"},
         }) {
        GreyImage g = Render(LoadDumpFixture(c.fixture), Options(kClean));
        const std::vector<BaseResult> r = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
        ASSERT_EQ(r.size(), 1u) << c.fixture;
        EXPECT_EQ(r[0].barcodeType, c.type) << c.fixture;
        EXPECT_EQ(r[0].textualData, c.text) << c.fixture;
    }
}

}  // namespace linear_end_to_end
}  // namespace

