// Data Matrix, QR and Aztec symbols whose light margin ends at the frame's edge, read
// end to end through the decode entry point: each symbol flush against the left, top,
// right and bottom edge in turn with one and two modules of margin. The frame's side
// along that edge is a multiple of 128, so that no padding of the working image lies
// beyond the right or bottom edge either. A symbol cut by the edge gives its payload
// or nothing.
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

// The symbol `margin` modules from `edge` (a negative margin cuts it), with at least
// four modules of margin on the other sides; a turned symbol's margin is measured
// from its outermost corner.
GreyImage Draw(const Symbol& s, const ModuleMatrix& m, Edge edge, float margin) {
    const float a = s.turn * kVXPiF / 180.0f;
    const float w = s.module * static_cast<float>(m.width);
    const float h = s.module * static_cast<float>(m.height);
    const float cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
    VXPoint turned[4];
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int k = 0; k < 4; ++k) {
        turned[k] = Pt(cx[k] * std::cos(a) - cy[k] * std::sin(a), cx[k] * std::sin(a) + cy[k] * std::cos(a));
        x0 = std::min(x0, turned[k].x), x1 = std::max(x1, turned[k].x);
        y0 = std::min(y0, turned[k].y), y1 = std::max(y1, turned[k].y);
    }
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

}  // namespace frame_edge
}  // namespace
