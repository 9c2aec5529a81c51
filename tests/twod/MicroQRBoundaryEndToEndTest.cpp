// Micro QR symbols whose one finder is smudged, so that the finder search misses it:
// read end to end from the symbol's outline, M1 to M4, turned, mirrored and light on
// dark, with QR disabled; and nothing read when the format names another size than the
// outline has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ImageForTests.h"
#include "core/VXRectangles.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "support/SpoiltSymbols.h"
#include "twod/QRGrid.h"
#include "twod/VXCommon2D.h"

namespace {
namespace micro_qr_boundary_end_to_end {

// How the finder is spoilt.
enum class Smudge {
    Blot,   // inked over: the 7 x 7 finder one square of the modules' colour
    Smear,  // rubbed: the finder a flat grey between the two colours
    Nick    // three modules of the finder's light ring, left of its centre, inked
};

GreyImage Smudged(const ModuleMatrix& m, const SymbolView& v, Smudge how) {
    GreyImage g = Render(m, ViewOptions(v, 4.0f, 8.0f));
    const uint8_t modules = v.invert ? 255 : 0;
    switch (how) {
        case Smudge::Blot: PaintModules(g, 0, 0, 7, 7, modules); break;
        case Smudge::Smear: PaintModules(g, 0, 0, 7, 7, v.invert ? 145 : 110); break;
        case Smudge::Nick: PaintModules(g, 1, 2, 1, 3, modules); break;
    }
    return g;
}

const SymbolView kUpright = {"upright", 0.0f, false, false};
const SymbolView kTurned90 = {"turned 90", 90.0f, false, false};
const SymbolView kTurned195 = {"turned 195", 195.0f, false, false};
const SymbolView kTurned280 = {"turned 280", 280.0f, false, false};
const SymbolView kMirrored = {"mirrored", 0.0f, true, false};
const SymbolView kMirroredTurned = {"mirrored, turned 120", 120.0f, true, false};
const SymbolView kLightOnDark = {"light on dark", 0.0f, false, true};
const SymbolView kLightOnDarkTurned = {"light on dark, turned 40", 40.0f, false, true};

struct Case {
    const char* fixture;
    Smudge how;
    SymbolView view;
};

// M1 has almost no error correction: the decoder insists on its finder, so only a nick
// leaves it readable.
const Case kCases[] = {
    {"microqr-m1-distinct", Smudge::Nick, kUpright},      {"microqr-m1-distinct", Smudge::Nick, kTurned90},
    {"microqr-m1-distinct", Smudge::Nick, kTurned280},    {"microqr-m1-distinct", Smudge::Nick, kMirrored},
    {"microqr-m1-distinct", Smudge::Nick, kLightOnDark},  {"microqr-m2-L-m1", Smudge::Blot, kUpright},
    {"microqr-m2-L-m1", Smudge::Smear, kTurned280},       {"microqr-m2-L-m1", Smudge::Smear, kMirroredTurned},
    {"microqr-m2-L-m1", Smudge::Blot, kLightOnDarkTurned}, {"microqr-m3-M-m0", Smudge::Blot, kTurned195},
    {"microqr-m3-M-m0", Smudge::Smear, kMirrored},        {"microqr-m3-M-m0", Smudge::Nick, kMirroredTurned},
    {"microqr-m3-M-m0", Smudge::Nick, kLightOnDarkTurned}, {"microqr-m4-Q-m3", Smudge::Blot, kUpright},
    {"microqr-m4-Q-m3", Smudge::Smear, kTurned90},        {"microqr-m4-Q-m3", Smudge::Nick, kTurned280},
    {"microqr-m4-Q-m3", Smudge::Blot, kMirrored},         {"microqr-m4-Q-m3", Smudge::Blot, kLightOnDark},
};

const char* const kSmudgeNames[] = {"blotted", "smeared", "nicked"};

TEST(MicroQRBoundaryEndToEnd, SmudgedFinderReadsWithQRDisabled) {
    for (const Case& c : kCases) {
        const ModuleMatrix m = LoadDumpFixture(c.fixture);
        const std::string where =
            std::string(c.fixture) + " " + c.view.label + ", finder " + kSmudgeNames[static_cast<int>(c.how)];
        const GreyImage g = Smudged(m, c.view, c.how);
        ASSERT_TRUE(QRFindersIn(g).empty()) << where << ": the smudge must hide the finder";
        const std::vector<BaseResult> results = DecodeFrame(g, {NSVexilon::QRMicro}, false);
        ASSERT_EQ(results.size(), 1u) << where;
        const BaseResult& r = results[0];
        EXPECT_EQ(r.binaryData, ReadGrid(m).binaryData) << where;
        EXPECT_EQ(r.barcodeType, NSVexilon::QRMicro) << where;
        EXPECT_EQ(r.decoderType, NSVexilon::QRMicro) << where;
        EXPECT_EQ(r.barcodeTypeName, "QR Micro") << where;
        EXPECT_EQ(r.characterSet, "") << where;
    }
}

TEST(MicroQRBoundaryEndToEnd, EveryDecoderEnabledReadsOnlyTheMicroSymbol) {
    const ModuleMatrix m = LoadDumpFixture("microqr-m3-L-m3");
    const std::vector<BaseResult> results = DecodeFrame(Smudged(m, kTurned90, Smudge::Blot), {}, true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].barcodeTypeName, "QR Micro");
    EXPECT_EQ(results[0].binaryData, ReadGrid(m).binaryData);
}

// The format information of an upright Micro QR symbol: row 8 from column 1 and
// column 8 from row 1, 15 modules.
void CopyFormat(const ModuleMatrix& from, ModuleMatrix& to) {
    for (int k = 1; k <= 8; ++k) {
        to.modules[static_cast<size_t>(8) * to.width + k] = from.At(k, 8) ? 1 : 0;
        to.modules[static_cast<size_t>(k) * to.width + 8] = from.At(8, k) ? 1 : 0;
    }
}

TEST(MicroQRBoundaryEndToEnd, AFormatOfAnotherSizeReadsNothing) {
    // An M4 symbol (17 modules) carrying the format of an M3 one (15 modules): the
    // outline counts 17, the format says 15.
    ModuleMatrix m = LoadDumpFixture("microqr-m4-L-m1");
    CopyFormat(LoadDumpFixture("microqr-m3-L-m3"), m);
    for (const SymbolView& v : {kUpright, kTurned90, kLightOnDark})
        EXPECT_TRUE(DecodeFrame(Smudged(m, v, Smudge::Blot), {NSVexilon::QRMicro}, false).empty()) << v.label;
}

}  // namespace micro_qr_boundary_end_to_end
}  // namespace
