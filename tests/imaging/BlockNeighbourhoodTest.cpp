/*
 * Checks how a localiser block is judged by the blocks around it. Each row of the first table
 * builds a small grid, runs the vote on one block and compares the result with the expected type.
 * The later tests go down to the helpers: the census of neighbours by type and angle, the matching
 * of two direction pairs within a tolerance, and the folding of bin indexes. Angles are bins on a
 * circle of 36, so 35 and 0 lie next to each other.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LocaliserTestGrid.h"
#include "support/TestNames.h"

namespace {

// What Vote gives when the block keeps its type; the other rows expect the new type itself.
constexpr int kNoChange = -10;

// The name becomes the test's suffix, so it has to be unique in the table and free of spaces and
// punctuation. Blocks that build does not set stay as the grid made them.
struct VoteCase {
    const char* name;
    int rows, cols;
    std::function<void(TestGrid&)> build;
    int row, col;
    int expected;
};

class NeighbourhoodVote : public ::testing::TestWithParam<VoteCase> {};

TEST_P(NeighbourhoodVote, NewType) {
    const VoteCase& c = GetParam();
    TestGrid g(c.rows, c.cols);
    c.build(g);
    EXPECT_EQ(g.Vote(c.row, c.col), c.expected);
}

// Fills the eight neighbours of (1, 1) in a 3 x 3 grid from a list, row by row.
std::function<void(TestGrid&)> Around(TestBlock centre, std::vector<TestBlock> ring) {
    // Captures by value, because the builder runs after the arguments of Around are gone.
    return [=](TestGrid& g) {
        // k moves only on the eight outer cells: ring[0 .. 2] is the row above, ring[3] the left
        // and ring[4] the right neighbour, ring[5 .. 7] the row below. A list shorter than eight
        // would be read past its end.
        int k = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) g.Set(r, c, (r == 1 && c == 1) ? centre : ring[k++]);
    };
}


// Several rows sit on either side of a limit. TwoDAmongFive1DStays has six 1-D neighbours, but
// angle 6 is two bins from the centre's 4, which leaves five within one bin.
// Angle0NeighbourRightStays uses 35, one bin from 0 across the wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourhoodVote,
    ::testing::Values(
        // A lone block has no neighbours: total = empty = 0.
        VoteCase{"Lone1DBecomesEmpty", 1, 1, [](TestGrid& g) { g.Set(0, 0, OneD(5)); }, 0, 0, BLOCK_EMPTY},
        VoteCase{"Lone2DBecomesEmpty", 1, 1, [](TestGrid& g) { g.Set(0, 0, TwoD(4, 22)); }, 0, 0, BLOCK_EMPTY},
        VoteCase{"LoneTexturedStays", 1, 1, [](TestGrid& g) { g.Set(0, 0, Textured()); }, 0, 0, kNoChange},
        VoteCase{"LoneEmptyStays", 1, 1, [](TestGrid&) {}, 0, 0, kNoChange},
        VoteCase{"TwoDAmongSixEmpty", 3, 3, Around(TwoD(4, 22), {E, E, E, E, E, E, TwoD(4, 22), TwoD(4, 22)}), 1, 1,
                 BLOCK_EMPTY},
        VoteCase{"TwoDAmongSix1D", 3, 3,
                 Around(TwoD(4, 22), {OneD(5), OneD(4), OneD(3), OneD(4), OneD(5), OneD(4), E, E}), 1, 1, BLOCK_1D},
        VoteCase{"TwoDAmongFive1DStays", 3, 3,
                 Around(TwoD(4, 22), {OneD(5), OneD(4), OneD(3), OneD(4), OneD(6), OneD(4), E, Textured()}), 1,
                 1, kNoChange},
        // Pairs within 2 of (10, 28), one crossed.
        VoteCase{"TexturedAmongSix2D", 3, 3,
                 Around(Textured(10, 100, 28),
                        {TwoD(12, 26), TwoD(28, 10), TwoD(9, 29), TwoD(10, 28), TwoD(11, 30), TwoD(8, 28), E, E}),
                 1, 1, BLOCK_2D},
        VoteCase{"TexturedAmongFive2DStays", 3, 3,
                 Around(Textured(10, 100, 28),
                        {TwoD(12, 26), TwoD(28, 10), TwoD(9, 29), TwoD(10, 28), TwoD(11, 30), OneD(3), OneD(3),
                         OneD(3)}),
                 1, 1, kNoChange},
        VoteCase{"TexturedAmongSix1D", 3, 3,
                 Around(Textured(20), {OneD(20), OneD(21), OneD(19), OneD(20), OneD(20), OneD(20), E, E}), 1, 1,
                 BLOCK_1D},
        // A lone 1-D block survives only with a 1-D neighbour across its bars.
        VoteCase{"Angle18NeighbourBelowStays", 3, 3, Around(OneD(18), {E, E, E, E, E, E, OneD(18), E}), 1, 1,
                 kNoChange},
        VoteCase{"Angle18NeighbourRightBecomesEmpty", 3, 3, Around(OneD(18), {E, E, E, E, OneD(18), E, E, E}), 1,
                 1, BLOCK_EMPTY},
        VoteCase{"Angle0NeighbourBelowBecomesEmpty", 3, 3, Around(OneD(0), {E, E, E, E, E, E, OneD(0), E}), 1, 1,
                 BLOCK_EMPTY},
        VoteCase{"Angle0NeighbourRightStays", 3, 3, Around(OneD(0), {E, E, E, E, OneD(35), E, E, E}), 1, 1,
                 kNoChange},
        VoteCase{"Angle1NeighbourRightBecomesEmpty", 3, 3, Around(OneD(1), {E, E, E, E, OneD(1), E, E, E}), 1, 1,
                 BLOCK_EMPTY},
        VoteCase{"OnlyNeighbourOfOtherAngleBecomesEmpty", 3, 3, Around(OneD(18), {E, E, E, E, E, E, OneD(25), E}),
                 1, 1, BLOCK_EMPTY},
        // The in-line neighbour's own angle is not looked at.
        VoteCase{"InLineNeighbourAngleNotLooked", 3, 3,
                 Around(OneD(18), {OneD(18), E, E, E, E, E, OneD(30), E}), 1, 1, kNoChange},
        VoteCase{"NoSameAngleNeighbourBecomesEmpty", 3, 3, Around(OneD(18), {E, E, E, E, E, E, TwoD(4, 22), E}),
                 1, 1, BLOCK_EMPTY},
        VoteCase{"ThreeNonEmptyNeighboursNeverChange", 3, 3,
                 Around(OneD(7), {E, E, E, E, Textured(), Textured(), Textured(), E}), 1, 1, kNoChange},
        // On a corner: 3 neighbours, floor(0.75 x 3) = 2 empty needed.
        VoteCase{"CornerWithOne1DStays", 2, 2,
                 [](TestGrid& g) {
                     g.Set(0, 0, OneD(18));
                     // Directly below the corner, so across the bars of angle 18. The other two
                     // neighbours stay empty, which meets the limit, and this one saves the block.
                     g.Set(1, 0, OneD(18));
                 },
                 0, 0, kNoChange}),
    [](const ::testing::TestParamInfo<VoteCase>& info) { return std::string(info.param.name); });

TEST(NeighbourCensus, CountsByTypeAndAngle) {
    TestGrid g(3, 3);
    Around(TwoD(4, 22), {OneD(5), OneD(7), TwoD(22, 4), TwoD(6, 24), TwoD(4, 25), Textured(), E, Empty()})(g);
    // Replaces the last entry of the ring, so it has to follow the builder.
    g.Set(2, 2, {BLOCK_1D_WEAK, 4, 0, 0, 0});
    const NeighbourCounts n = BarcodeRegions::barcodesOfNeighbors(g.data(), 1, 1, 3, 3, 3);
    EXPECT_EQ(n.total, 8);
    EXPECT_EQ(n.empty, 1);
    EXPECT_EQ(n.textured, 1);
    // OneD(5) is one bin from the centre's 4 and OneD(7) is three; the weak block with angle 4
    // does not count.
    EXPECT_EQ(n.sameAngle1D, 1);
    EXPECT_EQ(n.same2D, 1);     // (22, 4) crossed
    EXPECT_EQ(n.related2D, 2);  // and (6, 24) within 2; (4, 25) is 3 away
}

struct PairCase {
    int a, a2, b, b2, tolerance;
    bool match;
};

class DirectionPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(DirectionPairs, Match) {
    const PairCase& c = GetParam();
    EXPECT_EQ(BarcodeRegions::are2DsApproximatelySameAtLevelL(c.a, c.a2, c.b, c.b2, c.tolerance), c.match);
}

// Both directions have to match, straight or crossed: (4, 22) and (4, 26) share one but are 4
// apart in the other, beyond the tolerance of 3. (35, 17) and (1, 19) are 2 apart in each, the
// first across the wrap, so they match within 2 and not within 1.
INSTANTIATE_TEST_SUITE_P(Cases, DirectionPairs,
                         ::testing::Values(PairCase{4, 22, 22, 4, 1, true}, PairCase{4, 22, 5, 21, 1, true},
                                           PairCase{0, 9, 20, 30, 1, false}, PairCase{0, 9, 20, 30, 2, false},
                                           PairCase{0, 9, 20, 30, 3, false}, PairCase{35, 17, 1, 19, 2, true},
                                           PairCase{35, 17, 1, 19, 1, false}, PairCase{4, 22, 4, 26, 3, false}),
    [](const auto& info) { const PairCase& c = info.param; return RowName(c.a, " ", c.a2, " and ", c.b, " ", c.b2, " within ", c.tolerance); });

TEST(NeighbourHelpers, PeakNeighbourIndexFoldsOnce) {
    EXPECT_EQ(BarcodeRegions::peakNeighbourIndex(34, 3), 1);
    EXPECT_EQ(BarcodeRegions::peakNeighbourIndex(1, -3), 34);
    EXPECT_EQ(BarcodeRegions::peakNeighbourIndex(10, 2), 12);
    EXPECT_FLOAT_EQ(BarcodeRegions::peakNeighbourIndex(35.5f, 1), 0.5f);
    // (6, 24) is two bins from (4, 22) in both directions: the second value turns from -1 to 1
    // when the level rises to 2, while the first stays 0. The first is 1 for (5, 23), one bin
    // away.
    EXPECT_EQ(BarcodeRegions::isApproximatelySameTo2DNeighborAtLevelL(4, 22, 6, 24, 1), std::make_pair(0, -1));
    EXPECT_EQ(BarcodeRegions::isApproximatelySameTo2DNeighborAtLevelL(4, 22, 6, 24, 2), std::make_pair(0, 1));
    EXPECT_EQ(BarcodeRegions::isApproximatelySameTo2DNeighborAtLevelL(4, 22, 5, 23, 2), std::make_pair(1, 1));
}

}  // namespace
