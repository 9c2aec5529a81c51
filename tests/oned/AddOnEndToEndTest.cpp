// UPC/EAN symbols with their 2- and 5-digit add-ons (the price of a book, the issue of
// a periodical) read end to end: at every scale and gap, turned and inverted, and near
// or across the frame's edge. An add-on lies 7 to 12 modules after its symbol, so at
// 3 px a module and above the localiser's region around the symbol leaves it out, and
// the scan lines must reach it; where the frame cuts it, the main symbol is read alone,
// never with a shorter add-on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "oned/LinearDecode.h"
#include "oned/OnedCorners.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {
namespace add_on_end_to_end {

struct AddOnSymbol {
    const char* fixture;
    const char* name;    // the main symbol's display name
    std::string main;    // its digits
    std::string addOn;   // the add-on's
    int gap;             // modules between the main symbol's last bar and the add-on's first

    std::string Whole() const { return main + addOn; }
    // Modules of the add-on, from its guard to its last bar.
    int AddOnModules() const { return addOn.size() == 5 ? 47 : 20; }
};

std::ostream& operator<<(std::ostream& out, const AddOnSymbol& s) { return out << s.fixture; }

std::vector<AddOnSymbol> Symbols() {
    return {
        {"ean13-addon5", "EAN-13", "5901234123457", "86104", 7},
        {"ean13-addon5-gap12", "EAN-13", "9780201379624", "12345", 12},
        {"ean13-addon2", "EAN-13", "5901234123457", "12", 7},
        {"ean13-addon2-gap12", "EAN-13", "5901234123457", "12", 12},
        {"upca-addon5", "UPC-A", "036000291452", "51234", 9},
        {"upca-addon5-gap12", "UPC-A", "036000291452", "51234", 12},
        {"upca-addon2", "UPC-A", "036000291452", "12", 9},
        {"upca-addon2-gap12", "UPC-A", "036000291452", "12", 12},
        {"ean8-addon5-gap12", "EAN-8", "12345670", "86104", 12},
        {"upce-addon5-gap12", "UPC-E", "01359927", "12345", 12},
    };
}

struct Frame {
    const char* label;
    float module;
    float rotation = 0.0f;
    bool invert = false;
    float blur = 0.0f;
};

RenderOptions Options(const Frame& f) {
    RenderOptions o;
    o.moduleSize = f.module;
    o.rotationDeg = f.rotation;
    o.invert = f.invert;
    o.blurSigma = f.blur;
    o.quietZone = 10.0f;
    o.barHeight = 30.0f;
    return o;
}

// One result from `frame`: the symbol with its add-on, located from the main symbol's
// first bar to the add-on's last as `drawn` shows them (frame is drawn, or its crop
// from the top left corner).
void ExpectWhole(const AddOnSymbol& s, const ModuleMatrix& m, const GreyImage& frame, const GreyImage& drawn,
                 const std::string& where) {
    const std::vector<BaseResult> results = DecodeLinear(frame);
    ASSERT_EQ(results.size(), 1u) << where << Texts(results);
    EXPECT_EQ(results[0].textualData, s.Whole()) << where;
    EXPECT_EQ(results[0].barcodeTypeName, s.name) << where;
    EXPECT_LE(OnedCorners(results[0], drawn, static_cast<float>(m.width)).acrossModules, 1.0f) << where;
}

class AddOns : public ::testing::TestWithParam<AddOnSymbol> {};

TEST_P(AddOns, AreReadWithTheirSymbolAtEveryScale) {
    const AddOnSymbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    const std::vector<Frame> frames = {
        {"2 px", 2}, {"3 px", 3}, {"4 px", 4}, {"5 px", 5}, {"6 px", 6},
        {"3 px turned 90", 3, 90}, {"4 px turned 180", 4, 180}, {"5 px turned 270", 5, 270},
        {"4 px turned -12", 4, -12}, {"3 px inverted", 3, 0, true}, {"5 px inverted", 5, 0, true},
        {"4 px blurred", 4, 0, false, 1.0f},
    };
    for (const Frame& f : frames) {
        const GreyImage g = Render(m, Options(f));
        ExpectWhole(s, m, g, g, std::string(s.fixture) + " " + f.label);
    }
}

// The frame ends a few modules after the add-on. Nothing is longer than a 5-digit
// add-on, so a light run after its last bar is all it needs; a 2-digit add-on could be
// the first digits of a 5-digit one and needs its quiet zone (4 of the 5 modules
// printed) inside the frame, or the main symbol is read alone.
TEST_P(AddOns, NearTheFrameEdge) {
    const AddOnSymbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    const bool five = s.addOn.size() == 5;
    for (const Frame& f : {Frame{"3 px", 3}, Frame{"5 px", 5}, Frame{"4 px turned 90", 4, 90},
                           Frame{"4 px turned 180", 4, 180}}) {
        const GreyImage g = Render(m, Options(f));
        for (const float margin : {1.0f, 2.0f, 3.0f, 5.0f, 8.0f}) {
            // The frame's edge `margin` modules after the add-on, wherever the turn put it.
            const VXPoint edge = g.MapModule(static_cast<float>(m.width) + margin, 0.5f);
            GreyImage cut;
            if (f.rotation == 90.0f) cut = g.Cropped(0, 0, g.width, static_cast<int>(std::lround(edge.y)));
            else if (f.rotation == 180.0f) {
                const int x0 = static_cast<int>(std::lround(edge.x));
                cut = g.Cropped(x0, 0, g.width - x0, g.height);
            } else cut = g.Cropped(0, 0, static_cast<int>(std::lround(edge.x)), g.height);
            const std::string where =
                std::string(s.fixture) + " " + f.label + ", frame's edge " + std::to_string(margin) + " modules after it";
            const std::vector<BaseResult> results = DecodeLinear(cut);
            ASSERT_EQ(results.size(), 1u) << where << Texts(results);
            EXPECT_EQ(results[0].textualData, five || margin >= 5.0f ? s.Whole() : s.main) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, AddOns, ::testing::ValuesIn(Symbols()),
                         [](const auto& info) { return TestName(info.param.fixture); });

// The frame's edge through the add-on, module by module, from its guard to a few
// modules after it: the main symbol alone or with its whole add-on, never with
// another; once the edge lies a module after the add-on's last bar, a 5-digit add-on
// is read. Upright the edge falls halfway through each module, turned on the edges
// between modules.
class AddOnCuts : public ::testing::TestWithParam<AddOnSymbol> {};

TEST_P(AddOnCuts, GiveTheirWholeAddOnOrNone) {
    const AddOnSymbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    ASSERT_FALSE(m.Empty()) << s.fixture;
    for (const Frame& f : {Frame{"3 px", 3}, Frame{"4 px turned 90", 4, 90}}) {
        const GreyImage g = Render(m, Options(f));
        const bool turned = f.rotation == 90.0f;
        const float first = static_cast<float>(m.width - s.AddOnModules()) + (turned ? 0.0f : 0.5f);
        for (float u = first; u <= static_cast<float>(m.width) + 6.0f; u += 1.0f) {
            const VXPoint edge = g.MapModule(u, 0.5f);
            const GreyImage cut = turned ? g.Cropped(0, 0, g.width, static_cast<int>(std::lround(edge.y)))
                                         : g.Cropped(0, 0, static_cast<int>(std::lround(edge.x)), g.height);
            const std::string where = std::string(s.fixture) + " " + f.label + ", frame's edge at module " +
                                      std::to_string(u) + " of " + std::to_string(m.width);
            const std::vector<BaseResult> results = DecodeLinear(cut);
            ASSERT_EQ(results.size(), 1u) << where << Texts(results);
            const std::string& text = results[0].textualData;
            EXPECT_TRUE(text == s.main || text == s.Whole()) << where << Texts(results);
            if (s.addOn.size() == 5 && u >= static_cast<float>(m.width) + 1.0f) EXPECT_EQ(text, s.Whole()) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, AddOnCuts,
                         ::testing::Values(AddOnSymbol{"ean13-addon5-gap12", "EAN-13", "9780201379624", "12345", 12},
                                           AddOnSymbol{"upca-addon5", "UPC-A", "036000291452", "51234", 9},
                                           AddOnSymbol{"upca-80752585804-77763", "UPC-A", "807525858044", "77763", 9},
                                           AddOnSymbol{"ean13-addon2-gap12", "EAN-13", "5901234123457", "12", 12},
                                           AddOnSymbol{"upca-addon2", "UPC-A", "036000291452", "12", 9}),
                         [](const auto& info) { return TestName(info.param.fixture); });

// Two photographed symbols rebuilt at their geometry: a book's EAN-13 at 3.9 px a
// module whose 5-digit add-on ends 8 modules before the frame's right edge, and a
// UPC-A at 3.5 px whose 5-digit add-on ends 4 modules before it, both out of focus.
TEST(AddOnPhotos, ReadNearTheFrameEdge) {
    struct Photo {
        AddOnSymbol symbol;
        float module;
        float blur;
        float margin;  // modules between the add-on's last bar and the frame's edge
    };
    const Photo photos[] = {
        {{"ean13-isbn-addon5", "EAN-13", "9780201379624", "12345", 7}, 3.9f, 1.3f, 8.0f},
        {{"upca-80752585804-77763", "UPC-A", "807525858044", "77763", 9}, 3.5f, 0.8f, 4.0f},
    };
    for (const Photo& p : photos) {
        const ModuleMatrix m = LoadDumpFixture(p.symbol.fixture);
        ASSERT_FALSE(m.Empty()) << p.symbol.fixture;
        const GreyImage g = Render(m, Options(Frame{"photo", p.module, 0.0f, false, p.blur}));
        const int right = static_cast<int>(std::lround(g.MapModule(static_cast<float>(m.width) + p.margin, 0.5f).x));
        ExpectWhole(p.symbol, m, g.Cropped(0, 0, right, g.height), g,
                    std::string(p.symbol.fixture) + " ending " + std::to_string(p.margin) + " modules before the edge");
    }
}

}  // namespace add_on_end_to_end
}  // namespace
