#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineFakes.h"
#include "core/VXGeometry.h"
#include "engine/MultiFrameCache.h"
#include "engine/VexilonResult.h"
#include "records/ConfigRegistry.h"
#include "support/TestNames.h"

namespace {

// A fresh result as the region dispatch stamps it.
BaseResult Fresh(const std::string& text, float x0, float y0, float side, int64_t time) {
    BaseResult r = MakeResult(NSVexilon::QR, text, x0, y0, x0 + side, y0 + side);
    r.timestampMs = time;
    r.locationCenter = VXGetLocationCenter(r.location);
    r.cachedCopy = 0;
    return r;
}

struct CacheTest : ::testing::Test {
    FakeClock clock{50'000'000};
    std::vector<BaseResult> cache;

    // Frame 1 read A and B; frame 2 reads A moved by (dx, dy) and returns its list.
    std::vector<BaseResult> TwoFrames(float dx, float dy, float side = 60, int width = 0, int height = 0) {
        std::vector<BaseResult> first = {Fresh("A", 100, 100, side, FakeClock::now),
                                         Fresh("B", 300, 100, side, FakeClock::now)};
        VexilonResult::mergeOlderResults(cache, first, width, height);
        FakeClock::now += 40;
        std::vector<BaseResult> second = {Fresh("A", 100 + dx, 100 + dy, side, FakeClock::now)};
        VexilonResult::mergeOlderResults(cache, second, width, height);
        return second;
    }
};

TEST_F(CacheTest, UnreadSymbolIsMovedWithTheSceneAndMarkedCached) {
    const std::vector<BaseResult> out = TwoFrames(10, 5);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].textualData, "B");
    EXPECT_EQ(out[1].cachedCopy, 1);
    EXPECT_NEAR(out[1].location[0].x, 310, 0.01);
    EXPECT_NEAR(out[1].location[0].y, 105, 0.01);
    EXPECT_NEAR(out[1].locationCenter.x, 340, 0.01);
    // The cache now holds both, the carried copy keeping its first time stamp.
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache[1].timestampMs, FakeClock::now - 40);
}

TEST_F(CacheTest, EmptyFrameLeavesTheCacheUntouched) {
    std::vector<BaseResult> first = {Fresh("A", 100, 100, 60, FakeClock::now)};
    VexilonResult::mergeOlderResults(cache, first);
    FakeClock::now += 1'000'000;
    std::vector<BaseResult> none;
    VexilonResult::mergeOlderResults(cache, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(cache.size(), 1u);  // not even aged
}

struct AgeRow {
    int64_t age;
    bool kept;
};

class CacheAgeing : public ::testing::TestWithParam<AgeRow> {};

TEST_P(CacheAgeing, EntriesLiveForTheCachingTime) {
    FakeClock clock(60'000'000);
    // A pairs with its cached read; B is carried only when it has not aged out.
    std::vector<BaseResult> cache2 = {Fresh("A", 100, 100, 60, FakeClock::now - GetParam().age),
                                      Fresh("B", 300, 100, 60, FakeClock::now - GetParam().age)};
    std::vector<BaseResult> frame = {Fresh("A", 100, 100, 60, FakeClock::now)};
    VexilonResult::mergeOlderResults(cache2, frame);
    EXPECT_EQ(frame.size(), GetParam().kept ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, CacheAgeing, ::testing::Values(AgeRow{1000, true}, AgeRow{1001, false}),
    [](const auto& info) { return RowName("age ", info.param.age); });

TEST_F(CacheTest, FarMovesAndOverlapsAreNotCarried) {
    // A moved by 250: its partner is too far to pair, nothing is carried.
    EXPECT_EQ(TwoFrames(250, 0).size(), 1u);
    cache.clear();
    // A fresh result over B's moved place keeps B out, whatever its text.
    std::vector<BaseResult> first = {Fresh("A", 100, 100, 60, FakeClock::now),
                                     Fresh("B", 300, 100, 60, FakeClock::now)};
    VexilonResult::mergeOlderResults(cache, first);
    std::vector<BaseResult> second = {Fresh("A", 100, 100, 60, FakeClock::now),
                                      Fresh("C", 310, 110, 60, FakeClock::now)};
    VexilonResult::mergeOlderResults(cache, second);
    EXPECT_EQ(second.size(), 2u);
}

TEST_F(CacheTest, TinyPairedSymbolGivesNoTransformAndKeepsTheCache) {
    const std::vector<BaseResult> out = TwoFrames(1, 1, 9);  // 81 square pixels
    EXPECT_EQ(out.size(), 1u);
    ASSERT_EQ(cache.size(), 2u);  // the entries of the frame before
    EXPECT_EQ(cache[1].textualData, "B");
}

TEST_F(CacheTest, MovedResultsLeavingTheFrameOrNotFiniteAreDropped) {
    // B at x 300..360 moved by +10 ends at 370: outside a 365-pixel-wide frame.
    EXPECT_EQ(TwoFrames(10, 0, 60, 365, 400).size(), 1u);
    cache.clear();
    std::vector<BaseResult> first = {Fresh("A", 100, 100, 60, FakeClock::now)};
    first[0].location[2].x = std::numeric_limits<float>::quiet_NaN();
    VexilonResult::mergeOlderResults(cache, first);
    EXPECT_TRUE(cache.empty());  // a location that cannot be moved is not cached
}

TEST(BestRectangle, LargestNearRectangleOrNone) {
    auto square = [](float side) {
        std::vector<VXPoint> pts(4);
        pts[1].x = side;
        pts[2].x = side;
        pts[2].y = side;
        pts[3].y = side;
        return pts;
    };
    EXPECT_EQ(VXFindBestRectangleIndexes(square(20)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(VXFindBestRectangleIndexes(square(5)), (std::vector<int>{0, 0, 2, 3}));
    std::vector<VXPoint> bowTie = square(20);
    std::swap(bowTie[2], bowTie[3]);
    const std::vector<int> idx = VXFindBestRectangleIndexes(bowTie);
    EXPECT_EQ(idx[0], idx[1]);
    EXPECT_EQ(VXFindBestRectangleIndexes(std::vector<VXPoint>(3)), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ResultsAreClose, SameTextNearCentreSameOrientation) {
    const BaseResult a = Fresh("X", 100, 100, 60, 0);
    EXPECT_TRUE(VXResultsAreClose(a, Fresh("X", 250, 100, 60, 0), 200));
    EXPECT_FALSE(VXResultsAreClose(a, Fresh("X", 301, 100, 60, 0), 200));
    EXPECT_FALSE(VXResultsAreClose(a, Fresh("Y", 100, 100, 60, 0), 200));
    BaseResult mirrored = a;
    std::swap(mirrored.location[1], mirrored.location[3]);
    EXPECT_FALSE(VXResultsAreClose(a, mirrored, 200));
}

}  // namespace
