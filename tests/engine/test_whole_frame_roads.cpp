// The 2D roads once over the whole region of interest, for frames in which the
// localiser proposed no 2D region: when they run (scripted decoders), on which level,
// and what they read end to end (symbols that fill most of a small blurred frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineFakes.h"
#include "engine/FrameDispatch.h"
#include "engine/FrameInput.h"
#include "engine/WholeFrameRoads.h"
#include "support/EndToEnd.h"
#include "support/Rasterizer.h"

namespace {
namespace whole_frame_roads {

using NSVexilon::Config;

std::string Payload(const std::string& tag) {
    static int counter = 0;
    return "whole-frame-" + tag + "-" + std::to_string(++counter);
}

// The region spans the whole width x height image (its corners in any order).
bool CoversLevel(const VXRegion& r, int width, int height) {
    float x0 = r.corners[0].x, y0 = r.corners[0].y, x1 = x0, y1 = y0;
    for (const VXPoint& c : r.corners) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    return x0 == 0.0f && y0 == 0.0f && x1 == static_cast<float>(width) && y1 == static_cast<float>(height);
}

struct FrameRow {
    const char* name;
    std::vector<VXRegion> regions;
    bool onedResult;  // the 1D regions read a Code 128 symbol
    bool twodResult;  // the Data Matrix attempt of any region reads a symbol
    int maximum;      // maximumResultsCount
    bool runs;
};

void PrintTo(const FrameRow& row, std::ostream* os) { *os << row.name; }

VXRegion WholeRoi() {
    VXRegion r = MakeRegion(0, 0, 256, 240, 0.3f, RegionKindWholeROI, 1.0f);
    r.angle2 = 1.57f;
    return r;
}

class WhenTheyRun : public ::testing::TestWithParam<FrameRow> {};

TEST_P(WhenTheyRun, OnlyWithoutA2DRegionOrA2DResultAndWithRoomForAResult) {
    const FrameRow& row = GetParam();
    Config config;
    for (NSVexilon::DecoderType t : {NSVexilon::QR, NSVexilon::Datamatrix, NSVexilon::PDF417, NSVexilon::Code128})
        config.Enable(t);
    config.maximumResultsCount = row.maximum;
    FakeDecoders fakes;
    VXImageProcessingResult processed;
    // Small enough for level 0.
    processed.set = MakeImagesSet(256, 240, 200).release();
    fakes.set = processed.set;
    processed.regions = row.regions;
    fakes.oned = [&row](VXImage*, VXRegion* region) {
        std::vector<BaseResult> out;
        if (row.onedResult)
            out.push_back(MakeResult(NSVexilon::Code128, Payload("1d"), region->corners[0].x, region->corners[0].y,
                                     region->corners[2].x, region->corners[2].y));
        return out;
    };
    fakes.answer = [&row](const std::string& road, VXImage*, int, BaseResult* out) {
        if (road != "dm" || !row.twodResult) return false;
        *out = MakeResult(NSVexilon::Datamatrix, Payload("dm"), 150, 150, 190, 190);
        return true;
    };
    {
        FamiliesGuard guard(fakes);
        DecodeRegions(&config, &processed);
    }
    int searches = 0;
    for (const VXRegion& r : fakes.finderRegions) searches += CoversLevel(r, 256, 240) ? 1 : 0;
    EXPECT_EQ(searches, row.runs ? 1 : 0);
    int pdf = 0;
    for (const VXRegion& r : fakes.pdfRegions) pdf += CoversLevel(r, 256, 240) ? 1 : 0;
    EXPECT_EQ(pdf, row.runs ? 1 : 0);
}

const VXRegion kOneD = MakeRegion(20, 40, 230, 90, 0.98f, RegionKind1D, 1.0f);
const VXRegion kTwoD = MakeRegion(150, 120, 230, 200, 0.5f, RegionKind2D, 1.0f);
// Neither 1D nor 2D by score: too 1D-like for the 2D branches at Normal speed.
const VXRegion kMixed = MakeRegion(150, 120, 230, 200, 0.95f, RegionKindOther, 1.0f);

INSTANTIATE_TEST_SUITE_P(
    Rows, WhenTheyRun,
    ::testing::Values(FrameRow{"no_region", {}, false, false, 1, true},
                      FrameRow{"whole_roi_region_only", {WholeRoi()}, false, false, 1, true},
                      FrameRow{"one_d_region_without_result", {kOneD}, false, false, 1, true},
                      FrameRow{"one_d_result_with_room_left", {kOneD}, true, false, 2, true},
                      FrameRow{"one_d_result_fills_the_frame", {kOneD}, true, false, 1, false},
                      FrameRow{"two_d_region", {kOneD, kTwoD}, false, false, 1, false},
                      FrameRow{"mixed_region", {kMixed}, false, false, 1, false},
                      FrameRow{"two_d_result_of_the_whole_roi", {WholeRoi()}, false, true, 2, false}),
    [](const ::testing::TestParamInfo<FrameRow>& info) { return std::string(info.param.name); });

TEST(WholeFrameRoads, RunEveryRoadOnceOnTheLevelChosenForTheFrameSize) {
    struct Row {
        int width, height;
        int level;
    };
    // The finest level that holds at most 256 x 256 pixels.
    for (const Row& row : {Row{200, 120, 0}, Row{256, 256, 0}, Row{320, 240, 1}, Row{640, 480, 2},
                           Row{1280, 720, 2}, Row{1920, 1080, 3}}) {
        Config config;
        for (NSVexilon::DecoderType t : {NSVexilon::Aztec, NSVexilon::QR, NSVexilon::QRMicro, NSVexilon::Datamatrix,
                                         NSVexilon::PDF417})
            config.Enable(t);
        FakeDecoders fakes;
        std::unique_ptr<VXImagesSet> set = MakeImagesSet(row.width, row.height, 200);
        fakes.set = set.get();
        EXPECT_EQ(VXWholeFrameLevel(*set), row.level) << row.width;
        std::vector<BaseResult> results;
        {
            FamiliesGuard guard(fakes);
            VXRunWholeFrameRoads(&config, set.get(), &results);
        }
        const std::string level = std::to_string(row.level);
        // Data Matrix's second looks last, nothing having read.
        EXPECT_EQ(fakes.log, (std::vector<std::string>{"finders", "dm:fixed" + level, "triplets", "boundary",
                                                       "pdfcolumns", "pdf", "dmlooks"}))
            << row.width;
        ASSERT_EQ(fakes.finderRegions.size(), 1u);
        EXPECT_TRUE(CoversLevel(fakes.finderRegions[0], row.width >> row.level, row.height >> row.level)) << row.width;
        EXPECT_EQ(fakes.scales, std::vector<int>{1 << row.level}) << row.width;
        // Normal speed lays two strips across a region; the whole frame gets a third
        // through its middle. The finder search takes the Fast budget on a reduced
        // level and the request's own, Normal, on a frame searched at full resolution.
        EXPECT_EQ(fakes.pdfStrips, std::vector<int>{3}) << row.width;
        if (row.level == 0) {
            EXPECT_EQ(fakes.finderThresholds, (std::vector<std::vector<int>>{{128, 198, 58, 163, 93}})) << row.width;
            EXPECT_EQ(fakes.finderRowSteps, std::vector<int>{2}) << row.width;
        } else {
            EXPECT_EQ(fakes.finderThresholds, (std::vector<std::vector<int>>{{128, 198, 58}})) << row.width;
            EXPECT_EQ(fakes.finderRowSteps, std::vector<int>{3}) << row.width;
        }
    }
}

// A frame thinner than the smallest 2D symbol (8 modules across) at a pixel a module
// holds none: no road runs there, along the rows or down the columns; 8 pixels get
// the pass.
TEST(WholeFrameRoads, NoneOnAFrameThinnerThanTheSmallest2DSymbol) {
    struct Row {
        int width, height;  // the frame in a 256 x 256 level-0 image
        bool runs;
    };
    for (const Row& row : {Row{256, 1, false}, Row{256, 7, false}, Row{7, 256, false}, Row{256, 8, true},
                           Row{8, 256, true}}) {
        Config config;
        for (NSVexilon::DecoderType t : {NSVexilon::QR, NSVexilon::Datamatrix, NSVexilon::PDF417})
            config.Enable(t);
        FakeDecoders fakes;
        std::unique_ptr<VXImagesSet> set = MakeImagesSet(256, 256, 200);
        set->grey[0]->frame = VXFrameExtent{row.width, row.height};
        fakes.set = set.get();
        std::vector<BaseResult> results;
        {
            FamiliesGuard guard(fakes);
            VXRunWholeFrameRoads(&config, set.get(), &results);
        }
        EXPECT_EQ(fakes.log.empty(), !row.runs) << row.width << " x " << row.height;
    }
}

TEST(WholeFrameRoads, PdfPreLocationFollowsTheDominantEdgeDirection) {
    // Angle-image bins 18 (vertical column edges) and 0 (horizontal ones): the strips
    // of pre-location cross the edges either way.
    for (int bin : {18, 0}) {
        Config config;
        config.Enable(NSVexilon::PDF417);
        FakeDecoders fakes;
        std::unique_ptr<VXImagesSet> set = MakeImagesSet(320, 200, 200);
        std::fill(set->angles[0]->data, set->angles[0]->data + 320 * 200, static_cast<uint8_t>(bin));
        std::fill(set->magnitudes[0]->data, set->magnitudes[0]->data + 320 * 200, static_cast<uint8_t>(40));
        std::vector<BaseResult> results;
        {
            FamiliesGuard guard(fakes);
            VXRunWholeFrameRoads(&config, set.get(), &results);
        }
        ASSERT_EQ(fakes.pdfAngles.size(), 1u);
        const float expected = static_cast<float>(bin) * 3.14159265f / 36.0f;
        EXPECT_NEAR(fakes.pdfAngles[0], expected, 1e-4f) << bin;
        const VXRegion& r = fakes.pdfRegions[0];
        const float stripX = r.corners[1].x - r.corners[0].x;
        const float stripY = r.corners[1].y - r.corners[0].y;
        // Corner 0 to corner 1 runs across the edges.
        if (bin == 18) {
            EXPECT_GT(std::fabs(stripX), std::fabs(stripY));
        } else {
            EXPECT_GT(std::fabs(stripY), std::fabs(stripX));
        }
    }
}

// --- End to end: symbols that fill most of a small blurred frame ---

struct SymbolRow {
    const char* label;
    const char* fixture;
    NSVexilon::DecoderType type;
    float module, quiet, blur, rowHeight;
    std::string text;
};

void PrintTo(const SymbolRow& row, std::ostream* os) { *os << row.label; }

class FrameFillingSymbols : public ::testing::TestWithParam<SymbolRow> {};

TEST_P(FrameFillingSymbols, AreReadAlthoughTheLocaliserProposesNo2DRegion) {
    const SymbolRow& row = GetParam();
    RenderOptions o;
    o.moduleSize = row.module;
    o.quietZone = row.quiet;
    o.blurSigma = row.blur;
    o.rowHeight = row.rowHeight;
    const ModuleMatrix m = LoadDumpFixture(row.fixture);
    const GreyImage g = Render(m, o);
    // The symbol covers 60 to 90 % of the frame.
    const float cover = m.width * row.module * (m.height * row.rowHeight * row.module) /
                        static_cast<float>(g.width * g.height);
    EXPECT_GE(cover, 0.6f);
    EXPECT_LE(cover, 0.9f);

    // What the localiser proposes: no region but 1D ones.
    Config config;
    config.Enable(row.type);
    std::vector<uint8_t> pixels = g.pixels;
    VXImagePtr working;
    {
        VXImagePtr view = VXMakeFrameView(pixels.data(), g.width, g.height, config);
        working = VXMakeWorkingImage(view.get());
    }
    std::unique_ptr<VXImageProcessingResult> processed(VXFamilies().Preprocess(working.get(), 0, &config));
    for (const VXRegion& r : processed->regions) EXPECT_EQ(r.kind, RegionKind1D) << row.label;

    const std::vector<BaseResult> results = DecodeFrame(g, {row.type}, false);
    ASSERT_EQ(results.size(), 1u) << row.label;
    EXPECT_EQ(results[0].textualData, row.text);
    EXPECT_EQ(results[0].decoderType, row.type);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameFillingSymbols,
    ::testing::Values(
        SymbolRow{"qr_v1", "qr-v1-short-url", NSVexilon::QR, 2.0f, 1.0f, 0.8f, 1.0f, "http://cli.im"},
        SymbolRow{"micro_qr_m2", "microqr-m2-L-m1", NSVexilon::QRMicro, 3.0f, 1.0f, 0.8f, 1.0f, "AB12CD"},
        SymbolRow{"micro_qr_m4", "microqr-m4-L-m1", NSVexilon::QRMicro, 4.0f, 2.0f, 1.5f, 1.0f, "Micro QR M4 123"},
        SymbolRow{"datamatrix_16x16", "dm-16x16", NSVexilon::Datamatrix, 4.0f, 2.0f, 1.5f, 1.0f,
                  "012345678901234567890123"},
        SymbolRow{"datamatrix_24x24", "dm-24x24", NSVexilon::Datamatrix, 3.0f, 3.0f, 1.0f, 1.0f,
                  "012345678901234567890123456789012345678901234567890123456789012345678901"},
        SymbolRow{"pdf417_three_rows", "pdf417-rows3", NSVexilon::PDF417, 4.0f, 1.0f, 1.0f, 2.0f, "Three rows"}),
    [](const ::testing::TestParamInfo<SymbolRow>& info) { return std::string(info.param.label); });

}  // namespace whole_frame_roads
}  // namespace
