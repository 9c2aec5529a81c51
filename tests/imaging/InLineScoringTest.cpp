/*
 * Checks the scoring that decides which blocks can start a barcode region. The first table fixes
 * the likeness of two single blocks, from their types, angles and peaks. The second runs the pass
 * over a whole grid, where the likenesses along the row and the column are weighted and summed,
 * and looks up whether the block ends as a demotion, a seed or neither. The last tests fix the
 * order in which seeds are produced and the order in which they are then sorted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "LocaliserTestGrid.h"

namespace {

// The score runs from a to b, and the order matters: a 1-D block against a textured one can give
// 3, while the textured one against a 1-D block gives 0.
struct LikenessCase {
    const char* name;
    TestBlock a, b;
    int expected;
};

class BlockLikenessTable : public ::testing::TestWithParam<LikenessCase> {};

// M = 100: the thresholds are 5M = 500, 4M = 400, 3M = 300 and 2M = 200.
TEST_P(BlockLikenessTable, ScoreOfAToB) {
    const LikenessCase& c = GetParam();
    TestGrid g(1, 2);
    g.Set(0, 0, c.a).Set(0, 1, c.b);
    EXPECT_EQ(BarcodeRegions::scoreOfComparison2blocks(0, 0, 0, 1, g.data(), 2, 100), c.expected);
}

// For two blocks of the same kind the smaller peak sets the strength: 1-D peaks of 450 and 600
// count as 450, below 5M but not below 4M, so the score is 7. When a 1-D block matches the second
// direction of a 2-D one, both peaks have their own limit: 300 with 200 gives 4, but 300 with 199
// or 299 with 200 gives 2. Pairs may be crossed: (10, 28) and (29, 11) are one bin apart in each
// direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockLikenessTable,
    ::testing::Values(
        LikenessCase{"OneOneWrapWithinOneBin", OneD(0, 300), OneD(35, 300), 5},
        LikenessCase{"OneOneTwoBinsApart", OneD(0, 900), OneD(2, 900), 0},
        LikenessCase{"OneOneStrong", OneD(10, 500), OneD(10, 600), 8},
        LikenessCase{"OneOneMedium", OneD(10, 450), OneD(10, 600), 7},
        LikenessCase{"OneTwoSameMainStrong", OneD(10, 400), TwoD(11, 29, 500, 100), 7},
        LikenessCase{"OneTwoSameMainMedium", OneD(10, 300), TwoD(11, 29, 500, 100), 6},
        LikenessCase{"OneTwoSameMainWeak", OneD(10, 200), TwoD(11, 29, 500, 100), 4},
        LikenessCase{"OneTwoOnSecondStrong", OneD(28, 300), TwoD(10, 29, 500, 200), 4},
        LikenessCase{"OneTwoOnSecondWeak", OneD(28, 300), TwoD(10, 29, 500, 199), 2},
        LikenessCase{"OneTwoUnrelated", OneD(20, 900), TwoD(10, 29, 500, 200), 0},
        LikenessCase{"TwoOneOnSecondStrong", TwoD(10, 29, 500, 200), OneD(28, 300), 4},
        LikenessCase{"TwoOneOnSecondWeak", TwoD(10, 29, 500, 200), OneD(28, 299), 2},
        LikenessCase{"TwoOneUnrelated", TwoD(10, 29, 500, 200), OneD(20, 900), 0},
        LikenessCase{"OneTexturedStrong", OneD(10), Textured(11, 500), 3},
        LikenessCase{"OneTexturedBelow500", OneD(10), Textured(11, 499), 0},
        LikenessCase{"OneTexturedOtherAngle", OneD(10), Textured(14, 500), 0},
        LikenessCase{"TexturedOneIsNothing", Textured(10, 1000), OneD(10, 1000), 0},
        LikenessCase{"TwoTexturedPairMatch", TwoD(10, 28), Textured(12, 250, 26, 1), 4},
        LikenessCase{"TwoTexturedMainAngle", TwoD(10, 28), Textured(11, 250, 26, 0), 2},
        LikenessCase{"TwoTexturedSecondAngle", TwoD(10, 28), Textured(27, 250, 5, 0), 1},
        LikenessCase{"TwoTexturedBelow250", TwoD(10, 28), Textured(11, 249, 26, 1), 0},
        LikenessCase{"TwoTwoWithinOneStrong", TwoD(10, 28, 400), TwoD(11, 29, 500), 8},
        LikenessCase{"TwoTwoWithinOneMedium", TwoD(10, 28, 300), TwoD(29, 11, 500), 7},
        LikenessCase{"TwoTwoWithinOneWeak", TwoD(10, 28, 200), TwoD(11, 29, 500), 5},
        LikenessCase{"TwoTwoWithinTwoStrong", TwoD(10, 28, 300), TwoD(12, 26, 500), 6},
        LikenessCase{"TwoTwoWithinTwoWeak", TwoD(10, 28, 200), TwoD(12, 26, 500), 4},
        LikenessCase{"TwoTwoWithinThreeStrong", TwoD(10, 28, 300), TwoD(13, 25, 500), 5},
        LikenessCase{"TwoTwoWithinThreeWeak", TwoD(10, 28, 200), TwoD(13, 25, 500), 3},
        LikenessCase{"TwoTwoApart", TwoD(10, 28, 900), TwoD(14, 24, 900), 0},
        LikenessCase{"EmptyIsNothing", Empty(), OneD(10), 0}),
    [](const ::testing::TestParamInfo<LikenessCase>& info) { return std::string(info.param.name); });

// None means the block is in neither list: its score is too high for a demotion and too low for a
// seed, or its type is not demoted.
enum class Fate { None, Demoted, Seed };

// The peak thresholds scale with maxMagnitude: with 90 a peak of 450 already reaches 5M, with 100
// it takes 500.
struct InLineCase {
    const char* name;
    int rows, cols, maxMagnitude;
    std::function<void(TestGrid&)> build;
    int row, col;
    Fate fate;
    int value;  // the new type of a demotion, the score of a seed
};

class InLineSimilarity : public ::testing::TestWithParam<InLineCase> {};

TEST_P(InLineSimilarity, FateOfBlock) {
    const InLineCase& c = GetParam();
    TestGrid g(c.rows, c.cols);
    c.build(g);
    // Seeds come back through these two lists, while demotions are the return value.
    std::vector<orderingBlocks> seeds1D, seeds2D;
    const std::vector<orderingBlocks> demotions = BarcodeRegions::Eliminating1Dand2DToInLineSimilarity(
        g.data(), 0, c.rows, c.cols, c.cols, c.maxMagnitude, 0, 0, seeds1D, seeds2D);
    // Gives the end of the list it searched when the block is absent, so each result may be
    // compared only with the end of that same list.
    auto at = [&](const std::vector<orderingBlocks>& list) {
        return std::find_if(list.begin(), list.end(),
                            [&](const orderingBlocks& o) { return o.row == c.row && o.col == c.col; });
    };
    // The block's type picks the list, so a 2-D seed filed among the 1-D ones would not be found.
    // Textured blocks are looked up in the 1-D list.
    const std::vector<orderingBlocks>& seeds = g.at(c.row, c.col).type == BLOCK_2D ? seeds2D : seeds1D;
    const auto demoted = at(demotions);
    const auto seed = at(seeds);
    switch (c.fate) {
        case Fate::None:
            EXPECT_EQ(demoted, demotions.end());
            EXPECT_EQ(seed, seeds.end());
            break;
        case Fate::Demoted:
            // Has to be an ASSERT: the next line reads through the iterator, which must not be the
            // end.
            ASSERT_NE(demoted, demotions.end());
            EXPECT_EQ(demoted->value, c.value);
            EXPECT_EQ(seed, seeds.end());
            break;
        case Fate::Seed:
            ASSERT_NE(seed, seeds.end());
            EXPECT_EQ(seed->value, c.value);
            EXPECT_EQ(demoted, demotions.end());
            break;
    }
    // The histogram's records are never written here.
    EXPECT_TRUE(g.at(c.row, c.col).type == BLOCK_1D || g.at(c.row, c.col).type == BLOCK_2D ||
                g.at(c.row, c.col).type == BLOCK_TEXTURED);
}

// A column of five type-1 blocks across horizontal bars (angle 18): only the column pass
// counts, with weight 10.
std::function<void(TestGrid&)> Column18(float centrePeak) {
    return [=](TestGrid& g) {
        // Fill covers the centre too, so the centre is set afterwards. With 1000 all around, a
        // lower centre peak is the smaller one in each of its comparisons.
        g.Fill(OneD(18, 1000));
        g.Set(2, 0, OneD(18, centrePeak));
    };
}

// Centre (2, 2) of a 5 x 5 grid with angle 0: row comparisons weigh 10, column ones 1.
std::function<void(TestGrid&)> Cross(TestBlock centre, std::vector<TestBlock> row, std::vector<TestBlock> column) {
    return [=](TestGrid& g) {
        g.Set(2, 2, centre);
        // Zero is left out so that the centre is not overwritten. Entries 0 and 1 of each list go
        // left of or above the centre, 2 and 3 right of or below it, so both lists need four
        // entries.
        const int offsets[4] = {-2, -1, 1, 2};
        for (int k = 0; k < 4; ++k) {
            g.Set(2, 2 + offsets[k], row[k]);
            g.Set(2 + offsets[k], 2, column[k]);
        }
    };
}

// Against a 1-D centre of angle 0 this scores 3, since the angle matches and the peak just reaches
// 500.
const TestBlock T500 = Textured(0, 500);

// The rows pin both limits: 99 is demoted, 100 is kept and 250 is a seed. In Score250IsSeed the
// centre's 450 against 1000 gives 7 and against 300 gives 5, so the row adds 10 x 24 = 240 and the
// column 1 x 10. The continuity bonus lifts four likenesses of 8 by 1, 1, 3 and 4, from 32 to 41.
INSTANTIATE_TEST_SUITE_P(
    Cases, InLineSimilarity,
    ::testing::Values(
        // All four likenesses 8 (mn = 450 = 5M), no bonus below peak 500: 10 x 32.
        InLineCase{"ColumnOfEights", 5, 1, 90, Column18(450.0f), 2, 0, Fate::Seed, 320},
        // With peak 600 the bonus gives 9 + 9 + 11 + 12 = 41.
        InLineCase{"ContinuityBonus", 5, 1, 100, Column18(600.0f), 2, 0, Fate::Seed, 410},
        // Row 3 + 3 + 3 + 0 weighs 10, column 3 + 3 + 3 + 0 weighs 1: 99.
        InLineCase{"Score99IsDemoted", 5, 5, 100, Cross(OneD(0, 100), {T500, T500, T500, E}, {T500, T500, T500, E}),
                   2, 2, Fate::Demoted, BLOCK_1D_WEAK},
        // Row 0 + 5 + 5 + 0: 100.
        InLineCase{"Score100IsKept", 5, 5, 100, Cross(OneD(0, 100), {E, OneD(0, 300), OneD(0, 300), E}, {E, E, E, E}),
                   2, 2, Fate::None, 0},
        // Row 5 + 7 + 7 + 5 = 24 weighs 10, column 0 + 5 + 5 + 0 weighs 1: 250.
        InLineCase{"Score250IsSeed", 5, 5, 100,
                   Cross(OneD(0, 450), {OneD(0, 300), OneD(0, 1000), OneD(0, 1000), OneD(0, 300)},
                         {E, OneD(0, 300), OneD(0, 300), E}),
                   2, 2, Fate::Seed, 250},
        InLineCase{"Lone2DIsDemoted", 1, 1, 100, [](TestGrid& g) { g.Set(0, 0, TwoD(4, 22)); }, 0, 0,
                   Fate::Demoted, BLOCK_2D_WEAK},
        InLineCase{"TexturedIsNeverDemoted", 1, 1, 100, [](TestGrid& g) { g.Set(0, 0, Textured(4, 900)); }, 0, 0,
                   Fate::None, 0},
        // 2-D blocks of one code in a row: angle 4 lies outside 10..26, so the row weighs 10.
        InLineCase{"TwoDRowIsSeed", 1, 5, 100, [](TestGrid& g) { g.Fill(TwoD(4, 22, 600, 300)); }, 0, 2,
                   Fate::Seed, 10 * (9 + 11 + 9 + 12) + 0}),
    [](const ::testing::TestParamInfo<InLineCase>& info) { return std::string(info.param.name); });

TEST(InLineSimilarityOrder, SeedsInRowMajorOrder) {
    TestGrid g(4, 4);
    g.Fill(OneD(18, 1000));
    std::vector<orderingBlocks> seeds1D, seeds2D;
    BarcodeRegions::Eliminating1Dand2DToInLineSimilarity(g.data(), 0, 4, 4, 4, 100, 0, 0, seeds1D, seeds2D);
    // An empty list would count as sorted, so the order check below proves something only if there
    // are seeds.
    ASSERT_FALSE(seeds1D.empty());
    EXPECT_TRUE(std::is_sorted(seeds1D.begin(), seeds1D.end(), [](const orderingBlocks& a, const orderingBlocks& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    }));
    EXPECT_TRUE(seeds2D.empty());
}

TEST(SeedOrder, StrongestLowestRowAndColumnLast) {
    std::vector<orderingBlocks> seeds = {{3, 1, 300}, {1, 5, 300}, {1, 2, 300}, {0, 0, 250}, {9, 9, 400}};
    // Sorts by rising score, and among equal scores puts the higher row first, then the higher
    // column. The three seeds of 300 therefore come as (3, 1), (1, 5), (1, 2), between the 250 and
    // the 400. Taking from the back yields the strongest seed first and, on a tie, the topmost and
    // then leftmost one.
    std::sort(seeds.begin(), seeds.end(), possibleRepresentativeBlocksCompare);
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {3, 1}, {1, 5}, {1, 2}, {9, 9}};
    for (size_t i = 0; i < seeds.size(); ++i) {
        EXPECT_EQ(seeds[i].row, expected[i].first) << i;
        EXPECT_EQ(seeds[i].col, expected[i].second) << i;
    }
}

}  // namespace
