#include <vector>

#include <gtest/gtest.h>

#include "oned/OnedBase.h"
#include "oned/OnedTestRecords.h"

namespace {

TEST(Grouping, FiveLinesOfOneStartMakeOneBlockFromFirstToLastLine) {
    OnedBase d(nullptr, nullptr, nullptr);
    for (int line = 0; line < 5; ++line) d.candidates.push_back(Cand(100, 150, 10.0f * line));
    d.GroupCharacterCache(VXCharStart, 0);
    ASSERT_EQ(d.groups.size(), 1u);
    const VXCharacterBlock& g = d.groups[0];
    EXPECT_EQ(g.lines, 5);
    EXPECT_EQ(g.valid, 1);
    EXPECT_EQ(g.threshold, -1);
    EXPECT_EQ(g.parent, kVXNoParent);
    EXPECT_FLOAT_EQ(g.corners[0].y, 0.0f);
    EXPECT_FLOAT_EQ(g.corners[1].y, 0.0f);
    EXPECT_FLOAT_EQ(g.corners[2].y, 40.0f);
    EXPECT_FLOAT_EQ(g.corners[3].y, 40.0f);
    EXPECT_FLOAT_EQ(g.quality, 2.5f);  // sum of the member scores
    ASSERT_EQ(g.qualities.size(), 1u);
    EXPECT_EQ(g.qualities[0].count, 5);
}

TEST(Grouping, OneStartAtThreeThresholdsOfOneLineIsOneLine) {
    OnedBase d(nullptr, nullptr, nullptr);
    d.candidates = {Cand(100.0f, 150.0f, 0, 104, VXCharStart, 128), Cand(100.3f, 149.6f, 0, 104, VXCharStart, 144),
                    Cand(99.8f, 150.4f, 0, 104, VXCharStart, 112)};
    d.GroupCharacterCache(VXCharStart, 0);
    ASSERT_EQ(d.groups.size(), 1u);
    EXPECT_EQ(d.groups[0].lines, 1);
    EXPECT_EQ(d.groups[0].qualities.size(), 3u);
    EXPECT_FLOAT_EQ(d.groups[0].corners[0].x, 100.0f);  // members inside do not move it
}

TEST(Grouping, MemberInsideVotesAndAveragesButDoesNotWiden) {
    OnedBase d(nullptr, nullptr, nullptr);
    VXOnedCharResult top = Cand(100, 150, 0), bottom = Cand(100, 150, 20), inside = Cand(101, 149, 10);
    top.leadingRatio = 4.0f;
    bottom.leadingRatio = 2.0f;
    inside.leadingRatio = 1.0f;
    inside.quietZone = 0;
    d.candidates = {top, bottom, inside};
    d.GroupCharacterCache(VXCharStart, 0);
    ASSERT_EQ(d.groups.size(), 1u);
    const VXCharacterBlock& g = d.groups[0];
    EXPECT_EQ(g.lines, 2);
    EXPECT_EQ(g.votes, 1);                    // 1, +1, -1
    EXPECT_FLOAT_EQ(g.leadingRatio, 2.0f);    // ((4 + 2) / 2 + 1) / 2
    EXPECT_FLOAT_EQ(g.quality, 1.0f);         // the inside member's score is not added
    EXPECT_FLOAT_EQ(g.corners[2].y, 20.0f);
    EXPECT_EQ(g.qualities[0].count, 3);       // but its threshold error is
}

// A start matched again a few modules into the symbol, on the same lines as the real
// one: 8 modules of 4 px on, overlapping it, at two of the thresholds. It makes a block
// of its own instead of taking over a side of the real start's block, which must still
// run from the first line to the last.
TEST(Grouping, StartMatchedFurtherAlongTheSameLinesMakesItsOwnBlock) {
    OnedBase d(nullptr, nullptr, nullptr);
    for (int line = 0; line < 8; ++line) {
        const float y = 15.6f + 26.4f * static_cast<float>(line);
        d.candidates.push_back(Cand(9.5f, 45.5f, y, 104, VXCharStart, 128));
        d.candidates.push_back(Cand(9.6f, 45.6f, y, 104, VXCharStart, 112));
        d.candidates.push_back(Cand(41.4f, 77.4f, y, 104, VXCharStart, 112));
        d.candidates.push_back(Cand(41.4f, 77.4f, y, 104, VXCharStart, 96));
    }
    d.GroupCharacterCache(VXCharStart, 0);
    ASSERT_EQ(d.groups.size(), 2u);
    const VXCharacterBlock& start = d.groups[0];
    EXPECT_EQ(start.lines, 8);
    EXPECT_NEAR(start.corners[0].x, 9.5f, 0.2f);
    EXPECT_NEAR(start.corners[2].x, 9.5f, 0.2f);
    EXPECT_FLOAT_EQ(start.corners[0].y, 15.6f);
    EXPECT_NEAR(start.corners[2].y, 15.6f + 7 * 26.4f, 1e-3f);
    // The other match's block lies wholly 8 modules on (the first line's match, on the
    // line of the block just begun, counts as a member of it).
    const VXCharacterBlock& again = d.groups[1];
    EXPECT_GE(again.lines, 7);
    for (int k = 0; k < 4; k += 2) EXPECT_NEAR(again.corners[k].x, 41.4f, 0.2f) << k;
    EXPECT_NEAR(again.corners[2].y, 15.6f + 7 * 26.4f, 1e-3f);
}

struct GroupRow {
    const char* name;
    std::vector<VXOnedCharResult> candidates;
    int request;
    int charactersAfterStart;
    size_t blocks;
};

class GroupingRows : public ::testing::TestWithParam<GroupRow> {};

TEST_P(GroupingRows, SplitsByKindDistanceAndWidth) {
    const GroupRow& row = GetParam();
    OnedBase d(nullptr, nullptr, nullptr);
    d.charactersAfterStart = row.charactersAfterStart;
    d.candidates = row.candidates;
    d.GroupCharacterCache(static_cast<VXCharacterType>(row.request), 0);
    EXPECT_EQ(d.groups.size(), row.blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GroupingRows,
    ::testing::Values(
        GroupRow{"DifferentFirstCharacterSplits",
                 {WithAfterStart(Cand(100, 120, 0), 3), WithAfterStart(Cand(100, 120, 0), 7)}, VXCharStart, 1, 2},
        GroupRow{"FirstCharacterIgnoredWithoutCharactersAfterStart",
                 {WithAfterStart(Cand(100, 120, 0), 3), WithAfterStart(Cand(100, 120, 0), 7)}, VXCharStart, 0, 1},
        // 45 px away from a start of width 20: within 2.5 widths only when the start
        // reads a character after it.
        GroupRow{"StartReachesFurtherWithCharacterAfterIt", {Cand(100, 120, 0), Cand(100, 120, 45)}, VXCharStart, 1, 1},
        GroupRow{"StartReachIsOneWidthOtherwise", {Cand(100, 120, 0), Cand(100, 120, 45)}, VXCharStart, 0, 2},
        GroupRow{"AnyTypeRequestHasNoReach", {Cand(100, 120, 0), Cand(100, 120, 200)}, VXCharAnyType, 0, 1},
        GroupRow{"WidthOffByMoreThanHalfSplits", {Cand(100, 150, 0), Cand(100, 180, 10)}, VXCharStart, 0, 2},
        GroupRow{"OtherDirectionSplits", {Cand(100, 150, 0), Backwards(Cand(100, 150, 10))}, VXCharStart, 0, 2},
        GroupRow{"OtherValueSplits", {Cand(100, 150, 0), Cand(100, 150, 10, 105)}, VXCharStart, 0, 2},
        GroupRow{"OtherTypesAreLeftOut", {Cand(100, 150, 0), Cand(100, 150, 10, 104, VXCharData)}, VXCharStart, 0, 1},
        GroupRow{"AnyTypeKeepsKindsApart", {Cand(100, 150, 0), Cand(100, 150, 10, 104, VXCharData)}, VXCharAnyType, 0,
                 2}),
    [](const ::testing::TestParamInfo<GroupRow>& info) { return std::string(info.param.name); });

struct StrayRow {
    const char* name;
    int count;
    std::vector<int> offLines;  // lines whose candidate is 5 px off
    size_t left;
    bool onlyOffRemoved;
};

class StrayRemoval : public ::testing::TestWithParam<StrayRow> {};

TEST_P(StrayRemoval, DropsTheFarthestOffTheEdgeLinesDownToTheKeepCount) {
    const StrayRow& row = GetParam();
    OnedBase d(nullptr, nullptr, nullptr);
    for (int line = 0; line < row.count; ++line) {
        bool off = false;
        for (int o : row.offLines) off = off || o == line;
        const float shift = off ? 5.0f : 0.0f;
        d.candidates.push_back(Cand(100 + shift, 150 + shift, 4.0f * line));
    }
    // Candidates of another type are neither counted nor removed.
    d.candidates.push_back(Cand(300, 340, 0, 7, VXCharData));
    d.candidates.push_back(Cand(330, 370, 4, 7, VXCharData));
    d.GroupCharacterCache(VXCharStart, 1);
    EXPECT_EQ(d.candidates.size(), row.left + 2);
    if (!row.onlyOffRemoved) return;
    for (const VXOnedCharResult& k : d.candidates) {
        if (k.type == VXCharStart) {
            EXPECT_FLOAT_EQ(k.startEdge.x, 100.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StrayRemoval,
    ::testing::Values(StrayRow{"TenWithThreeOffLoseAllThree", 10, {1, 5, 8}, 7, true},
                      StrayRow{"FiveWithThreeOffLoseOnlyTwo", 5, {0, 2, 4}, 3, false},
                      StrayRow{"ThreeAreNeverThinned", 3, {1}, 3, false},
                      StrayRow{"NoneOffNoneRemoved", 9, {}, 9, true}),
    [](const ::testing::TestParamInfo<StrayRow>& info) { return std::string(info.param.name); });

TEST(StrayRemoval, CoincidingEdgesAreNotStrays) {
    OnedBase d(nullptr, nullptr, nullptr);
    for (int i = 0; i < 6; ++i) d.candidates.push_back(Cand(100, 150, 0));
    d.GroupCharacterCache(VXCharStart, 1);
    EXPECT_EQ(d.candidates.size(), 6u);
}

}  // namespace
