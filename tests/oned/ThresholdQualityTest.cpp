#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "oned/OnedBase.h"

namespace {

ThresholdQuality Q(int threshold, float sum, int count) { return OnedBase::MakeThresholdQuality(threshold, sum, count); }

TEST(ThresholdQuality, MakeDividesTheErrorByTheCount) {
    const ThresholdQuality q = OnedBase::MakeThresholdQuality(130, 1.5f, 3);
    EXPECT_EQ(q.threshold, 130);
    EXPECT_FLOAT_EQ(q.sum, 1.5f);
    EXPECT_FLOAT_EQ(q.mean, 0.5f);
    EXPECT_EQ(q.count, 3);
}

TEST(ThresholdQuality, MergeAddsPerThresholdAndAppendsNewOnes) {
    VXCharacterBlock block;
    block.qualities = {Q(128, 1.0f, 1)};
    VXOnedCharResult member;
    member.qualities = {Q(128, 0.5f, 1), Q(144, 1.0f, 1)};
    AddThresholdQualityCharacters(block, member);
    ASSERT_EQ(block.qualities.size(), 2u);
    EXPECT_EQ(block.qualities[0].threshold, 128);
    EXPECT_FLOAT_EQ(block.qualities[0].sum, 1.5f);
    EXPECT_EQ(block.qualities[0].count, 2);
    EXPECT_FLOAT_EQ(block.qualities[0].mean, 0.75f);
    EXPECT_EQ(block.qualities[1].threshold, 144);

    // Block into block and candidate into candidate follow the same rule.
    VXCharacterBlock other;
    other.qualities = {Q(144, 3.0f, 1)};
    AddThresholdQualityCharacters(block, other);
    EXPECT_FLOAT_EQ(block.qualities[1].mean, 2.0f);
    VXOnedCharResult a, b;
    a.qualities = {Q(96, 1.0f, 1)};
    b.qualities = {Q(96, 0.0f, 1)};
    AddThresholdQualityCharacters(a, b);
    ASSERT_EQ(a.qualities.size(), 1u);
    EXPECT_FLOAT_EQ(a.qualities[0].mean, 0.5f);
}

struct BestThresholdRow {
    const char* name;
    std::vector<ThresholdQuality> qualities;
    int lines;
    int threshold;       // chosen
    int linesAfter;
    float quality;
    int keepLines = 0;   // unweightedThresholdKeepsLines
};

class BestThreshold : public ::testing::TestWithParam<BestThresholdRow> {};

TEST_P(BestThreshold, ChoosesAListedThresholdNearTheWeightedMean) {
    const BestThresholdRow& row = GetParam();
    OnedBase d(nullptr, nullptr, nullptr);
    d.unweightedThresholdKeepsLines = row.keepLines;
    VXCharacterBlock block;
    block.lines = row.lines;
    block.qualities = row.qualities;
    EXPECT_EQ(d.GetBestThreshold(block), row.threshold);
    EXPECT_EQ(block.threshold, row.threshold);
    EXPECT_EQ(block.lines, row.linesAfter);
    EXPECT_FLOAT_EQ(block.quality, row.quality);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rows, BestThreshold,
    ::testing::Values(
        // Weights 3 and 1, weighted mean 132: the nearest listed threshold is 128;
        // quality = lines / largest weight 1.5.
        BestThresholdRow{"WeightedExample", {Q(128, 1.0f, 2), Q(144, 1.0f, 1)}, 3, 128, 3, 2.0f},
        // Mean 128 exactly between two entries: the first listed wins.
        BestThresholdRow{"TieKeepsFirst", {Q(120, 1.0f, 1), Q(136, 1.0f, 1)}, 2, 120, 2, 2.0f},
        // No entry carries weight: the target is -1, the nearest entry to it is taken.
        BestThresholdRow{"NoWeight", {Q(144, 2.5f, 1), Q(112, 6.0f, 2)}, 4, 112, 1, 10000.0f},
        // A NaN error weighs nothing instead of poisoning the mean.
        BestThresholdRow{"NaNWeighsNothing", {Q(160, kNaN, 1), Q(96, 0.0f, 1)}, 2, 96, 2, 1.0f},
        BestThresholdRow{"EmptyKeepsNone", {}, 5, -1, 1, 10000.0f},
        // Codabar's choice: no weight anywhere keeps the lines and takes the least mean
        // error (the first of equals); weighted entries are chosen as before.
        BestThresholdRow{"NoWeightKeepsLines", {Q(144, 2.5f, 1), Q(112, 6.0f, 2), Q(128, 2.2f, 1)}, 4, 128, 4,
                         40000.0f, 1},
        BestThresholdRow{"NoWeightFirstOfEqualMeans", {Q(96, 2.4f, 1), Q(160, 4.8f, 2)}, 3, 96, 3, 30000.0f, 1},
        BestThresholdRow{"WeightedUnchangedWhenKeeping", {Q(128, 1.0f, 2), Q(144, 1.0f, 1)}, 3, 128, 3, 2.0f, 1},
        BestThresholdRow{"EmptyKeepsNoneWhenKeeping", {}, 5, -1, 1, 10000.0f, 1}),
    [](const ::testing::TestParamInfo<BestThresholdRow>& info) { return std::string(info.param.name); });

}  // namespace
