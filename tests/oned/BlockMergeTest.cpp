/*
 * Checks how OnedBase joins pieces of one character found on different scan lines and then drops
 * pieces that are too thin. The tests build character blocks by hand, pass them to the pair tests
 * and the union directly or through the groups list, and look at what is left. A block that is
 * absorbed or dropped stays in the list with valid set to 0, so indices hold throughout. The
 * decoder is constructed from null pointers, and its state is set field by field before the call
 * under test.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/VXPi.h"
#include "oned/OnedBase.h"
#include "oned/OnedTestRecords.h"

namespace {


// The two angles are set apart because the nearby test compares one block's current angle with the
// other block's initial one, so rows need them to differ.
VXCharacterBlock Angled(VXCharacterBlock b, float barsAngle, float initial) {
    b.barsAngle = barsAngle;
    b.initialBarsAngle = initial;
    return b;
}

VXCharacterBlock WithParent(VXCharacterBlock b, int parent) {
    b.parent = parent;
    return b;
}

// Expected answers for one pair of blocks. Nearness is judged against the character's width:
// blocks 50 pixels wide and stacked 10 apart are nearby, 55 apart they are not.
struct PairRow {
    const char* name;
    VXCharacterBlock a, b;
    bool overlap, nearby;
};

class BlockPairs : public ::testing::TestWithParam<PairRow> {};

// Overlap and nearness are asked separately, as neither follows from the outlines alone: blocks at
// 0 to 2 and 1 to 2.5 intersect, yet count only as nearby. For the angles, current 0 and initial
// 0.2 against current 0.1 and initial 0.5 pass, because 0.2 and 0.1 lie within 0.3 although 0 and
// 0.5 do not.
TEST_P(BlockPairs, OverlapAndNearbyTests) {
    const PairRow& row = GetParam();
    OnedBase d(nullptr, nullptr, nullptr);
    VXCharacterBlock a = row.a, b = row.b;
    EXPECT_EQ(d.BlocksOverlap(&a, &b), row.overlap);
    EXPECT_EQ(d.BlocksNearby(&a, &b), row.nearby);
}

// Horizontal scan lines: the bars' normal (the reading direction) is angle 0, and
// pieces of one character stack along y.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlockPairs,
    ::testing::Values(
        PairRow{"OverlappingOutlines", Block(100, 150, 0, 20), Block(100, 150, 10, 40), true, true},
        PairRow{"OneLineBlocksNeverOverlap", Block(100, 150, 0, 2), Block(100, 150, 1, 2.5f), false, true},
        PairRow{"OtherKindNeither", Block(100, 150, 0, 20), Block(100, 150, 10, 40, 105), false, false},
        PairRow{"StackedWithSmallGap", Block(100, 150, 0, 20), Block(100, 150, 30, 50), false, true},
        PairRow{"StackedGapWiderThanCharacter", Block(100, 150, 0, 20), Block(100, 150, 75, 95), false, false},
        PairRow{"SideBySideAcrossTheBars", Block(100, 150, 0, 20), Block(160, 210, 0, 20), false, false},
        PairRow{"BarAnglesDisagree", Block(100, 150, 0, 20), Angled(Block(100, 150, 30, 50), 0.5f, 0.5f), false,
                false},
        // Either pairing of current and initial angles within 0.3 is enough.
        PairRow{"OneAnglePairingAgrees", Angled(Block(100, 150, 0, 20), 0.0f, 0.2f),
                Angled(Block(100, 150, 30, 50), 0.1f, 0.5f), false, true},
        // The current angles agree, but each is compared with the other's initial one.
        PairRow{"CrossPairingsDisagree", Angled(Block(100, 150, 0, 20), 0.0f, 0.5f),
                Angled(Block(100, 150, 30, 50), 0.0f, 0.5f), false, false},
        PairRow{"BackwardsBarsAngle", Angled(Block(100, 150, 0, 20), kVXPiF, kVXPiF), Angled(Block(100, 150, 30, 50), kVXPiF, kVXPiF),
                false, true}),
    [](const ::testing::TestParamInfo<PairRow>& info) { return std::string(info.param.name); });

TEST(BlockUnion, OverlappingBlocksJoinAndTheAbsorbedOneStaysInvalid) {
    OnedBase d(nullptr, nullptr, nullptr);
    // b is shifted one pixel to the right, so the x of a corner tells which block it came from.
    VXCharacterBlock a = Block(100, 150, 0, 20), b = Block(101, 151, 10, 40);
    a.lines = 3;
    a.votes = 2;
    a.quality = 1.0f;
    b.lines = 4;
    // A negative vote count shows that votes are summed with their sign: 2 and -1 give 1.
    b.votes = -1;
    b.quality = 2.0f;
    b.qualities = {OnedBase::MakeThresholdQuality(144, 0.0f, 4)};
    d.groups = {a, b};
    d.MergeBlocks(0);
    // The absorbed block is marked, not erased, so the list keeps its size.
    ASSERT_EQ(d.groups.size(), 2u);
    const VXCharacterBlock& g = d.groups[0];
    EXPECT_EQ(g.valid, 1);
    EXPECT_EQ(d.groups[1].valid, 0);
    EXPECT_EQ(g.lines, 7);
    EXPECT_EQ(g.votes, 1);
    // a keeps its far side 01 and takes b's side 23.
    EXPECT_FLOAT_EQ(g.corners[0].y, 0.0f);
    EXPECT_FLOAT_EQ(g.corners[2].y, 40.0f);
    // 151 is b's right edge; a side 23 merely stretched from a would still give 150.
    EXPECT_FLOAT_EQ(g.corners[3].x, 151.0f);
    // Merging ends by choosing thresholds: weights 2 * 1.5 and 4 * 2 give 139.6,
    // nearest listed 144; quality = lines / 2.
    EXPECT_EQ(g.threshold, 144);
    EXPECT_FLOAT_EQ(g.quality, 3.5f);
    EXPECT_EQ(g.qualities.size(), 2u);
}

// One call of BlocksUnion on two blocks, where either may be the survivor: the block lying inside
// the other is absorbed, whichever argument it is.
struct UnionRow {
    const char* name;
    VXCharacterBlock a, b;
    int survivor;  // index of the valid block after the union, -1: both unchanged
    float y0, y1;  // survivor's side 01 and side 23 lines
};

class BlockUnionRows : public ::testing::TestWithParam<UnionRow> {};

TEST_P(BlockUnionRows, KeepsTheFarSidesOfBoth) {
    const UnionRow& row = GetParam();
    OnedBase d(nullptr, nullptr, nullptr);
    // The union changes its arguments in place, so it works on copies and row.a keeps the line
    // count to compare with.
    VXCharacterBlock a = row.a, b = row.b;
    d.BlocksUnion(&a, &b);
    if (row.survivor < 0) {
        EXPECT_EQ(a.valid, 1);
        EXPECT_EQ(b.valid, 1);
        EXPECT_EQ(a.lines, row.a.lines);
        return;
    }
    const VXCharacterBlock& s = row.survivor == 0 ? a : b;
    const VXCharacterBlock& gone = row.survivor == 0 ? b : a;
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(gone.valid, 0);
    // The line counts add up, two from each block.
    EXPECT_EQ(s.lines, 4);
    EXPECT_FLOAT_EQ(s.corners[0].y, row.y0);
    EXPECT_FLOAT_EQ(s.corners[2].y, row.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BlockUnionRows,
    ::testing::Values(UnionRow{"BBelowA", Block(100, 150, 0, 20), Block(100, 150, 30, 50), 0, 0, 50},
                      UnionRow{"BAboveA", Block(100, 150, 30, 50), Block(100, 150, 0, 20), 0, 0, 50},
                      UnionRow{"AInsideBIsAbsorbed", Block(100, 150, 10, 20), Block(100, 150, 0, 40), 1, 0, 40},
                      UnionRow{"BInsideAKeepsA", Block(100, 150, 0, 40), Block(100, 150, 10, 20), 0, 0, 40},
                      UnionRow{"CoincidingMidpointsChangeNothing", Block(100, 150, 5, 5), Block(100, 150, 5, 5), -1, 0,
                               0}),
    [](const ::testing::TestParamInfo<UnionRow>& info) { return std::string(info.param.name); });

TEST(MergeBlocks, OnlyBlocksOfOneParentJoin) {
    OnedBase d(nullptr, nullptr, nullptr);
    // Block 1 overlaps both others but has another parent, so it neither joins them nor keeps 0
    // and 2 apart, although it stands between them in the list.
    d.groups = {WithParent(Block(100, 150, 0, 20), 3), WithParent(Block(100, 150, 10, 40), 4),
                WithParent(Block(100, 150, 15, 30), 3)};
    d.MergeBlocks(0);
    EXPECT_EQ(d.groups[0].valid, 1);
    EXPECT_EQ(d.groups[1].valid, 1);
    EXPECT_EQ(d.groups[2].valid, 0);
}

TEST(MergeBlocks, AnAbsorbedBlockTakesNoFurtherPart) {
    OnedBase d(nullptr, nullptr, nullptr);
    // 0 lies inside 1 and is absorbed by it; 1 then takes 2 in.
    d.groups = {Block(100, 150, 10, 20), Block(100, 150, 0, 40), Block(100, 150, 35, 60)};
    d.MergeBlocks(0);
    EXPECT_EQ(d.groups[0].valid, 0);
    EXPECT_EQ(d.groups[1].valid, 1);
    EXPECT_EQ(d.groups[2].valid, 0);
    // Two lines from each of the three blocks: block 0's are counted once, through block 1.
    EXPECT_EQ(d.groups[1].lines, 6);
    EXPECT_FLOAT_EQ(d.groups[1].corners[2].y, 60.0f);
}

// A list of blocks and the valid flag expected for each after cleanup, by index.
struct CleanupRow {
    const char* name;
    std::vector<VXCharacterBlock> groups;
    std::vector<int> valid;
    float linesSpan = -1.0f;  // the region's lines, first to last; negative: not known
};

class Cleanup : public ::testing::TestWithParam<CleanupRow> {};

// The span asked for is 5 pixels, lowered to half of linesSpan where that is known and below 5.
// With linesSpan 2.6 the limit is 1.3, so heights 1.4 and 2.6 stay and 0.2 goes.
TEST_P(Cleanup, DropsThinBlocksUnlessAlone) {
    OnedBase d(nullptr, nullptr, nullptr);
    d.groups = GetParam().groups;
    // Must be set before the call, which reads it to choose the limit.
    d.linesSpan = GetParam().linesSpan;
    d.CleanupBlocks(5.0f);
    ASSERT_EQ(d.groups.size(), GetParam().valid.size());
    for (size_t i = 0; i < d.groups.size(); ++i) EXPECT_EQ(d.groups[i].valid, GetParam().valid[i]) << i;
}

VXCharacterBlock Invalid(VXCharacterBlock b) {
    b.valid = 0;
    return b;
}

// A block counts as alone only if the list holds no other, valid or not. A lone start stays even
// on one line, while a lone stop needs some height: 2 pixels will do, 0 will not. In the last row
// linesSpan is 9.6, so the limit remains 5 and the block 4.8 high is dropped.
INSTANTIATE_TEST_SUITE_P(
    Rows, Cleanup,
    ::testing::Values(
        CleanupRow{"OneLineBlockBesideATallOne", {Block(100, 150, 0, 30), Block(200, 250, 10, 10)}, {1, 0}},
        CleanupRow{"SkewedEdgeBelowSpan", {Block(100, 150, 0, 30), Block(200, 250, 10, 14)}, {1, 0}},
        CleanupRow{"InvalidBlocksCountForTheRule", {Invalid(Block(100, 150, 0, 30)), Block(200, 250, 10, 10)}, {0, 0}},
        CleanupRow{"LoneOneLineStartStays", {Block(200, 250, 10, 10)}, {1}},
        CleanupRow{"LoneOneLineStopGoes", {Block(200, 250, 10, 10, 106, VXCharStop)}, {0}},
        CleanupRow{"LoneShortStopStays", {Block(200, 250, 10, 12, 106, VXCharStop)}, {1}},
        // Lines spread over a strip a few pixels high, less than the span asked for:
        // half of them are tall enough.
        CleanupRow{"ThinRegionKeepsBlocksOnHalfItsLines",
                   {Block(100, 150, 0, 1.4f), Block(200, 250, 0, 2.6f), Block(300, 350, 1, 1.2f)},
                   {1, 1, 0},
                   2.6f},
        CleanupRow{"ThinRegionKeepsAStopOnItsLines", {Block(200, 250, 0, 0.86f, 106, VXCharStop)}, {1}, 0.86f},
        CleanupRow{"ThinRegionDropsAStopOnOneLine", {Block(200, 250, 0.4f, 0.4f, 106, VXCharStop)}, {0}, 0.86f},
        // Lines spread wider than the span asked for: it stays.
        CleanupRow{"RegionWithRoomAsBefore", {Block(100, 150, 0, 9.6f), Block(200, 250, 0, 4.8f)}, {1, 0}, 9.6f}),
    [](const ::testing::TestParamInfo<CleanupRow>& info) { return std::string(info.param.name); });

}  // namespace
