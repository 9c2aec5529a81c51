// Data Matrix, QR, Micro QR and Aztec symbols at the frame's edge, read end to end
// through the decode entry point: each symbol with one and two modules of margin
// against the left, top, right and bottom edge in turn (the frame's side along that
// edge a multiple of 128, so that no padding of the working image lies beyond it), and
// drawn flush with the frame, without any margin, on every side, on one edge or in a
// corner, at modules of 2 to 6 pixels. A symbol cut by the edge gives its payload or
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/VXPi.h"
#include "support/EndToEnd.h"
#include "support/Points.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"
#include "twod/AztecCases.h"
#include "twod/DMGrid.h"
#include "twod/QRGrid.h"

namespace {
namespace frame_edge {

enum class Family { DataMatrix, QR, Aztec };
enum Edge { Left, Top, Right, Bottom };
const char* const kEdgeNames[] = {"left", "top", "right", "bottom"};

struct Symbol {
    const char* fixture;
    Family family;
    float module;  // pixels
    bool invert;
    float turn;  // degrees, clockwise
};

// Small modules, where a module of margin is only a few pixels, light symbols on a
// dark margin, and turned symbols whose corner is nearest the edge.
const Symbol kSymbols[] = {
    {"dm-36x36", Family::DataMatrix, 3.0f, false, 0},         {"dm-16x36", Family::DataMatrix, 3.0f, false, 0},
    {"dm-24x24", Family::DataMatrix, 4.0f, true, 0},          {"dm-24x24", Family::DataMatrix, 4.0f, false, 15},
    {"qr-v2-M-m1-alnum", Family::QR, 4.0f, false, 0},         {"qr-v2-M-m1-alnum", Family::QR, 4.0f, false, 20},
    {"qr-v7-L-m4-utf8", Family::QR, 3.0f, true, 0},           {"aztec-compact-2", Family::Aztec, 3.0f, false, 0},
    {"aztec-full-5", Family::Aztec, 3.0f, true, 0},           {"aztec-compact-3", Family::Aztec, 3.0f, false, 30},
};

struct Payload {
    std::vector<uint8_t> bytes;
    std::string text;
};

// What the symbol holds, read from its exact module grid (Aztec: the known payload).
Payload Expected(const Symbol& s, const ModuleMatrix& m) {
    switch (s.family) {
        case Family::DataMatrix: {
            const DMReading r = DMRead(DMGridFromMatrix(m));
            return {r.bytes, r.text};
        }
        case Family::QR: {
            const BaseResult r = ReadGrid(m);
            return {r.binaryData, r.textualData};
        }
        case Family::Aztec:
            for (const AztecCase& c : AztecSymbols())
                if (std::string(c.fixture) == s.fixture) return {c.bytes, c.text};
    }
    return {};
}

int RoundUp128(float v) { return (static_cast<int>(std::ceil(v)) + 127) / 128 * 128; }

// The corners of a symbol of `module` pixels turned clockwise by `turn` degrees about
// its top-left corner (matrix top-left, top-right, bottom-right, bottom-left), and
// their bounding box; quarter turns land on whole pixels.
struct Turned {
    VXPoint corners[4];
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Turned Turn(const ModuleMatrix& m, float module, float turn) {
    const float a = turn * kVXPiF / 180.0f;
    const float w = module * static_cast<float>(m.width);
    const float h = module * static_cast<float>(m.height);
    const float cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
    Turned t;
    for (int k = 0; k < 4; ++k) {
        const float x = cx[k] * std::cos(a) - cy[k] * std::sin(a), y = cx[k] * std::sin(a) + cy[k] * std::cos(a);
        t.corners[k] = Pt(std::round(x * 1000.0f) / 1000.0f, std::round(y * 1000.0f) / 1000.0f);
        t.x0 = std::min(t.x0, t.corners[k].x), t.x1 = std::max(t.x1, t.corners[k].x);
        t.y0 = std::min(t.y0, t.corners[k].y), t.y1 = std::max(t.y1, t.corners[k].y);
    }
    return t;
}

// The symbol `margin` modules from `edge` (a negative margin cuts it), with at least
// four modules of margin on the other sides; a turned symbol's margin is measured
// from its outermost corner.
GreyImage Draw(const Symbol& s, const ModuleMatrix& m, Edge edge, float margin) {
    const Turned t = Turn(m, s.module, s.turn);
    const VXPoint* turned = t.corners;
    const float x0 = t.x0, y0 = t.y0, x1 = t.x1, y1 = t.y1;
    const float near = margin * s.module;
    const float far = 4.0f * s.module;
    const bool acrossX = edge == Left || edge == Right;
    RenderOptions o;
    o.invert = s.invert;
    o.useCorners = true;
    o.canvasWidth = RoundUp128(x1 - x0 + (acrossX ? near + far : 2.0f * far));
    o.canvasHeight = RoundUp128(y1 - y0 + (acrossX ? 2.0f * far : near + far));
    // Where the bounding box's top-left goes.
    float left = 0.5f * (static_cast<float>(o.canvasWidth) - (x1 - x0));
    float top = 0.5f * (static_cast<float>(o.canvasHeight) - (y1 - y0));
    if (edge == Left) left = near;
    if (edge == Right) left = static_cast<float>(o.canvasWidth) - near - (x1 - x0);
    if (edge == Top) top = near;
    if (edge == Bottom) top = static_cast<float>(o.canvasHeight) - near - (y1 - y0);
    for (int k = 0; k < 4; ++k) o.corners[k] = Pt(turned[k].x - x0 + left, turned[k].y - y0 + top);
    return Render(m, o);
}

class FrameEdge : public ::testing::TestWithParam<Symbol> {};

void PrintTo(const Symbol& s, std::ostream* os) {
    *os << s.fixture << (s.invert ? " light" : "");
    if (s.turn != 0.0f) *os << " at " << s.turn;
}

TEST_P(FrameEdge, ReadsASymbolWhoseMarginEndsTheFrame) {
    const Symbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    const Payload expected = Expected(s, m);
    ASSERT_FALSE(expected.bytes.empty());
    for (const Edge edge : {Left, Top, Right, Bottom}) {
        for (const float margin : {1.0f, 2.0f}) {
            const std::string where = std::string(kEdgeNames[edge]) + ", margin " + std::to_string(margin);
            const std::vector<BaseResult> results = DecodeFrame(Draw(s, m, edge, margin), {}, true);
            EXPECT_EQ(results.size(), 1u) << where;
            if (results.size() != 1u) continue;
            EXPECT_EQ(results[0].binaryData, expected.bytes) << where;
            EXPECT_EQ(results[0].textualData, expected.text) << where;
        }
    }
}

// Flush against the edge or cut by it, nothing but the symbol's own payload is read.
TEST_P(FrameEdge, ACutSymbolGivesItsPayloadOrNothing) {
    const Symbol& s = GetParam();
    const ModuleMatrix m = LoadDumpFixture(s.fixture);
    const Payload expected = Expected(s, m);
    for (const Edge edge : {Left, Top, Right, Bottom}) {
        for (const float margin : {0.0f, -1.0f, -3.0f}) {
            const std::string where = std::string(kEdgeNames[edge]) + ", margin " + std::to_string(margin);
            for (const BaseResult& r : DecodeFrame(Draw(s, m, edge, margin), {}, true))
                EXPECT_EQ(r.binaryData, expected.bytes) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, FrameEdge, ::testing::ValuesIn(kSymbols), NameRowsByPrint());

// Symbols drawn flush with the frame, as a generator draws them without a quiet zone
// or a crop to the label leaves them: no light pixel between the outermost modules and
// the frame's edge, which stands for the symbol's light margin. The frames are of the
// symbol's own size, so that the working image's padding (copies of the last column
// and row) lies right beyond the symbol on the right and below.

struct Flush {
    const char* fixture;
    Family family;
};

const Flush kFlush[] = {
    {"qr-v1-M-m1-alnum", Family::QR},  {"qr-v2-M-m1-alnum", Family::QR}, {"microqr-m2-L-m1", Family::QR},
    {"microqr-m4-L-m1", Family::QR},   {"dm-16x16", Family::DataMatrix}, {"dm-12x26", Family::DataMatrix},
    {"dm-16x48", Family::DataMatrix},  {"aztec-compact-2", Family::Aztec},  {"aztec-full-1", Family::Aztec},
};

void PrintTo(const Flush& f, std::ostream* os) { *os << f.fixture; }

// Light margins of a flush drawing, in modules: left, top, right, bottom.
struct Margins {
    float side[4];
    const char* name;
};

const Margins kAllFlush = {{0, 0, 0, 0}, "every side"};
const Margins kOneSide[] = {
    {{0, 4, 4, 4}, "left"},       {{4, 0, 4, 4}, "top"},          {{4, 4, 0, 4}, "right"},
    {{4, 4, 4, 0}, "bottom"},     {{0, 0, 4, 4}, "top-left corner"}, {{4, 4, 0, 0}, "bottom-right corner"},
};

// The symbol turned clockwise by `turn` degrees about its centre, with the given light
// margins between its outermost points and the frame's edges; a side without margin
// touches the frame's edge (at the symbol's outermost corner when it is tilted).
GreyImage DrawFlush(const ModuleMatrix& m, float module, float turn, const Margins& margins, bool invert) {
    const Turned t = Turn(m, module, turn);
    const VXPoint* turned = t.corners;
    const float x0 = t.x0, y0 = t.y0, x1 = t.x1, y1 = t.y1;
    const float left = margins.side[0] * module, top = margins.side[1] * module;
    const float right = margins.side[2] * module, bottom = margins.side[3] * module;
    RenderOptions o;
    o.invert = invert;
    o.useCorners = true;
    o.canvasWidth = static_cast<int>(std::ceil(left + (x1 - x0) + right));
    o.canvasHeight = static_cast<int>(std::ceil(top + (y1 - y0) + bottom));
    // Flush on the right or below: the symbol's far side on the frame's edge.
    const float ox = margins.side[2] == 0.0f && margins.side[0] != 0.0f ? o.canvasWidth - (x1 - x0) : left;
    const float oy = margins.side[3] == 0.0f && margins.side[1] != 0.0f ? o.canvasHeight - (y1 - y0) : top;
    for (int k = 0; k < 4; ++k) o.corners[k] = Pt(turned[k].x - x0 + ox, turned[k].y - y0 + oy);
    return Render(m, o);
}

class FlushSymbol : public ::testing::TestWithParam<Flush> {};

void ExpectPayload(const GreyImage& g, const Payload& expected, const std::string& where) {
    const std::vector<BaseResult> results = DecodeFrame(g, {}, true);
    ASSERT_EQ(results.size(), 1u) << where;
    EXPECT_EQ(results[0].binaryData, expected.bytes) << where;
    EXPECT_EQ(results[0].textualData, expected.text) << where;
}

// Every side on the frame's edge, at modules of 2 to 6 pixels, upright and turned by
// quarter turns (so each of the symbol's sides meets each edge of the frame), and a
// light symbol on dark, whose margin beyond the frame is dark.
TEST_P(FlushSymbol, ReadsWhenTheFrameIsTheSymbol) {
    const Flush& f = GetParam();
    const ModuleMatrix m = LoadDumpFixture(f.fixture);
    const Payload expected = Expected(Symbol{f.fixture, f.family, 0, false, 0}, m);
    ASSERT_FALSE(expected.bytes.empty());
    for (int px = 2; px <= 6; ++px) {
        const float module = static_cast<float>(px);
        for (const float turn : {0.0f, 90.0f, 180.0f, 270.0f})
            ExpectPayload(DrawFlush(m, module, turn, kAllFlush, false), expected,
                          std::to_string(px) + " px, turned " + std::to_string(static_cast<int>(turn)));
        ExpectPayload(DrawFlush(m, module, 0.0f, kAllFlush, true), expected, std::to_string(px) + " px, light on dark");
    }
}

// A pixel or two of margin on every side, at modules of 4 pixels: less than the
// finders' and bars' own modules, so that the frame's edge still stands for most of it.
TEST_P(FlushSymbol, ReadsWithAPixelOrTwoOfMargin) {
    const Flush& f = GetParam();
    const ModuleMatrix m = LoadDumpFixture(f.fixture);
    const Payload expected = Expected(Symbol{f.fixture, f.family, 0, false, 0}, m);
    for (const float pixels : {1.0f, 2.0f}) {
        const float w = pixels / 4.0f;
        const Margins margins{{w, w, w, w}, "every side"};
        ExpectPayload(DrawFlush(m, 4.0f, 0.0f, margins, false), expected, std::to_string(pixels) + " px of margin");
    }
}

// One edge or one corner of the frame flush with the symbol, the other sides with a
// margin of four modules, upright and slightly tilted (an outermost corner on the
// edge). Tilted symbols of 2 px modules, read or not wherever they lie, are left out.
TEST_P(FlushSymbol, ReadsFlushWithOneEdgeOrACorner) {
    const Flush& f = GetParam();
    const ModuleMatrix m = LoadDumpFixture(f.fixture);
    const Payload expected = Expected(Symbol{f.fixture, f.family, 0, false, 0}, m);
    for (int px = 2; px <= 6; ++px) {
        const float module = static_cast<float>(px);
        for (const Margins& margins : kOneSide)
            for (const float turn : {0.0f, 4.0f})
                if (px > 2 || turn == 0.0f)
                    ExpectPayload(DrawFlush(m, module, turn, margins, false), expected,
                              std::to_string(px) + " px, flush " + margins.name + ", turned " +
                                  std::to_string(static_cast<int>(turn)));
    }
}

// The frame's edge through the symbol, every other module from each edge in turn (the
// first cut flush with the symbol): the uncut symbol gives its payload, a cut one its
// payload or nothing, never another payload nor another symbology.
TEST_P(FlushSymbol, CutsFlushWithTheFrameGiveThePayloadOrNothing) {
    const Flush& f = GetParam();
    if (f.family == Family::Aztec) return;
    const ModuleMatrix m = LoadDumpFixture(f.fixture);
    const Payload expected = Expected(Symbol{f.fixture, f.family, 0, false, 0}, m);
    constexpr float kModule = 3.0f;
    constexpr int kMargin = 4;
    RenderOptions o;
    o.moduleSize = kModule;
    o.quietZone = static_cast<float>(kMargin);
    const GreyImage g = Render(m, o);
    const int offset = kMargin * static_cast<int>(kModule);
    for (const Edge edge : {Left, Top, Right, Bottom}) {
        const bool acrossX = edge == Left || edge == Right;
        const int modules = acrossX ? m.width : m.height;
        for (int k = 0; k < modules; k += 2) {
            const int cut = k * static_cast<int>(kModule);
            const int far = offset + (modules - k) * static_cast<int>(kModule);
            GreyImage frame;
            switch (edge) {
                case Left: frame = g.Cropped(offset + cut, 0, g.width - offset - cut, g.height); break;
                case Top: frame = g.Cropped(0, offset + cut, g.width, g.height - offset - cut); break;
                case Right: frame = g.Cropped(0, 0, far, g.height); break;
                case Bottom: frame = g.Cropped(0, 0, g.width, far); break;
            }
            const std::string where = std::string(kEdgeNames[edge]) + " edge " + std::to_string(k) + " modules in";
            const std::vector<BaseResult> results = DecodeFrame(frame, {}, true);
            if (k == 0) EXPECT_EQ(results.size(), 1u) << where;
            EXPECT_LE(results.size(), 1u) << where;
            for (const BaseResult& r : results) {
                EXPECT_EQ(r.binaryData, expected.bytes) << where << ": " << r.barcodeTypeName << " " << r.textualData;
                EXPECT_EQ(r.textualData, expected.text) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, FlushSymbol, ::testing::ValuesIn(kFlush), NameRowsByPrint());

// Data Matrix symbols whose data shows where their outline is looked for: a row of
// modules light but for the bars at its ends next to the solid bar (x, w), such a row
// and column meeting at the corner of the L (SX), light modules under the square the
// boundary grows from (#), the modules next to a solid bar dark over most of it (the
// rectangles). Flush with the frame on every side (also light on dark), on one side
// and in a corner, turned by quarter turns so that each of the symbol's sides meets
// each edge, at modules of 3 to 12 pixels: each reads, as it does with a margin.
class FlushDataMatrix : public ::testing::TestWithParam<const char*> {};

TEST_P(FlushDataMatrix, ReadsWhateverItsData) {
    const char* fixture = GetParam();
    const ModuleMatrix m = LoadDumpFixture(fixture);
    const Payload expected = Expected(Symbol{fixture, Family::DataMatrix, 0, false, 0}, m);
    ASSERT_FALSE(expected.bytes.empty());
    for (const int px : {3, 4, 6, 8, 12}) {
        const float module = static_cast<float>(px);
        for (const float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const std::string at = std::to_string(px) + " px, turned " + std::to_string(static_cast<int>(turn));
            ExpectPayload(DrawFlush(m, module, turn, kAllFlush, false), expected, at + ", flush every side");
            ExpectPayload(DrawFlush(m, module, turn, kAllFlush, true), expected, at + ", light, flush every side");
            for (const Margins& margins : kOneSide)
                ExpectPayload(DrawFlush(m, module, turn, margins, false), expected, at + ", flush " + margins.name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, FlushDataMatrix,
                         ::testing::Values("dm-x", "dm-w", "dm-sx", "dm-hash", "dm-8x18-qesp", "dm-8x80-words"),
                         NameRowsByPrint());

// Large Data Matrix symbols of a few characters (4 x 4 data regions): inside them the
// inner regions' solid bars ring light modules, which close a light square as a light
// symbol's margin would. Flush with the frame on every side, turned by quarter turns,
// each reads as the whole symbol the frame's edge closes; the 96 x 96 one at modules
// whose pitch puts every probe of its clock track's fit on a light module.
struct LargeFlush {
    const char* fixture;
    std::vector<int> pixels;
};

void PrintTo(const LargeFlush& f, std::ostream* os) { *os << f.fixture; }

class FlushLargeDataMatrix : public ::testing::TestWithParam<LargeFlush> {};

TEST_P(FlushLargeDataMatrix, ReadsTheWholeSymbolNotItsMiddle) {
    const LargeFlush& f = GetParam();
    const ModuleMatrix m = LoadDumpFixture(f.fixture);
    const Payload expected = Expected(Symbol{f.fixture, Family::DataMatrix, 0, false, 0}, m);
    ASSERT_FALSE(expected.bytes.empty());
    for (const int px : f.pixels)
        for (const float turn : {0.0f, 90.0f, 180.0f, 270.0f})
            ExpectPayload(DrawFlush(m, static_cast<float>(px), turn, kAllFlush, false), expected,
                          std::to_string(px) + " px, turned " + std::to_string(static_cast<int>(turn)));
}

INSTANTIATE_TEST_SUITE_P(Symbols, FlushLargeDataMatrix,
                         ::testing::Values(LargeFlush{"dm-64x64-short", {2, 3, 4, 6}},
                                           LargeFlush{"dm-96x96-short", {3, 4, 6}}),
                         NameRowsByPrint());

// A Data Matrix of 3 px modules 3 or 6 px from the right edge of a 320 x 240 frame,
// less than a localiser block: the region found for it stops short of the frame's edge
// and of the symbol.
TEST(FrameEdgeRegion, ADataMatrixAFewPixelsFromTheRightEdge) {
    for (const char* fixture : {"dm-16x16", "dm-24x24", "dm-16x36"}) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        const Payload expected = Expected(Symbol{fixture, Family::DataMatrix, 0, false, 0}, m);
        const float w = 3.0f * static_cast<float>(m.width), h = 3.0f * static_cast<float>(m.height);
        for (const float gap : {3.0f, 6.0f}) {
            RenderOptions o;
            o.useCorners = true;
            o.canvasWidth = 320;
            o.canvasHeight = 240;
            const float x0 = 320.0f - gap - w, y0 = std::floor((240.0f - h) / 2.0f);
            o.corners[0] = Pt(x0, y0);
            o.corners[1] = Pt(x0 + w, y0);
            o.corners[2] = Pt(x0 + w, y0 + h);
            o.corners[3] = Pt(x0, y0 + h);
            ExpectPayload(Render(m, o), expected, std::string(fixture) + " " + std::to_string(gap) + " px from the edge");
        }
    }
}

}  // namespace frame_edge
}  // namespace
