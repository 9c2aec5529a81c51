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

namespace {
namespace cache_carry_rules {

// Fresh results whose texts are their payloads, stamped now.
BaseResult Now(const std::string& text, float x0, float y0, float side) {
    return Fresh(text, x0, y0, side, FakeClock::now);
}

// A then a frame later: the second list after the cache step.
std::vector<BaseResult> Step(std::vector<BaseResult>& cache, std::vector<BaseResult> first,
                             std::vector<BaseResult> second) {
    VexilonResult::mergeOlderResults(cache, first);
    FakeClock::now += 40;
    for (BaseResult& r : second) r.timestampMs = FakeClock::now;
    VexilonResult::mergeOlderResults(cache, second);
    return second;
}

// The scene zooms by two about (100, 100): A, read in both frames, doubles its side. B,
// read only in the first frame, moves by the zoom; its centre moves sqrt(d^2 + 30^2)
// for a centre d pixels right of x 100, and it is carried only up to 200 pixels.
TEST(MultiFrameCacheRules, CarriedSymbolsMoveAtMostTwoHundredPixels) {
    const struct {
        float left;  // of B, 60 wide: centre at left + 30
        bool carried;
    } rows[] = {{265, true},    // moves 197.3
                {275, false}};  // moves 207.2
    for (const auto& row : rows) {
        FakeClock clock(70'000'000);
        std::vector<BaseResult> cache;
        const std::vector<BaseResult> out =
            Step(cache, {Now("A", 100, 100, 60), Now("B", row.left, 100, 60)}, {Now("A", 100, 100, 120)});
        ASSERT_EQ(out.size(), row.carried ? 2u : 1u) << row.left;
        if (row.carried) EXPECT_NEAR(out[1].locationCenter.x, 100 + 2 * (row.left + 30 - 100), 0.01) << row.left;
    }
}

// Corners listed bottom-left, top-left, top-right, bottom-right: clockwise on screen.
BaseResult FromBottomLeft(const std::string& text, float x0, float y0, float side) {
    BaseResult r = Now(text, x0, y0, side);
    const BaseResult plain = r;
    for (int k = 0; k < 4; ++k) r.location[k] = plain.location[(k + 3) % 4];
    return r;
}

// A and C swap places between the frames, each keeping its own orientation, so each
// pairs with its cached read. The widest rectangle over their corners runs from A's left
// side to C's right one: the scene's transform mirrors left and right about x 200. B,
// centred on that axis, stays where it was but its corners turn anticlockwise: a
// mirrored location is no symbol of this scene, and it is not carried.
TEST(MultiFrameCacheRules, SymbolsWhoseCornersTurnOverAreNotCarried) {
    FakeClock clock(80'000'000);
    std::vector<BaseResult> cache;
    const std::vector<BaseResult> out =
        Step(cache,
             {FromBottomLeft("A", 220, 100, 60), FromBottomLeft("C", 120, 100, 60), Now("B", 190, 200, 20)},
             {FromBottomLeft("A", 100, 100, 60), FromBottomLeft("C", 240, 100, 60)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].textualData, "A");
    EXPECT_EQ(out[1].textualData, "C");
}

// B moves by (10, 5) to x 310..370. A fresh result of another text lies `gap` pixels to
// its right: with B's payload and a corner closer than 10 pixels it is B read again,
// and the cached copy is not carried beside it.
TEST(MultiFrameCacheRules, SamePayloadAtACornerKeepsTheCachedCopyOut) {
    const struct {
        const char* payload;
        float gap;
        bool carried;
    } rows[] = {{"B", 8, false}, {"B", 12, true}, {"Z", 8, true}};
    for (const auto& row : rows) {
        FakeClock clock(90'000'000);
        std::vector<BaseResult> cache;
        BaseResult beside = Now("D", 370 + row.gap, 105, 60);
        beside.binaryData.assign(row.payload, row.payload + 1);
        const std::vector<BaseResult> out =
            Step(cache, {Now("A", 100, 100, 60), Now("B", 300, 100, 60)}, {Now("A", 110, 105, 60), beside});
        ASSERT_EQ(out.size(), row.carried ? 3u : 2u) << row.payload << " " << row.gap;
        if (row.carried) EXPECT_EQ(out[2].textualData, "B");
    }
}

}  // namespace cache_carry_rules
}  // namespace
