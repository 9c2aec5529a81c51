/*
 * Checks what OnedMain makes of its decoders' output, with no symbol ever drawn. The merge and
 * carry-over tests plant hand-built chains in the first decoder's detectorResults and call
 * ProcessSymbologyResults(0, ...), which adds to or changes the caller's result list. The other
 * tests look at which decoders the constructor builds from the symbology list, or run a full Scan
 * over a blank or noisy image and inspect what it leaves in the scan and its decoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ImageForTests.h"
#include "oned/OnedMain.h"
#include "support/Points.h"
#include "support/TestNames.h"

namespace {

// A decoded chain at x0..x1 on a 10-pixel-high band.
VXOnedDetectorResult Chain(const std::string& text, float x0, float x1, int valid = 1, int type = 4) {
    VXOnedDetectorResult d;
    d.text = text;
    // The bytes mirror the text, so a test can compare binaryData with the chain it planted.
    d.bytes.assign(text.begin(), text.end());
    d.typeName = type == 4 ? "Code 128" : "Other";
    d.barcodeType = d.decoderType = type;
    d.valid = valid;
    // Corners run round the rectangle: (x0, 0), (x1, 0), (x1, 10), (x0, 10). Index 2 is therefore
    // at x1, which the carry-over test relies on.
    d.location[0] = Pt(x0, 0);
    d.location[1] = Pt(x1, 0);
    d.location[2] = Pt(x1, 10);
    d.location[3] = Pt(x0, 10);
    d.locationPoints = {d.location[0], d.location[1], d.location[2], d.location[3]};
    return d;
}

// Keeps the order of the results, so the comparison in the merge test also fixes which reading
// comes first.
std::vector<std::string> Texts(const std::vector<BaseResult>& results) {
    std::vector<std::string> t;
    for (const BaseResult& r : results) t.push_back(r.textualData);
    return t;
}

struct MergeRow {
    const char* label;
    std::vector<BaseResult> before;  // results of earlier decoders
    std::vector<VXOnedDetectorResult> chains;
    std::vector<std::string> after;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// MergeRow.
void PrintTo(const MergeRow& row, std::ostream* os) { *os << row.label; }

// Type 6 differs from the 4 that Chain gives by default, so a row using both merges across
// symbologies.
BaseResult Earlier(const std::string& text, float x0, float x1) {
    BaseResult b;
    b.textualData = text;
    b.barcodeType = 6;
    b.location[0] = Pt(x0, 0);
    b.location[1] = Pt(x1, 0);
    b.location[2] = Pt(x1, 10);
    b.location[3] = Pt(x0, 10);
    return b;
}

class OnedMainMerge : public testing::TestWithParam<MergeRow> {};

TEST_P(OnedMainMerge, OneReadingPerPlace) {
    const MergeRow& row = GetParam();
    NSVexilon::Config config;
    TestImage image(8, 8, 255);
    VXRegion region;
    OnedMain scan(image.get(), &region, {VXSymbologyCode128}, &config);
    // Must hold before decoders[0] is used below, so it is an ASSERT and ends the test on failure.
    ASSERT_EQ(scan.decoders.size(), 1u);
    scan.decoders[0]->detectorResults = row.chains;
    // A copy, because the parameter is const and the call edits the list in place.
    std::vector<BaseResult> results = row.before;
    scan.ProcessSymbologyResults(0, results);
    EXPECT_EQ(Texts(results), row.after);
}

// Spans 0..50 and 10..60 share 40 pixels and count as one place; 0..50 and 100..150 do not touch.
// At one place the text length decides: "1234" from an earlier decoder gives way to "123456",
// while "AB" and "CD" are equally long but differ, so both stay.
INSTANTIATE_TEST_SUITE_P(
    Places, OnedMainMerge,
    testing::Values(
        MergeRow{"apart", {}, {Chain("AB", 0, 50), Chain("CD", 100, 150)}, {"AB", "CD"}},
        MergeRow{"equal texts keep the first", {}, {Chain("AB", 0, 50), Chain("AB", 10, 60)}, {"AB"}},
        MergeRow{"longer replaces shorter", {}, {Chain("AB", 0, 50), Chain("ABC", 10, 60)}, {"ABC"}},
        MergeRow{"shorter is dropped", {}, {Chain("ABC", 0, 50), Chain("AB", 10, 60)}, {"ABC"}},
        MergeRow{"same length, other text: both", {}, {Chain("AB", 0, 50), Chain("CD", 10, 60)}, {"AB", "CD"}},
        MergeRow{"across symbologies", {Earlier("1234", 0, 50)}, {Chain("123456", 10, 60)}, {"123456"}},
        MergeRow{"invalid chains are skipped", {}, {Chain("AB", 0, 50, 0)}, {}}),
    NameRowsByPrint());

TEST(OnedMainResults, CarriesTheChainIntoTheResult) {
    NSVexilon::Config config;
    TestImage image(8, 8, 255);
    VXRegion region;
    OnedMain scan(image.get(), &region, {VXSymbologyCode128}, &config);
    VXOnedDetectorResult gs1 = Chain("0123", 0, 50);
    gs1.isGS1 = 1;
    gs1.symbologyIdentifier = "]C1";
    // The key says "0" while the flag says 1, so the expected "1" below can only come from the
    // flag; "note" shows that unrelated keys pass through.
    gs1.extra = {{"gs1", "0"}, {"note", "x"}};
    scan.decoders[0]->detectorResults = {gs1};
    std::vector<BaseResult> results;
    scan.ProcessSymbologyResults(0, results);
    ASSERT_EQ(results.size(), 1u);
    const BaseResult& r = results[0];
    EXPECT_EQ(r.barcodeType, 4);
    EXPECT_EQ(r.decoderType, 4);
    EXPECT_EQ(r.barcodeTypeName, "Code 128");
    EXPECT_EQ(r.binaryData, gs1.bytes);
    EXPECT_EQ(r.locationPoints.size(), 4u);
    EXPECT_EQ(r.location[2].x, 50.0f);
    // A symbol starting with FNC1 is a GS1 element string for the formatter too; the
    // decoder's own "gs1" key does not override the flag's.
    EXPECT_EQ(r.isGS1, 1);
    EXPECT_EQ(r.extra.at("gs1"), "1");
    EXPECT_EQ(r.extra.at("note"), "x");
    EXPECT_TRUE(r.characterSet.empty());
}

TEST(OnedMainResults, DecodersFollowTheList) {
    NSVexilon::Config config;
    TestImage image(8, 8, 255);
    VXRegion region;
    struct Row {
        std::vector<VXSymbology> list;
        size_t decoders;
    };
    // An empty list builds no decoder, and a symbology listed twice still gets one.
    for (const Row& row : {Row{{}, 0u}, Row{{VXSymbologyCode128}, 1u}, Row{{VXSymbologyCode128, VXSymbologyCode128}, 1u}})
        EXPECT_EQ(OnedMain(image.get(), &region, row.list, &config).decoders.size(), row.decoders);
    EXPECT_TRUE(OnedMain(image.get(), &region, {VXSymbologyCode128}, &config).SymbologyActive(VXSymbologyCode128));
    EXPECT_FALSE(OnedMain(image.get(), &region, {VXSymbologyCode128}, &config).SymbologyActive(VXSymbologyCode93));
}

// The first decoder's threshold steps after a scan of an empty region: they set the
// thresholds every line is split at, and stay in the decoder.
TEST(OnedMainResults, ThresholdStepsBySpeedAndVinMode) {
    struct Row {
        int speed;
        int vin;
        int step;
        int steps;
    };
    // A blank image gives no results, while the region, 10 pixels inside each edge, still gives
    // the scan an area to work on.
    TestImage image(200, 100, 255);
    VXRegion region;
    region.corners[0] = Pt(10, 10);
    region.corners[1] = Pt(190, 10);
    region.corners[2] = Pt(190, 90);
    region.corners[3] = Pt(10, 90);
    // Outside 0..2 the decoder's own 16 and 2 stay; VIN mode doubles the count once,
    // however many lines there are.
    for (const Row& row : {Row{0, 0, 32, 1}, Row{0, 1, 32, 2}, Row{1, 0, 16, 2}, Row{2, 1, 16, 4}, Row{7, 0, 16, 2},
                           Row{7, 1, 16, 4}}) {
        // A fresh config for each row keeps one row's speed and VIN setting out of the next.
        NSVexilon::Config config;
        config.decodingSpeed = row.speed;
        config.enableVINRestrictions = row.vin;
        OnedMain scan(image.get(), &region, {VXSymbologyCode128}, &config);
        // The scan has to run before the steps are read, since the speed and VIN settings show in
        // the decoder afterwards.
        scan.Scan();
        EXPECT_TRUE(scan.results.empty());
        EXPECT_EQ(scan.decoders[0]->thresholdStep, row.step) << row.speed << " " << row.vin;
        // Speed 0 expects 1 step, or 2 in VIN mode; speed 7 expects 2, or 4. Doubling again for
        // each line would overshoot these counts.
        EXPECT_EQ(scan.decoders[0]->thresholdSteps, row.steps) << row.speed << " " << row.vin;
    }
}

}  // namespace

namespace {

// Noise and odd regions: the scan stays inside the image and finds nothing.
TEST(OnedMainResults, NoiseAndOddRegionsGiveNothing) {
    TestImage image(320, 200, 255);
    // The fixed seed makes the noise the same on every run; the unsigned arithmetic below wraps by
    // definition, so its overflow is harmless.
    uint32_t seed = 12345;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The top five bits used below add 0..31, so pixels lie in 40..71 or 200..231 and
            // never overflow a byte.
            seed = seed * 1664525u + 1013904223u;
            // Vertical streaks of random width and grey, like bars, plus noise.
            image.Set(x, y, static_cast<uint8_t>(((x * 7919 / 13) % 3 == 0 ? 40 : 200) + (seed >> 27)));
        }
    struct Row {
        const char* label;
        VXPoint c[4];
    };
    // "twisted" swaps the second and third corners so that the outline crosses itself; "flat" has
    // length but no height, and "one point" has neither.
    const Row rows[] = {
        {"whole image", {Pt(0, 0), Pt(320, 0), Pt(320, 200), Pt(0, 200)}},
        {"one point", {Pt(50, 50), Pt(50, 50), Pt(50, 50), Pt(50, 50)}},
        {"far outside", {Pt(-5000, -5000), Pt(9000, -4000), Pt(9000, 9000), Pt(-5000, 9000)}},
        {"twisted", {Pt(0, 0), Pt(320, 200), Pt(320, 0), Pt(0, 200)}},
        {"flat", {Pt(10, 100), Pt(300, 100), Pt(300, 100), Pt(10, 100)}},
    };
    for (const Row& row : rows) {
        // Every region is scanned with misshaped reading off and on.
        for (int misshaped : {0, 1}) {
            NSVexilon::Config config;
            config.enableMisshaped1D = misshaped;
            config.decodingSpeed = NSVexilon::Slow;
            VXRegion region;
            for (int k = 0; k < 4; ++k) region.corners[k] = row.c[k];
            OnedMain scan(image.get(), &region, {VXSymbologyCode128}, &config);
            scan.Scan();
            EXPECT_TRUE(scan.results.empty()) << row.label << " " << misshaped;
            // Scan is expected to leave no scan lines behind, for the degenerate regions as much
            // as for the whole image.
            EXPECT_TRUE(scan.scanLines.empty());
        }
    }
}

}  // namespace
