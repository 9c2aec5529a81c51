// Symbols cut by an edge of the frame, as a camera scanning continuously sees them all
// the time: each gives its own payload or nothing, never a shorter symbol or another
// symbology. The working image pads the frame to sides of multiples of 128 by repeating
// its last column and row; that padding must not pass for a quiet zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "records/Symbologies.h"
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
        {"ean8", "12345670", ""},
        {"upce", "01359927", ""},
        {"upce-addon2", "0135992707", "01359927", 2.0f},
        {"upce-addon5", "0135992712345", "01359927", 2.0f},
        {"ean13-addon2", "590123412345712", "5901234123457", 2.0f},
        {"ean13-addon5", "590123412345786104", "5901234123457", 2.0f},
    };
}

// Columns [x0, x0 + w) and rows [y0, y0 + h) of g.
GreyImage Crop(const GreyImage& g, int x0, int y0, int w, int h) {
    GreyImage out;
    out.width = w;
    out.height = h;
    out.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.pixels.push_back(g.At(x, y));
    return out;
}

// Every linear symbology on: no other one may take the cut symbol either.
std::vector<BaseResult> DecodeLinear(const GreyImage& g) {
    NSVexilon::Config config;
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if (row.scanPosition >= 0) config.Enable(row.type);
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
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

std::string Texts(const std::vector<BaseResult>& results) {
    std::string s;
    for (const BaseResult& r : results) s += " [" + r.barcodeTypeName + ": " + r.textualData + "]";
    return s;
}

void ExpectTrueOrNothing(const GreyImage& g, const Symbol& s, const std::string& where) {
    const std::vector<BaseResult> results = DecodeLinear(g);
    EXPECT_LE(results.size(), 1u) << where << Texts(results);
    for (const BaseResult& r : results)
        EXPECT_TRUE(r.textualData == s.text || (!s.withoutAddOn.empty() && r.textualData == s.withoutAddOn))
            << where << Texts(results);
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
            ExpectTrueOrNothing(upright ? Crop(g, 0, 0, cut, g.height) : Crop(g, 0, 0, g.width, cut), s,
                                where + ", far edge");
            ExpectTrueOrNothing(upright ? Crop(g, cut, 0, g.width - cut, g.height)
                                        : Crop(g, 0, cut, g.width, g.height - cut),
                                s, where + ", near edge");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, CutSymbols, ::testing::ValuesIn(Symbols()),
                         [](const auto& info) { return TestName(info.param.fixture); });

// The frame's edge across an add-on: the main symbol is read without it. Cut in the
// separator after its second digit, a 5-digit add-on looks like a 2-digit one whose
// own check holds one time in four; a whole add-on needs its light margin after it
// inside the frame (5 modules printed, 4 asked for).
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
        std::vector<Cut> cuts = {{static_cast<float>(addOn) + 6.5f, false},          // in its first digit
                                 {static_cast<float>(m.width) + 2.0f, false},        // 2 modules after it
                                 {static_cast<float>(m.width) + 3.0f, false},        // 3
                                 {static_cast<float>(m.width) + 5.0f, true}};        // its full margin
        if (row.addOnModules == 47) cuts.push_back({static_cast<float>(addOn) + 20.5f, false});  // separator space
        for (const Cut& c : cuts) {
            const int width = static_cast<int>(std::lround(g.MapModule(c.module, 0.5f).x));
            const std::vector<BaseResult> results = DecodeLinear(Crop(g, 0, 0, width, g.height));
            const std::string where = std::string(s.fixture) + " cut at module " + std::to_string(c.module);
            ASSERT_EQ(results.size(), 1u) << where << Texts(results);
            EXPECT_EQ(results[0].textualData, c.whole ? s.text : s.withoutAddOn) << where;
        }
    }
}

}  // namespace cut_symbols
}  // namespace
