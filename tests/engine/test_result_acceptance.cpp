#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "EngineFakes.h"
#include "core/VXGeometry.h"
#include "core/VXHash.h"
#include "engine/Vexilon.h"
#include "engine/VexilonResult.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {

using NSVexilon::Config;

// Payloads unique to each test: the duplicate ring is shared by the whole process.
std::string Unique(const std::string& tag) {
    static int counter = 0;
    return "acceptance-" + tag + "-" + std::to_string(++counter);
}

struct AcceptanceTest : ::testing::Test {
    Config config;
    FakeDecoders fakes;
    FamiliesGuard guard{fakes};
    std::vector<BaseResult> list;

    int Offer(const BaseResult& r, int scale = 1, VXImagesSet* set = nullptr, int skip = 1) {
        return VexilonResult::addResult(r, &list, scale, set, &config, skip);
    }
};

TEST_F(AcceptanceTest, LocationComesBackInLevelZeroPixels) {
    for (int scale : {1, 2, 4, 8}) {
        list.clear();
        BaseResult r = MakeResult(NSVexilon::QR, Unique("scale"), 10, 20, 30, 40);
        VXPoint extra;
        extra.x = 5;
        extra.y = 6;
        r.locationPoints.push_back(extra);
        ASSERT_EQ(Offer(r, scale), 1);
        EXPECT_FLOAT_EQ(list[0].location[0].x, 10.0f * scale);
        EXPECT_FLOAT_EQ(list[0].location[2].y, 40.0f * scale);
        EXPECT_FLOAT_EQ(list[0].locationPoints[0].x, 5.0f * scale);
    }
}

TEST_F(AcceptanceTest, SymbolIsPaintedOutOfAllEightImagesEvenWhenDropped) {
    auto set = MakeImagesSet(256, 256, 255);
    config.duplicatesDelayMs = 100000;
    const BaseResult r = MakeResult(NSVexilon::QR, Unique("blank"), 40, 40, 80, 80);
    ASSERT_EQ(Offer(r, 2, set.get(), 0), 1);  // level-0 square 80..160
    for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {
        const int inside = 120 >> l;
        const int outside = 200 >> l;
        for (VXImage* im : {set->grey[l], set->fixed[l]}) {
            EXPECT_EQ(im->rows[inside][inside], 0) << "level " << l;
            EXPECT_EQ(im->rows[outside][outside], 255) << "level " << l;
        }
    }
    // A repeat is dropped by the filter but still painted out.
    auto second = MakeImagesSet(256, 256, 255);
    EXPECT_EQ(Offer(r, 2, second.get(), 0), 0);
    EXPECT_EQ(second->grey[0]->rows[120][120], 0);
    EXPECT_EQ(second->fixed[3]->rows[15][15], 0);
}

TEST_F(AcceptanceTest, NoImagesSetAndScaleOneLeaveEverythingAsItIs) {
    const BaseResult r = MakeResult(NSVexilon::Code128, Unique("merge-pass"), 1.5f, 2.5f, 30, 40);
    ASSERT_EQ(Offer(r), 1);
    EXPECT_FLOAT_EQ(list[0].location[0].x, 1.5f);
    EXPECT_FLOAT_EQ(list[0].location[0].y, 2.5f);
}

struct DuplicateRow {
    int delayMs;
    int64_t secondAfterMs;
    int secondType;
    int expected;  // addResult's answer to the repeat
};

class DuplicateDelay : public ::testing::TestWithParam<DuplicateRow> {};

TEST_P(DuplicateDelay, RepeatIsDroppedWithinTheDelayOnly) {
    const DuplicateRow row = GetParam();
    FakeDecoders fakes;
    FamiliesGuard guard(fakes);
    FakeClock clock(1'000'000);
    Config config;
    config.duplicatesDelayMs = row.delayMs;
    std::vector<BaseResult> a, b;
    const std::string payload = Unique("dup");
    ASSERT_EQ(VexilonResult::addResult(MakeResult(NSVexilon::Code128, payload, 0, 0, 10, 10), &a, 1, nullptr,
                                       &config, 0),
              1);
    FakeClock::now += row.secondAfterMs;
    EXPECT_EQ(VexilonResult::addResult(MakeResult(row.secondType, payload, 0, 0, 10, 10), &b, 1, nullptr, &config, 0),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DuplicateDelay,
    ::testing::Values(DuplicateRow{1000, 500, NSVexilon::Code128, 0},    // within the delay
                      DuplicateRow{1000, 999, NSVexilon::Code128, 0},
                      DuplicateRow{1000, 1000, NSVexilon::Code128, 1},   // the delay has passed
                      DuplicateRow{0, 0, NSVexilon::Code128, 1},         // 0 never drops
                      DuplicateRow{1000, 500, NSVexilon::Code39, 1},     // another symbology, another key
                      DuplicateRow{-1, 100000, NSVexilon::Code128, 0},   // negative: every repeat
                      DuplicateRow{1000, -5000, NSVexilon::Code128, 1}   // clock set back
                      ),
    [](const auto& info) { const DuplicateRow& r = info.param; return RowName("delay ", r.delayMs, " after ", r.secondAfterMs, " type ", r.secondType); });

TEST(DuplicateFilter, RepeatDoesNotExtendTheWindowAndPassingRecordsAgain) {
    FakeDecoders fakes;
    FamiliesGuard guard(fakes);
    FakeClock clock(5'000'000);
    Config config;
    config.duplicatesDelayMs = 1000;
    BaseResult r = MakeResult(NSVexilon::Code128, Unique("window"), 0, 0, 1, 1);
    EXPECT_EQ(isResultBLocked(r, &config), 0);
    FakeClock::now += 900;
    EXPECT_EQ(isResultBLocked(r, &config), 1);
    FakeClock::now += 100;  // 1000 after the first record, 100 after the repeat
    EXPECT_EQ(isResultBLocked(r, &config), 0);
    FakeClock::now += 10;
    EXPECT_EQ(isResultBLocked(r, &config), 1);
}

TEST(DuplicateFilter, EmptyPayloadIsNeverBlockedNorRecorded) {
    FakeClock clock(9'000'000);
    Config config;
    config.duplicatesDelayMs = -1;
    BaseResult r = MakeResult(NSVexilon::QR, "", 0, 0, 1, 1);
    EXPECT_EQ(isResultBLocked(r, &config), 0);
    EXPECT_EQ(isResultBLocked(r, &config), 0);
}

TEST(DuplicateFilter, LongPayloadsAreKeyedWithoutABound) {
    FakeClock clock(12'000'000);
    Config config;
    config.duplicatesDelayMs = 1000;
    for (size_t length : {9999u, 10000u, 65536u}) {
        BaseResult r = MakeResult(NSVexilon::PDF417, std::string(length, 'x') + Unique("long"), 0, 0, 1, 1);
        EXPECT_EQ(isResultBLocked(r, &config), 0) << length;
        EXPECT_EQ(isResultBLocked(r, &config), 1) << length;
        r.binaryData.back() ^= 1;
        EXPECT_EQ(isResultBLocked(r, &config), 0) << length;
    }
}

TEST(DuplicateFilter, KeyIsTheHashOfPayloadFollowedByTypeByte) {
    for (const std::string payload : {"a", "abcdefg", "abcdefgh", "0123456789abcdefghij"}) {
        std::vector<uint8_t> joined(payload.begin(), payload.end());
        joined.push_back(static_cast<uint8_t>(NSVexilon::Code39));
        const uint64_t direct = VXHash_8(joined.data(), static_cast<int>(joined.size()));
        const uint64_t folded =
            VXHash_8Append(VXHash_8(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int>(payload.size())),
                           static_cast<int64_t>(payload.size()), static_cast<uint8_t>(NSVexilon::Code39));
        EXPECT_EQ(direct, folded) << payload;
    }
}

// The key is linear over the payload's bits: "123456789" and "023456788" share it.
// Drawn as Code 128 and decoded one after the other within the delay, both are read;
// the first one again is dropped.
TEST(DuplicateFilter, PayloadsSharingAKeyAreNoDuplicates) {
    const std::string a = "123456789", b = "023456788";
    ASSERT_EQ(VXHash_8(reinterpret_cast<const uint8_t*>(a.data()), 9),
              VXHash_8(reinterpret_cast<const uint8_t*>(b.data()), 9));
    FakeClock clock(3'000'000'000);
    Config config;
    config.Enable(NSVexilon::Code128);
    config.duplicatesDelayMs = 10000;
    RenderOptions options;
    options.barHeight = 20;
    auto decode = [&](const char* fixture) {
        GreyImage g = Render(LoadDumpFixture(fixture), options);
        const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
        FakeClock::now += 100;
        return results.size() == 1 ? results[0].textualData : "<" + std::to_string(results.size()) + " results>";
    };
    EXPECT_EQ(decode("code128-123456789"), a);
    EXPECT_EQ(decode("code128-023456788"), b);
    EXPECT_EQ(decode("code128-123456789"), "<0 results>");
}

TEST(DuplicateFilter, AThousandLaterRecordsForgetThePayload) {
    FakeClock clock(20'000'000);
    Config config;
    config.duplicatesDelayMs = 1'000'000;
    BaseResult first = MakeResult(NSVexilon::Code128, Unique("ring-first"), 0, 0, 1, 1);
    EXPECT_EQ(isResultBLocked(first, &config), 0);
    for (int i = 0; i < 999; ++i) {
        BaseResult other = MakeResult(NSVexilon::Code128, Unique("ring-fill"), 0, 0, 1, 1);
        ASSERT_EQ(isResultBLocked(other, &config), 0);
    }
    EXPECT_EQ(isResultBLocked(first, &config), 1);  // 999 later records: still in the ring
    BaseResult last = MakeResult(NSVexilon::Code128, Unique("ring-last"), 0, 0, 1, 1);
    EXPECT_EQ(isResultBLocked(last, &config), 0);
    EXPECT_EQ(isResultBLocked(first, &config), 0);  // its entry was overwritten
}

struct MergeRow {
    const char* name;
    int type;
    float dx;        // shift of the second read
    int mergeable;   // mergeableLocation of both
    bool sameText;
    int expectedAdd;
    size_t expectedSize;
    bool spans;      // the entry's location grew to span both reads
};

class MergeAndOverlap : public ::testing::TestWithParam<MergeRow> {};

TEST_P(MergeAndOverlap, FollowsTheRulesOfTheSymbology) {
    const MergeRow row = GetParam();
    FakeDecoders fakes;
    FamiliesGuard guard(fakes);
    Config config;
    std::vector<BaseResult> list;
    const std::string payload = Unique("merge");
    BaseResult a = MakeResult(row.type, payload, 100, 100, 200, 140);
    a.mergeableLocation = row.mergeable;
    BaseResult b = MakeResult(row.type, row.sameText ? payload : payload + "x", 100 + row.dx, 100, 200 + row.dx, 140);
    b.mergeableLocation = row.mergeable;
    ASSERT_EQ(VexilonResult::addResult(a, &list, 1, nullptr, &config, 1), 1);
    EXPECT_EQ(VexilonResult::addResult(b, &list, 1, nullptr, &config, 1), row.expectedAdd) << row.name;
    ASSERT_EQ(list.size(), row.expectedSize) << row.name;
    const float right = std::fmax(std::fmax(list[0].location[0].x, list[0].location[1].x),
                                  std::fmax(list[0].location[2].x, list[0].location[3].x));
    EXPECT_EQ(right >= 200 + row.dx - 0.01f, row.spans) << row.name;
    if (row.spans) {
        EXPECT_FALSE(list[0].locationPoints.empty()) << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MergeAndOverlap,
    ::testing::Values(
        // Corners within a quarter of the height (10): merged into one spanning entry.
        MergeRow{"code128 close", NSVexilon::Code128, 6, 0, true, 0, 1, true},
        // Far apart and not overlapping: a second symbol with the same payload.
        MergeRow{"code128 apart", NSVexilon::Code128, 400, 0, true, 1, 2, false},
        // Codabar and MSI are never merged, only rejected for the overlap.
        MergeRow{"codabar close", NSVexilon::Codabar, 6, 0, true, 0, 1, false},
        MergeRow{"msi close", NSVexilon::Msi, 6, 0, true, 0, 1, false},
        MergeRow{"codabar apart", NSVexilon::Codabar, 400, 0, true, 1, 2, false},
        // 2D: any overlap drops the newcomer, even with another text.
        MergeRow{"qr other text", NSVexilon::QR, 50, 0, false, 0, 1, false},
        // Overlap with the same text and both mergeable: the entry takes the span.
        MergeRow{"qr mergeable", NSVexilon::QR, 50, 1, true, 0, 1, true},
        // The mergeable flags double the radius twice: 40 apart now merges a 1D read.
        MergeRow{"code128 mergeable wide", NSVexilon::Code128, 35, 1, true, 0, 1, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST(MergeResultsLocation, SpansBothAndAppendsTheCorners) {
    BaseResult from = MakeResult(NSVexilon::Code128, "x", 150, 100, 250, 140);
    BaseResult into = MakeResult(NSVexilon::Code128, "x", 100, 100, 200, 140);
    VexilonResult::mergeResultsLocation(from, into);
    ASSERT_EQ(into.locationPoints.size(), 4u);
    EXPECT_TRUE(VXIsClockwise(into.location));
    float minX = 1e9f, maxX = -1e9f;
    for (const VXPoint& p : into.location) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
    }
    EXPECT_FLOAT_EQ(minX, 100);
    EXPECT_FLOAT_EQ(maxX, 250);
    EXPECT_FLOAT_EQ(from.location[0].x, 150);  // the source is left alone
}

TEST_F(AcceptanceTest, NonFiniteCornersKeepThePayloadButSkipGeometry) {
    auto set = MakeImagesSet(128, 128, 255);
    const std::string payload = Unique("nan");
    ASSERT_EQ(Offer(MakeResult(NSVexilon::Code128, payload, 10, 10, 60, 30)), 1);
    BaseResult bad = MakeResult(NSVexilon::Code128, payload, 10, 10, 60, 30);
    bad.location[2].x = std::numeric_limits<float>::quiet_NaN();
    bad.location[1].y = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Offer(bad, 1, set.get(), 1), 1);  // neither merged nor rejected
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].textualData, payload);
    EXPECT_TRUE(list[0].locationPoints.empty());  // the entry did not take a merge
    for (int l = 0; l < VX_PYRAMID_LEVELS; ++l) {   // nothing painted
        for (int i = 0; i < set->grey[l]->size; ++i) ASSERT_EQ(set->grey[l]->data[i], 255);
    }
    // A later finite read of the same payload is not merged into the broken entry.
    EXPECT_EQ(Offer(MakeResult(NSVexilon::Code128, payload, 300, 300, 350, 320)), 1);
}

TEST_F(AcceptanceTest, LocationCorrectionRunsOnceOnLinearResultsOnly) {
    config.enableMisshaped1D = 1;
    std::vector<BaseResult> frame;
    ASSERT_EQ(Offer(MakeResult(NSVexilon::Code128, Unique("1d"), 0, 0, 50, 10), 1, nullptr, 0), 1);
    EXPECT_EQ(fakes.correctLocationCalls, 1);
    // The merge pass offers it again: no second refit.
    ASSERT_EQ(VexilonResult::addResult(list[0], &frame, 1, nullptr, &config, 1), 1);
    EXPECT_EQ(fakes.correctLocationCalls, 1);
    // 2D results are never refitted.
    ASSERT_EQ(Offer(MakeResult(NSVexilon::QR, Unique("2d"), 200, 200, 250, 250), 1, nullptr, 0), 1);
    EXPECT_EQ(fakes.correctLocationCalls, 1);
    config.enableMisshaped1D = 0;
    ASSERT_EQ(Offer(MakeResult(NSVexilon::Ean13, Unique("off"), 400, 400, 450, 410), 1, nullptr, 0), 1);
    EXPECT_EQ(fakes.correctLocationCalls, 1);
}

TEST_F(AcceptanceTest, FormatterSeesEveryResultThatPassesTheFilter) {
    int parsed = 0;
    fakes.parse = [&parsed](Config&, BaseResult& r) {
        ++parsed;
        r.extra["formattedText"] = "formatted";
        return 100;
    };
    ASSERT_EQ(Offer(MakeResult(NSVexilon::QR, Unique("fmt"), 0, 0, 10, 10)), 1);
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(list[0].extra.at("formattedText"), "formatted");
}

// A refit or a parser that fails part way leaves the result as it was read, and the
// result is still accepted.
TEST(AcceptanceFailures, FailingRefitOrParserLeavesTheResultAsRead) {
    struct FailsPartWay : FakeDecoders {
        int CorrectLocation(VXPoint* location, std::vector<VXPoint>&) override {
            location[0].x = -999;
            throw std::runtime_error("refit");
        }
        int Parse(Config&, BaseResult& r) override {
            r.extra["formattedText"] = "half";
            throw std::out_of_range("parser");
        }
    } fakes;
    FamiliesGuard guard(fakes);
    Config config;
    config.enableMisshaped1D = 1;
    std::vector<BaseResult> list;
    BaseResult r = MakeResult(NSVexilon::Code128, Unique("part-way"), 5, 0, 50, 10);
    r.extra["gs1"] = "1";
    ASSERT_EQ(VexilonResult::addResult(r, &list, 1, nullptr, &config, 0), 1);
    EXPECT_FLOAT_EQ(list[0].location[0].x, 5.0f);
    EXPECT_EQ(list[0].extra, r.extra);
}

}  // namespace

namespace {
namespace location_merge_corners {

VXPoint At(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

// A 100 x 40 location with its corners listed from `first` on, clockwise on screen
// from the top-left (first 0), or from the bottom-right (first 2).
BaseResult Box(float x0, float y0, int first) {
    BaseResult r = MakeResult(NSVexilon::QR, "m", x0, y0, x0 + 100, y0 + 40);
    const BaseResult plain = r;
    for (int k = 0; k < 4; ++k) r.location[k] = plain.location[(k + first) % 4];
    return r;
}

struct MergeCornersRow {
    const char* name;
    BaseResult from, into;
    VXPoint expected[4];
};

// The merged location joins the two sides whose middles lie furthest apart. Sides that
// run against each other would join into a bow tie: the last two corners swap. Sides
// joined from the lower location to the upper one run anticlockwise: the quadrilateral
// is built again from the other side.
TEST(MergeResultsLocation, CornersOfTheSpanningQuadrilateral) {
    const MergeCornersRow rows[] = {
        {"upper_into_lower", Box(100, 100, 0), Box(100, 300, 0),
         {At(100, 100), At(200, 100), At(200, 340), At(100, 340)}},
        {"sides_against_each_other", Box(100, 100, 0), Box(100, 300, 2),
         {At(100, 100), At(200, 100), At(200, 340), At(100, 340)}},
        {"lower_into_upper", Box(100, 300, 0), Box(100, 100, 0),
         {At(100, 100), At(200, 100), At(200, 340), At(100, 340)}},
    };
    for (const MergeCornersRow& row : rows) {
        BaseResult from = row.from;
        BaseResult into = row.into;
        VexilonResult::mergeResultsLocation(from, into);
        ASSERT_EQ(into.locationPoints.size(), 4u) << row.name;
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(into.location[k].x, row.expected[k].x) << row.name << " corner " << k;
            EXPECT_FLOAT_EQ(into.location[k].y, row.expected[k].y) << row.name << " corner " << k;
            EXPECT_FLOAT_EQ(into.locationPoints[k].x, row.expected[k].x) << row.name << " point " << k;
            EXPECT_FLOAT_EQ(into.locationPoints[k].y, row.expected[k].y) << row.name << " point " << k;
        }
    }
}

}  // namespace location_merge_corners
}  // namespace

namespace {
namespace strip_along_bars {

struct AlongBarsRow {
    const char* name;
    int type;         // of the second read; the entry is Code 128
    float x0, x1;     // ends of the second read along the bars' direction
    float y0, y1;     // its top and bottom; the entry spans x 100..330, y 120..240
    bool sameText;
    size_t expectedSize;
};

// A thin read beside an entry of the same symbology and payload, over the same bars and
// within a gap of a few hundredths of the symbol's length, is the same symbol: the entry
// takes the span. A wider gap, other ends, another symbology or another payload leave
// two results.
TEST(MergeAlongBars, ThinStripBesideTheSameBarsIsMergedIntoTheEntry) {
    const AlongBarsRow rows[] = {
        {"strip_above", NSVexilon::Code128, 100, 330, 116, 119, true, 1},
        {"strip_below", NSVexilon::Code128, 100.5f, 329, 241, 243.5f, true, 1},
        {"gap_beyond_the_bound", NSVexilon::Code128, 100, 330, 106, 114, true, 2},
        {"label_below_with_a_margin", NSVexilon::Code128, 100, 330, 290, 410, true, 2},
        {"other_ends", NSVexilon::Code128, 140, 370, 116, 119, true, 2},
        {"other_symbology", NSVexilon::Code39, 100, 330, 116, 119, true, 2},
        {"other_payload", NSVexilon::Code128, 100, 330, 116, 119, false, 2},
        {"not_a_merged_symbology", NSVexilon::Codabar, 100, 330, 116, 119, true, 2},
    };
    FakeDecoders fakes;
    FamiliesGuard guard(fakes);
    Config config;
    for (const AlongBarsRow& row : rows) {
        std::vector<BaseResult> list;
        const std::string payload = Unique(row.name);
        BaseResult entry = MakeResult(NSVexilon::Code128, payload, 100, 120, 330, 240);
        if (row.type == NSVexilon::Codabar) entry.barcodeType = NSVexilon::Codabar;
        ASSERT_EQ(VexilonResult::addResult(entry, &list, 1, nullptr, &config, 1), 1) << row.name;
        const BaseResult strip = MakeResult(row.type, row.sameText ? payload : payload + "x", row.x0, row.y0, row.x1, row.y1);
        EXPECT_EQ(VexilonResult::addResult(strip, &list, 1, nullptr, &config, 1), row.expectedSize == 1 ? 0 : 1)
            << row.name;
        ASSERT_EQ(list.size(), row.expectedSize) << row.name;
        if (row.expectedSize != 1) continue;
        float top = 1e9f, bottom = -1e9f;
        for (const VXPoint& p : list[0].location) {
            top = std::fmin(top, p.y);
            bottom = std::fmax(bottom, p.y);
        }
        EXPECT_FLOAT_EQ(top, std::fmin(row.y0, 120)) << row.name;
        EXPECT_FLOAT_EQ(bottom, std::fmax(row.y1, 240)) << row.name;
    }
}

Config EveryDecoderAtSlow() {
    Config config;
    for (NSVexilon::DecoderType type : config.GetAvailableDecoders()) config.Enable(type);
    config.decodingSpeed = NSVexilon::Slow;
    config.maximumResultsCount = 100;  // every symbol of the frame
    return config;
}

// A printed Code 93 whose top rows of bars are read once more, apart from the main
// read, at the slow speed: one symbol gives one result, spanning the strip.
TEST(MergeAlongBars, OneCode93GivesOneResult) {
    Config config = EveryDecoderAtSlow();
    GreyImage g = LoadImageFixture("code93-strip-above-bars");
    ASSERT_EQ(g.width, 429);
    const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].textualData, "CODE 93");
    float top = 1e9f;
    for (const VXPoint& p : results[0].location) top = std::fmin(top, p.y);
    EXPECT_LT(top, 116.0f);  // the strip's rows are part of the location
}

// The same symbol's bars printed again below it, with a margin of about a seventh of its
// length between the two: two symbols, two results.
TEST(MergeAlongBars, TwoLabelsOfOnePayloadStackedApartGiveTwoResults) {
    Config config = EveryDecoderAtSlow();
    const GreyImage label = LoadImageFixture("code93-strip-above-bars");
    ASSERT_EQ(label.width, 429);
    // The whole upper label down to row 240, 20 white rows, then its bars (rows 110..240).
    GreyImage g;
    g.width = label.width;
    const auto rows = [&](int from, int to) {
        g.pixels.insert(g.pixels.end(), label.pixels.begin() + from * label.width, label.pixels.begin() + to * label.width);
    };
    rows(0, 240);
    g.pixels.insert(g.pixels.end(), static_cast<size_t>(20 * label.width), 255);
    rows(110, 240);
    g.height = static_cast<int>(g.pixels.size()) / g.width;
    const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, g.pixels.data(), g.width, g.height);
    ASSERT_EQ(results.size(), 2u);
    float tops[2];
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(results[static_cast<size_t>(i)].textualData, "CODE 93");
        tops[i] = 1e9f;
        for (const VXPoint& p : results[static_cast<size_t>(i)].location) tops[i] = std::fmin(tops[i], p.y);
    }
    // One location on each label.
    EXPECT_LT(std::fmin(tops[0], tops[1]), 120.0f);
    EXPECT_GT(std::fmax(tops[0], tops[1]), 260.0f);
}

}  // namespace strip_along_bars
}  // namespace
