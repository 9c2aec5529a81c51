// Micro QR symbols drawn flush with the frame and cut by it, read end to end through
// the decode entry point: cut by less than a module on a side away from the finder,
// what the frame still shows of the cut modules reads the symbol at every speed; cut
// further, on any side, a symbol gives its own payload or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/Config.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"
#include "twod/QRGrid.h"

namespace {
namespace micro_qr_cut {

enum Side { Left, Right, Top, Bottom };  // GreyImage::CutAway's sides
const char* const kSideNames[] = {"left", "right", "top", "bottom"};

struct Speed {
    int value;
    const char* name;
};
const Speed kSpeeds[] = {{NSVexilon::Fast, "fast"}, {NSVexilon::Normal, "normal"}, {NSVexilon::Slow, "slow"}};

// M1 to M4; the first is zint's own choice for "MICRO1" (M2-L).
const char* const kFixtures[] = {"microqr-micro1", "microqr-m1-m0", "microqr-m3-L-m3", "microqr-m4-Q-m3"};

// The symbol without margin, turned clockwise by `quarterTurns`: the frame is the
// symbol.
GreyImage DrawFlush(const ModuleMatrix& m, int module, int quarterTurns) {
    RenderOptions o;
    o.moduleSize = static_cast<float>(module);
    o.quietZone = 0.0f;
    o.rotationDeg = 90.0f * static_cast<float>(quarterTurns);
    return Render(m, o);
}

// The two frame sides that the symbol's last row and last column lie along, once
// turned: the sides away from its finder.
std::vector<Side> SidesAwayFromTheFinder(int quarterTurns) {
    switch (quarterTurns % 4) {
        case 0: return {Right, Bottom};
        case 1: return {Left, Bottom};
        case 2: return {Left, Top};
        default: return {Right, Top};
    }
}

// The frame: "MICRO1" as zint draws it at scale 3 (6 px modules), cropped to
// its dark modules, the bottom 5 px cut away. The frame shows one pixel row of the
// symbol's last module row.
TEST(MicroQRFrameCut, TheLastRowCutToOnePixelReadsAtEverySpeed) {
    const GreyImage g = DrawFlush(LoadDumpFixture("microqr-micro1"), 6, 0).CutAway(Bottom, 5);
    ASSERT_EQ(g.width, 78);
    ASSERT_EQ(g.height, 73);
    for (const Speed& speed : kSpeeds) {
        const std::vector<BaseResult> results = DecodeFrameAt(g, speed.value, {NSVexilon::QRMicro}, false);
        ASSERT_EQ(results.size(), 1u) << speed.name;
        EXPECT_EQ(results[0].textualData, "MICRO1") << speed.name;
        EXPECT_EQ(results[0].barcodeType, NSVexilon::QRMicro) << speed.name;
    }
}

// Cut by a pixel, half a module and all but a pixel of a module along either side away
// from the finder, in four orientations and at 3 and 6 px modules: read at Fast and
// Normal.
TEST(MicroQRFrameCut, ASymbolCutByLessThanAModuleReads) {
    for (const char* fixture : kFixtures) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        const BaseResult expected = ReadGrid(m);
        for (const int module : {3, 6})
            for (int turns = 0; turns < 4; ++turns) {
                const GreyImage g = DrawFlush(m, module, turns);
                for (const Side side : SidesAwayFromTheFinder(turns))
                    for (const int cut : {1, module / 2, module - 1})
                        for (const Speed& speed : {kSpeeds[0], kSpeeds[1]}) {
                            const std::string where = std::string(fixture) + " at " + std::to_string(module) +
                                                      " px, turned " + std::to_string(90 * turns) + ", " +
                                                      std::to_string(cut) + " px cut from the " +
                                                      kSideNames[side] + ", " + speed.name;
                            const std::vector<BaseResult> results =
                                DecodeFrameAt(g.CutAway(side, cut), speed.value, {NSVexilon::QRMicro}, false);
                            ASSERT_EQ(results.size(), 1u) << where;
                            EXPECT_EQ(results[0].binaryData, expected.binaryData) << where;
                            EXPECT_EQ(results[0].textualData, expected.textualData) << where;
                        }
            }
    }
}

// Cut by one to three modules, in half-module steps, on each side (on the finder's
// sides the finder goes first), at every speed with every decoder enabled: the
// symbol's own payload or nothing, never another text nor another symbology.
TEST(MicroQRFrameCut, ASymbolCutFurtherGivesItsPayloadOrNothing) {
    constexpr int kModule = 4;
    for (const char* fixture : kFixtures) {
        const ModuleMatrix m = LoadDumpFixture(fixture);
        const BaseResult expected = ReadGrid(m);
        for (const int turns : {0, 2}) {
            const GreyImage g = DrawFlush(m, kModule, turns);
            for (const Side side : {Left, Right, Top, Bottom})
                for (int halves = 2; halves <= 6; ++halves)
                    for (const Speed& speed : kSpeeds) {
                        const int cut = halves * kModule / 2;
                        const std::string where = std::string(fixture) + " turned " + std::to_string(90 * turns) +
                                                  ", " + std::to_string(cut) + " px cut from the " +
                                                  kSideNames[side] + ", " + speed.name;
                        const std::vector<BaseResult> results = DecodeFrameAt(g.CutAway(side, cut), speed.value, {}, true);
                        EXPECT_LE(results.size(), 1u) << where;
                        for (const BaseResult& r : results) {
                            EXPECT_EQ(r.barcodeType, NSVexilon::QRMicro) << where << ": " << r.barcodeTypeName;
                            EXPECT_EQ(r.binaryData, expected.binaryData) << where << ": " << r.textualData;
                            EXPECT_EQ(r.textualData, expected.textualData) << where;
                        }
                    }
        }
    }
}

}  // namespace micro_qr_cut
}  // namespace
