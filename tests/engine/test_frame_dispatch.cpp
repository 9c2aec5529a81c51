#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFakes.h"
#include "engine/FrameDispatch.h"
#include "engine/MultiFrameCache.h"
#include "records/ConfigRegistry.h"
#include "support/TestNames.h"

namespace {

using NSVexilon::Config;

std::string FramePayload(const std::string& tag) {
    static int counter = 0;
    return "frame-" + tag + "-" + std::to_string(++counter);
}

// A processed frame whose regions are all 1D regions at level 0; region i yields
// `yields[i]` Code 128 results side by side.
struct FrameFixture {
    Config config;
    FakeDecoders fakes;
    VXImageProcessingResult processed;
    std::vector<int> yields;
    std::vector<int> decodedRegions;

    explicit FrameFixture(std::vector<int> perRegion, int size = 512) : yields(std::move(perRegion)) {
        config.Enable(NSVexilon::Code128);
        processed.set = MakeImagesSet(size, size, 200).release();
        for (size_t i = 0; i < yields.size(); ++i) {
            // Found on a level finer than 0, so only scale 1 is usable.
            VXRegion r = MakeRegion(0, 60.0f * i, 400, 60.0f * i + 50, 1.0f, RegionKind1D, 0.4f);
            r.index = -7;
            r.centre.x = static_cast<float>(i);  // lets the fake know which region it sees
            processed.regions.push_back(r);
        }
        fakes.oned = [this](VXImage*, VXRegion* region) {
            const int i = static_cast<int>(region->centre.x);
            decodedRegions.push_back(i);
            std::vector<BaseResult> out;
            for (int k = 0; k < yields[static_cast<size_t>(i)]; ++k)
                out.push_back(MakeResult(NSVexilon::Code128, FramePayload("r" + std::to_string(i)), 100.0f * k,
                                         60.0f * i, 100.0f * k + 80, 60.0f * i + 40));
            return out;
        };
    }

    std::vector<BaseResult> Run() {
        FamiliesGuard guard(fakes);
        return DecodeRegions(&config, &processed);
    }
};

struct StopRow {
    const char* name;
    int maximum;
    std::vector<int> yields;
    std::vector<int> decoded;  // regions handed to the decoders
    size_t results;
};

class StopRule : public ::testing::TestWithParam<StopRow> {};

TEST_P(StopRule, EndsTheRegionLoopAndTheMergeOnTheResultCount) {
    const StopRow row = GetParam();
    FrameFixture f(row.yields);
    f.config.maximumResultsCount = row.maximum;
    const std::vector<BaseResult> out = f.Run();
    EXPECT_EQ(f.decodedRegions, row.decoded) << row.name;
    EXPECT_EQ(out.size(), row.results) << row.name;
    for (size_t i = 0; i < f.processed.regions.size(); ++i) {
        const bool visited = std::find(row.decoded.begin(), row.decoded.end(), static_cast<int>(i)) != row.decoded.end();
        EXPECT_EQ(f.processed.regions[i].index, visited ? static_cast<int>(i) : -7) << row.name << " region " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StopRule,
                         ::testing::Values(StopRow{"one_second_region_yields", 1, {0, 1, 1}, {0, 1}, 1},
                                           StopRow{"one_region_two_results", 1, {2, 1}, {0}, 1},
                                           StopRow{"zero_first_region_only", 0, {2, 1}, {0}, 1},
                                           StopRow{"negative_everything", -1, {2, 0, 1}, {0, 1, 2}, 3},
                                           StopRow{"three_wanted", 3, {1, 1, 1, 1}, {0, 1, 2, 3}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDispatch, NoRegionGivesNothingAndStampsAreShared) {
    FrameFixture empty({});
    EXPECT_TRUE(empty.Run().empty());

    FakeClock clock(77'000);
    FrameFixture f({3});
    f.config.maximumResultsCount = 5;
    const std::vector<BaseResult> out = f.Run();
    ASSERT_EQ(out.size(), 3u);
    for (const BaseResult& r : out) {
        EXPECT_EQ(r.timestampMs, 77'000);
        EXPECT_EQ(r.cachedCopy, 0);
        EXPECT_FLOAT_EQ(r.locationCenter.x, (r.location[0].x + r.location[2].x) / 2);
        EXPECT_FLOAT_EQ(r.locationCenter.y, (r.location[0].y + r.location[2].y) / 2);
    }
}

TEST(FrameDispatch, MergePassDropsOverlapsAcrossRegions) {
    FrameFixture f({1, 1});
    f.config.maximumResultsCount = -1;
    // Both regions report the same 2D place.
    f.fakes.oned = [](VXImage*, VXRegion*) {
        return std::vector<BaseResult>{MakeResult(NSVexilon::Code128, FramePayload("same"), 10, 10, 60, 30)};
    };
    EXPECT_EQ(f.Run().size(), 1u);
}

struct ScaleListRow {
    int width;
    int height;
    bool dpm;
    std::vector<int> scales;
};

class ScaleList : public ::testing::TestWithParam<ScaleListRow> {};

TEST_P(ScaleList, AddsTheCoarsestLevelForLargeFramesAndDpm) {
    const ScaleListRow row = GetParam();
    Config config;
    config.Enable(NSVexilon::Datamatrix);
    config.datamatrixConfig.dpmMode = row.dpm ? 1 : 0;
    VXImagesSet set;
    set.grey[0] = VXNewImage(row.width, row.height);
    EXPECT_EQ(VXScaleList(config, &set), row.scales);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaleList,
                         ::testing::Values(ScaleListRow{1024, 768, false, {1, 2, 4, 8}},
                                           ScaleListRow{896, 896, false, {1, 2, 4}},
                                           ScaleListRow{896, 896, true, {1, 2, 4, 8}},
                                           ScaleListRow{1000, 128, false, {1, 2, 4, 8}},
                                           ScaleListRow{999, 999, false, {1, 2, 4}}),
    [](const auto& info) { return RowName(info.param.width, "x", info.param.height, info.param.dpm ? " dpm" : ""); });

TEST(FrameDispatch, FrameWithoutResultsLeavesTheCacheAlone) {
    VXClearMultiFrameCacheForTesting();
    FakeClock clock(1'000'000);
    useMulticodeCaching = 1;
    {
        FrameFixture first({2});
        first.config.maximumResultsCount = 5;
        ASSERT_EQ(first.Run().size(), 2u);
    }
    FakeClock::now += 10;
    FrameFixture second({});
    // Nothing paired in this frame: nothing can be moved, the cache is left alone.
    EXPECT_TRUE(second.Run().empty());
    useMulticodeCaching = 0;
    VXClearMultiFrameCacheForTesting();
}

// The whole region of interest holds every other region: its Data Matrix fallbacks wait
// until every region has made its attempts, and run only when none of them read
// anything; in direct-part-marking mode they run in place (they set the region's angle
// for its later scales).
// A 256 x 256 processed frame, without regions yet, whose finder searches find one
// full-range bullseye.
void FrameWithABullseye(FakeDecoders& fakes, VXImageProcessingResult& processed) {
    processed.set = MakeImagesSet(256, 256, 200).release();
    fakes.set = processed.set;
    VXFinder bullseye;
    bullseye.kind = FINDER_AZTEC;
    bullseye.index = 0;
    fakes.finders = {bullseye};
}

struct HeldRow {
    const char* name;
    bool dpm;
    const char* reader;    // the road that reads ("" none)
    const char* expected;  // finder searches, plain Data Matrix attempts and second looks, in order
    size_t results;
};

class HeldFallbacks : public ::testing::TestWithParam<HeldRow> {};

TEST_P(HeldFallbacks, WholeRoiFallbacksWaitForEveryRegion) {
    const HeldRow row = GetParam();
    Config config;
    config.Enable(NSVexilon::Aztec);
    config.Enable(NSVexilon::Datamatrix);
    config.decodingSpeed = NSVexilon::Normal;
    config.datamatrixConfig.dpmMode = row.dpm ? 1 : 0;
    FakeDecoders fakes;
    VXImageProcessingResult processed;
    FrameWithABullseye(fakes, processed);
    VXRegion whole = MakeRegion(0, 0, 256, 256, 0.3f, RegionKindWholeROI, 1);
    processed.regions = {whole, MakeRegion(30, 30, 120, 120, 0.2f, RegionKind2D, 1)};
    const std::string reader = row.reader;
    fakes.answer = [&](const std::string& road, VXImage*, int, BaseResult* out) {
        // "held": the first second look after both regions' own (the whole region's, held).
        const bool held = reader == "held" && road == "dmlooks" &&
                          std::count(fakes.log.begin(), fakes.log.end(), "dmlooks") == 3;
        if (!held && (reader.empty() || road.rfind(reader, 0) != 0)) return false;
        *out = MakeResult(NSVexilon::Datamatrix, FramePayload(road), 10, 10, 20, 20);
        return true;
    };
    std::vector<BaseResult> out;
    {
        FamiliesGuard guard(fakes);
        out = DecodeRegions(&config, &processed);
    }
    std::string calls;
    for (const std::string& s : fakes.log)
        if (s == "finders" || s == "dmlooks" || s == "dm:fixed0" || s == "dm:fixed1")
            calls += (calls.empty() ? "" : " ") + s;
    EXPECT_EQ(calls, row.expected) << row.name;
    EXPECT_EQ(out.size(), row.results) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HeldFallbacks,
    ::testing::Values(
        HeldRow{"nothing_read", false, "",
                "dm:fixed0 dm:fixed1 finders dm:fixed0 dmlooks finders dm:fixed1 dmlooks dmlooks dmlooks", 0},
        HeldRow{"other_region_reads", false, "aztec", "dm:fixed0 dm:fixed1 finders dm:fixed0 finders dm:fixed1", 1},
        // What the first held scale reads, the later one is not asked for.
        HeldRow{"held_looks_read", false, "held",
                "dm:fixed0 dm:fixed1 finders dm:fixed0 dmlooks finders dm:fixed1 dmlooks dmlooks", 1},
        HeldRow{"dpm_in_place", true, "",
                "dm:fixed0 dmlooks dm:fixed1 dmlooks dmlooks dmlooks finders dm:fixed0 dmlooks finders dm:fixed1 "
                "dmlooks finders dmlooks finders dmlooks",
                0}),
    [](const auto& info) { return std::string(info.param.name); });

namespace finder_searches {

// Regions reaching beyond the frame on all sides scan the same box at each level: the
// second region's search and Aztec attempts are the first one's, made once while
// nothing was offered since. A symbol the first region's Aztec attempt reads is painted
// out of the images, and the second region searches them again.
struct SearchRow {
    const char* name;
    const char* reader;  // the road that reads a symbol, "" for none
    int searches;        // finder searches made
    int aztecAttempts;
};

class SharedFinderSearches : public ::testing::TestWithParam<SearchRow> {};

TEST_P(SharedFinderSearches, SameBoxSearchedOncePerLevelUntilASymbolIsOffered) {
    const SearchRow row = GetParam();
    Config config;
    config.Enable(NSVexilon::Aztec);
    config.maximumResultsCount = -1;  // every region is decoded
    FakeDecoders fakes;
    VXImageProcessingResult processed;
    FrameWithABullseye(fakes, processed);
    // Both found on level 0 and reaching past every edge: scales 1 and 2 are usable.
    processed.regions = {MakeRegion(-40, -40, 300, 300, 0.2f, RegionKind2D, 1),
                         MakeRegion(-10, -20, 280, 290, 0.2f, RegionKind2D, 1)};
    const std::string reader = row.reader;
    fakes.answer = [&](const std::string& road, VXImage*, int, BaseResult* out) {
        // Only the first attempt reads: a symbol is read once.
        if (reader.empty() || road != reader || std::count(fakes.log.begin(), fakes.log.end(), "aztec0") > 1)
            return false;
        *out = MakeResult(NSVexilon::Aztec, FramePayload(road), 10, 10, 20, 20);
        return true;
    };
    {
        FamiliesGuard guard(fakes);
        DecodeRegions(&config, &processed);
    }
    EXPECT_EQ(std::count(fakes.log.begin(), fakes.log.end(), "finders"), row.searches) << row.name;
    EXPECT_EQ(std::count(fakes.log.begin(), fakes.log.end(), "aztec0"), row.aztecAttempts) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedFinderSearches,
                         ::testing::Values(SearchRow{"nothing_read", "", 2, 2},
                                           // Read at the first region's scale 1: the second
                                           // region searches the painted level 0 again, and
                                           // shares the first one's later search of level 1.
                                           SearchRow{"aztec_read", "aztec", 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame whose regions search many boxes keeps every search, the first few in place and
// the rest beside them: regions that come back to a box searched early or late search
// nothing again.
TEST(SharedFinderSearchesMany, EveryKeptSearchIsFoundAgain) {
    const auto searches = [](const std::vector<VXRegion>& regions) {
        Config config;
        config.Enable(NSVexilon::Aztec);
        config.maximumResultsCount = -1;
        FakeDecoders fakes;
        VXImageProcessingResult processed;
        FrameWithABullseye(fakes, processed);
        processed.regions = regions;
        fakes.answer = [](const std::string&, VXImage*, int, BaseResult*) { return false; };
        {
            FamiliesGuard guard(fakes);
            DecodeRegions(&config, &processed);
        }
        return std::count(fakes.log.begin(), fakes.log.end(), "finders");
    };
    std::vector<VXRegion> distinct;
    for (int i = 0; i < 6; ++i)
        distinct.push_back(MakeRegion(10.0f + 20 * i, 12.0f + 16 * i, 90.0f + 22 * i, 100.0f + 18 * i, 0.2f,
                                      RegionKind2D, 1));
    const long once = searches(distinct);
    ASSERT_GE(once, 6);  // more boxes than are held in place
    std::vector<VXRegion> again = distinct;
    again.push_back(distinct.front());
    again.push_back(distinct.back());
    again.push_back(distinct[2]);
    EXPECT_EQ(searches(again), once);
}

}  // namespace finder_searches

}  // namespace
