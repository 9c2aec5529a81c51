// Symbols cut by an edge of the frame, as a camera scanning continuously sees them all
// the time: each gives its own payload or nothing, never a shorter symbol or another
// symbology. The working image pads the frame to sides of multiples of 128 by repeating
// its last column and row; that padding must not pass for a quiet zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "oned/LinearDecode.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {
namespace cut_symbols {

struct Symbol {
    const char* fixture;
    std::string text;  // the whole symbol
    // Also right when the add-on is cut away: the main symbol alone; empty without one.
    std::string withoutAddOn;
    // The localiser gives a symbol and its add-on one region while the gap between
    // them is narrower than its blocks: add-ons are drawn at 2 px a module.
    float module = 3.0f;
};

std::vector<Symbol> Symbols() {
    return {
        // The three of the report: an ITF read as "123456", an EAN-13 as a UPC-E1, a
        // UPC-A with its add-on 77763 read with "77".
        {"itf-1234568012", "1234568012", ""},
        {"ean13-4909960308248", "4909960308248", ""},
        {"upca-80752585804-77763", "80752585804477763", "807525858044", 2.0f},
        {"code128-hello", "Hello", ""},
        {"code39-plain", "VEXILON-39 1.5", ""},
        {"codabar-mixed", "40-2$:/.+9", ""},
        // The frame's edge is a quiet zone for these (and for Code 128, Code 39,
        // Codabar, EAN-13 and EAN-8): no cut may give more than the symbol.
        {"code93-text", "VEXILON-93 $/+%", ""},
        {"code32-12345678", "123456788", ""},
        {"upca", "036000291452", ""},
        {"ean8", "12345670", ""},
        {"upce", "01359927", ""},
        {"upce-addon2", "0135992707", "01359927", 2.0f},
        {"upce-addon5", "0135992712345", "01359927", 2.0f},
        {"ean13-addon2", "590123412345712", "5901234123457", 2.0f},
        {"ean13-addon5", "590123412345786104", "5901234123457", 2.0f},
    };
}

// Modules to cut through: every other module (so bars and spaces alike), or a few
// spread over the symbol, each with the nearest module of the other colour after it.
std::vector<int> CutModules(const ModuleMatrix& m, bool dense) {
    std::vector<int> cuts;
    if (dense) {
        for (int u = 0; u < m.width; u += 2) cuts.push_back(u);
        return cuts;
    }
    const int stride = std::max(1, m.width / 7);
    for (int u = stride / 2; u < m.width; u += stride) {
        cuts.push_back(u);
        for (int v = u + 1; v < m.width; ++v)
            if (m.At(v, 0) != m.At(u, 0)) {
                cuts.push_back(v);
                break;
            }
    }
    return cuts;
}

void ExpectTrueOrNothing(const std::vector<BaseResult>& results, const Symbol& s, const std::string& where) {
    EXPECT_LE(results.size(), 1u) << where << Texts(results);
    for (const BaseResult& r : results)
        EXPECT_TRUE(r.textualData == s.text || (!s.withoutAddOn.empty() && r.textualData == s.withoutAddOn))
            << where << Texts(results);
}

void ExpectTrueOrNothing(const GreyImage& g, const Symbol& s, const std::string& where) {
    ExpectTrueOrNothing(DecodeLinear(g), s, where);
}

class CutSymbols : public ::testing::TestWithParam<Symbol> {};

TEST_P(CutSymbols, GiveTheirPayloadOrNothingAtEveryEdge) {
    const Symbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    // Upright the right and left edges cut the symbol, through every other module;
    // turned a quarter (its start at the top) the bottom and top edges, at a few places.
    for (const float rotation : {0.0f, 90.0f}) {
        RenderOptions o;
        o.moduleSize = s.module;
        o.quietZone = 10.0f;
        o.barHeight = 15.0f;
        o.rotationDeg = rotation;
        const GreyImage g = Render(m, o);
        const std::string name = std::string(s.fixture) + (rotation == 0.0f ? " upright" : " turned");
        const std::vector<BaseResult> whole = DecodeLinear(g);
        ASSERT_EQ(whole.size(), 1u) << name << Texts(whole);
        EXPECT_EQ(whole[0].textualData, s.text) << name;

        const bool upright = rotation == 0.0f;
        for (int u : CutModules(m, upright)) {
            const VXPoint at = g.MapModule(static_cast<float>(u) + 0.5f, 0.5f);
            const int cut = static_cast<int>(std::floor(upright ? at.x : at.y));
            const int side = upright ? g.width : g.height;
            if (cut < 8 || cut > side - 8) continue;
            const std::string where =
                name + " cut through the " + (m.At(u, 0) ? "bar" : "space") + " at module " + std::to_string(u);
            // The edge after the cut (right or bottom), then the one before it.
            ExpectTrueOrNothing(upright ? g.Cropped(0, 0, cut, g.height) : g.Cropped(0, 0, g.width, cut), s,
                                where + ", far edge");
            ExpectTrueOrNothing(upright ? g.Cropped(cut, 0, g.width - cut, g.height)
                                        : g.Cropped(0, cut, g.width, g.height - cut),
                                s, where + ", near edge");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, CutSymbols, ::testing::ValuesIn(Symbols()),
                         [](const auto& info) { return TestName(info.param.fixture); });

// The frame's edge across an add-on: the main symbol is read without it. Cut in the
// separator after its second digit, a 5-digit add-on looks like a 2-digit one whose
// own check holds one time in four; a whole 2-digit add-on needs its light margin
// after it inside the frame (5 modules printed, 4 asked for), a whole 5-digit one only
// a light run after its last bar.
TEST(CutAddOns, TheMainSymbolIsReadWithoutThem) {
    struct Row {
        Symbol symbol;
        int addOnModules;  // 47 for five digits, 20 for two
    };
    const Row rows[] = {
        {Symbols()[2], 47},
        {{"upce-addon5", "0135992712345", "01359927", 2.0f}, 47},
        {{"ean13-addon5", "590123412345786104", "5901234123457", 2.0f}, 47},
        {{"ean13-addon2", "590123412345712", "5901234123457", 2.0f}, 20},
        {{"upce-addon2", "0135992707", "01359927", 2.0f}, 20},
    };
    for (const Row& row : rows) {
        const Symbol& s = row.symbol;
        const ModuleMatrix m = LoadDumpFixture(s.fixture);
        ASSERT_FALSE(m.Empty()) << s.fixture;
        RenderOptions o;
        o.moduleSize = s.module;
        o.quietZone = 10.0f;
        o.barHeight = 15.0f;
        const GreyImage g = Render(m, o);
        const int addOn = m.width - row.addOnModules;
        struct Cut {
            float module;  // the frame ends here, in the symbol's modules
            bool whole;    // the add-on is read
        };
        const bool five = row.addOnModules == 47;
        std::vector<Cut> cuts = {{static_cast<float>(addOn) + 6.5f, false},          // in its first digit
                                 {static_cast<float>(m.width) + 2.0f, five},         // 2 modules after it
                                 {static_cast<float>(m.width) + 3.0f, five},         // 3
                                 {static_cast<float>(m.width) + 5.0f, true}};        // its full margin
        if (five) cuts.push_back({static_cast<float>(addOn) + 20.5f, false});  // separator space
        for (const Cut& c : cuts) {
            const int width = static_cast<int>(std::lround(g.MapModule(c.module, 0.5f).x));
            const std::vector<BaseResult> results = DecodeLinear(g.Cropped(0, 0, width, g.height));
            const std::string where = std::string(s.fixture) + " cut at module " + std::to_string(c.module);
            ASSERT_EQ(results.size(), 1u) << where << Texts(results);
            EXPECT_EQ(results[0].textualData, c.whole ? s.text : s.withoutAddOn) << where;
        }
    }
}

// Symbols cropped tight to the frame, 0 to 10 px of light margin on the left, the
// right or both sides, at 3 px a module (add-ons at 2): each margin is narrower than
// any symbology's own quiet zone. The frame's edge counts as a full quiet zone only
// where a cut cannot fake the symbol's end: those symbols read, with a light run
// between the frame's edge and their first or last bar or with that bar touching the
// edge; the others give their payload (with an add-on, the main symbol alone) or
// nothing.
struct TightSymbol {
    Symbol symbol;
    const char* name;
    bool edgeBefore;  // the frame's edge counts as the quiet zone before the symbol
    bool edgeAfter;   // and after it
    // Uncropped, the symbol has its own quiet zone: Code 25's is 4 of its widest bars.
    // Add-ons keep 10 modules, which holds symbol and add-on in one region.
    float quietZone = 12.0f;
};

std::vector<TightSymbol> TightSymbols() {
    return {
        {{"code128-hello", "Hello", ""}, "Code 128", true, true},
        {{"code93-text", "VEXILON-93 $/+%", ""}, "Code 93", true, true},
        {{"code39-plain", "VEXILON-39 1.5", ""}, "Code 39", true, true},
        {{"code32-12345678", "123456788", ""}, "Code 32", true, true},
        {{"codabar-mixed", "40-2$:/.+9", ""}, "Codabar", true, true},
        {{"ean13-5901234123457", "5901234123457", ""}, "EAN-13", true, true},
        {{"ean8", "12345670", ""}, "EAN-8", true, true},
        {{"upca", "036000291452", ""}, "UPC-A", true, true},
        // An add-on's end keeps its measured quiet zone; the main symbol's start is
        // that of EAN-13 or UPC-A.
        {{"ean13-addon5", "590123412345786104", "5901234123457", 2.0f}, "EAN-13", true, false, 10.0f},
        {{"upca-addon2", "03600029145212", "036000291452", 2.0f}, "UPC-A", true, false, 10.0f},
        // UPC-E shares its start guard with EAN-13 but still asks for its own margin.
        {{"upce", "01359927", ""}, "UPC-E", false, false},
        {{"upce1", "15684776", ""}, "UPC-E1", false, false},
        {{"code25-even", "12345678", ""}, "Code 25", false, false},
        {{"iata25-odd", "1234567", ""}, "IATA 25", false, false},
        {{"matrix25-even", "12345678", ""}, "Matrix 2 of 5", false, false},
        {{"datalogic25-odd", "1234567", ""}, "DataLogic 2 of 5", false, false},
        {{"itf-even", "12345670", ""}, "Interleaved 2 of 5", false, false},
        {{"itf14", "12345678901231", ""}, "ITF 14", false, false},
        {{"msi-mod10", "1234567", ""}, "MSI", false, false},
        {{"code11-c2", "123-4552", ""}, "Code 11", false, false},
        {{"telepen-ascii", "Vexilon 1.0!", ""}, "Telepen", false, false},
    };
}

class TightCrops : public ::testing::TestWithParam<TightSymbol> {};

TEST_P(TightCrops, ReadWhereTheFrameEdgeIsAQuietZone) {
    const TightSymbol& t = GetParam();
    const Symbol& s = t.symbol;
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    RenderOptions o;
    o.moduleSize = s.module;
    o.quietZone = t.quietZone;
    o.barHeight = 15.0f;
    const GreyImage g = Render(m, o);
    const std::vector<BaseResult> whole = DecodeLinear(g);
    ASSERT_EQ(whole.size(), 1u) << s.fixture << Texts(whole);
    ASSERT_EQ(whole[0].textualData, s.text) << s.fixture;

    // Pixel columns where the first bar begins and the last bar ends.
    int first = 0, last = m.width - 1;
    while (first < last && !m.At(first, 0)) ++first;
    while (last > first && !m.At(last, 0)) --last;
    const int barsBegin = static_cast<int>(std::lround(g.MapModule(static_cast<float>(first), 0.5f).x));
    const int barsEnd = static_cast<int>(std::lround(g.MapModule(static_cast<float>(last + 1), 0.5f).x));

    enum Side { kLeft, kRight, kBoth };
    for (const Side side : {kLeft, kRight, kBoth}) {
        const bool cutBefore = side != kRight, cutAfter = side != kLeft;
        for (int margin = 0; margin <= 10; ++margin) {
            const int x0 = cutBefore ? barsBegin - margin : 0;
            const int x1 = cutAfter ? barsEnd + margin : g.width;
            const std::vector<BaseResult> results = DecodeLinear(g.Cropped(x0, 0, x1 - x0, g.height));
            const std::string where = std::string(s.fixture) + (side == kLeft ? " left" : side == kRight ? " right" : " both") +
                                      " margin " + std::to_string(margin) + " px";
            const bool read = (!cutBefore || t.edgeBefore) && (!cutAfter || t.edgeAfter);
            if (read) {
                EXPECT_EQ(results.size(), 1u) << where << Texts(results);
                if (results.size() != 1) continue;
                // An add-on the scan lines do not reach is left out, cropped or not.
                EXPECT_TRUE(results[0].textualData == s.text ||
                            (!s.withoutAddOn.empty() && results[0].textualData == s.withoutAddOn))
                    << where << Texts(results);
                EXPECT_EQ(results[0].barcodeTypeName, t.name) << where;
            } else {
                ExpectTrueOrNothing(results, s, where);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, TightCrops, ::testing::ValuesIn(TightSymbols()),
                         [](const auto& info) { return TestName(info.param.symbol.fixture); });

// Symbols flush with the frame, as generators draw them and crops to a label leave
// them: the first and the last bar touch the frame's edge. Those whose ends no cut can
// fake take the edge as their quiet zone.
struct FlushSymbol {
    const char* fixture;
    std::string text;
    const char* name;
};

std::vector<FlushSymbol> FlushSymbolRows() {
    return {
        {"code128-hello", "Hello", "Code 128"},
        {"code93-text", "VEXILON-93 $/+%", "Code 93"},
        {"code39-plain", "VEXILON-39 1.5", "Code 39"},
        {"code32-12345678", "123456788", "Code 32"},
        {"codabar-mixed", "40-2$:/.+9", "Codabar"},
        {"ean13-5901234123457", "5901234123457", "EAN-13"},
        {"ean8", "12345670", "EAN-8"},
        {"upca", "036000291452", "UPC-A"},
    };
}

// The first dark module and the module boundary after the last one.
void BarsSpan(const ModuleMatrix& m, int& first, int& end) {
    first = 0;
    end = m.width;
    while (first < m.width && !m.At(first, 0)) ++first;
    while (end > first && !m.At(end - 1, 0)) --end;
}

// The part of g between the frame edges laid across the symbol at module boundaries
// u0 and u1 (measured where the bars cross the middle of their height); the symbol's
// axis must lie closer to the image's rows or columns than 45 degrees.
GreyImage CropToModules(const GreyImage& g, float u0, float u1) {
    const VXPoint a = g.MapModule(u0, 0.5f), b = g.MapModule(u1, 0.5f);
    const bool alongRows = std::fabs(b.x - a.x) > std::fabs(b.y - a.y);
    const int side = alongRows ? g.width : g.height;
    int p0 = static_cast<int>(std::lround(alongRows ? a.x : a.y));
    int p1 = static_cast<int>(std::lround(alongRows ? b.x : b.y));
    if (p0 > p1) std::swap(p0, p1);
    p0 = std::clamp(p0, 0, side);
    p1 = std::clamp(p1, p0, side);
    return alongRows ? g.Cropped(p0, 0, p1 - p0, g.height) : g.Cropped(0, p0, g.width, p1 - p0);
}

// With 10 modules of margin and bars 15 modules high.
GreyImage RenderLinear(const ModuleMatrix& m, float module, float rotation) {
    RenderOptions o;
    o.moduleSize = module;
    o.quietZone = 10.0f;
    o.barHeight = 15.0f;
    o.rotationDeg = rotation;
    return Render(m, o);
}

// The row's symbol, its module matrix and where its bars begin and end.
class FlushSymbols : public ::testing::TestWithParam<FlushSymbol> {
protected:
    void SetUp() override {
        symbol = Symbol{GetParam().fixture, GetParam().text, ""};
        m = LoadDumpFixture(symbol.fixture);
        ASSERT_FALSE(m.Empty()) << symbol.fixture;
        BarsSpan(m, first, end);
    }
    Symbol symbol;
    ModuleMatrix m;
    int first = 0, end = 0;
};

// At 2 to 6 px a module, at each quarter turn, and tilted a little (the frame's edge
// then cuts into the outermost bars above or below their middle).
TEST_P(FlushSymbols, ReadAt2To6PixelsUprightTurnedAndTilted) {
    const FlushSymbol& s = GetParam();
    for (int module = 2; module <= 6; ++module) {
        for (const float rotation : {0.0f, 90.0f, 180.0f, 270.0f, 3.0f, -3.0f}) {
            const std::vector<BaseResult> results = DecodeLinear(CropToModules(
                RenderLinear(m, static_cast<float>(module), rotation), static_cast<float>(first), static_cast<float>(end)));
            const std::string where =
                std::string(s.fixture) + " " + std::to_string(module) + " px turned " + std::to_string(rotation);
            ASSERT_EQ(results.size(), 1u) << where << Texts(results);
            EXPECT_EQ(results[0].textualData, s.text) << where;
            EXPECT_EQ(results[0].barcodeTypeName, s.name) << where;
        }
    }
}

// Flush symbols cut again by the frame every 2 modules, from the start's side and from
// the stop's, upright and turned: each piece gives the payload or nothing.
TEST_P(FlushSymbols, CutEveryTwoModulesGiveTheirPayloadOrNothing) {
    const Symbol& s = symbol;
    for (const float rotation : {0.0f, 90.0f}) {
        const GreyImage g = RenderLinear(m, 3.0f, rotation);
        const std::string name = std::string(s.fixture) + (rotation == 0.0f ? " upright" : " turned");
        const std::vector<BaseResult> whole =
            DecodeLinear(CropToModules(g, static_cast<float>(first), static_cast<float>(end)));
        ASSERT_EQ(whole.size(), 1u) << name << Texts(whole);
        EXPECT_EQ(whole[0].textualData, s.text) << name;
        for (int u = first + 2; u < end - 1; u += 2) {
            const float cut = static_cast<float>(u);
            const std::string where = name + " cut at module " + std::to_string(u);
            ExpectTrueOrNothing(CropToModules(g, cut, static_cast<float>(end)), s, where + ", start side");
            ExpectTrueOrNothing(CropToModules(g, static_cast<float>(first), cut), s, where + ", stop side");
        }
    }
}

// The frame's edge inside the outermost bar, which then shows only part of its width,
// upright at 3 and 6 px a module, the other end with 5 modules of margin: the start or
// stop is measured narrower than drawn. A bar that lost up to a third of a module still
// reads; more may give nothing, never another payload.
TEST_P(FlushSymbols, OutermostBarsCutIntoGiveTheirPayloadOrNothing) {
    const Symbol& s = symbol;
    const float quiet = 5.0f;
    for (const int module : {3, 6}) {
        const GreyImage g = RenderLinear(m, static_cast<float>(module), 0.0f);
        for (int px = 1; px < 2 * module; ++px) {
            const float cut = static_cast<float>(px) / static_cast<float>(module);
            const bool reads = 3 * px <= module;
            const std::string where = std::string(s.fixture) + " " + std::to_string(module) + " px, " +
                                      std::to_string(px) + " px cut off the ";
            const std::vector<BaseResult> before =
                DecodeLinear(CropToModules(g, static_cast<float>(first) + cut, static_cast<float>(end) + quiet));
            const std::vector<BaseResult> after =
                DecodeLinear(CropToModules(g, static_cast<float>(first) - quiet, static_cast<float>(end) - cut));
            ExpectTrueOrNothing(before, s, where + "first bar");
            ExpectTrueOrNothing(after, s, where + "last bar");
            if (reads) {
                EXPECT_EQ(before.size(), 1u) << where << "first bar";
                EXPECT_EQ(after.size(), 1u) << where << "last bar";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, FlushSymbols, ::testing::ValuesIn(FlushSymbolRows()),
                         [](const auto& info) { return TestName(info.param.fixture); });

}  // namespace cut_symbols
}  // namespace
