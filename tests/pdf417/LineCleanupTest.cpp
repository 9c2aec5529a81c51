// Joining, de-duplicating and grouping traced column edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LineFixtures.h"
#include "pdf417/VXPDFLines.h"

namespace {

TEST(MergeSimilarLines, CollinearPiecesJoinOrStayApart) {
    struct Row {
        const char* name;
        VXMagnitudeLine i, j;
        size_t lines;
        float startY, endY, weight;  // of the first resulting line
    };
    const Row rows[] = {
        {"j inside i adds its weight", EdgeLine(10, 0, 10, 100), EdgeLine(10, 20, 10, 60), 1, 0, 100, 140},
        {"i inside j takes j", EdgeLine(10, 20, 10, 60), EdgeLine(10, 0, 10, 100), 1, 0, 100, 100},
        {"overlapping pieces join with a quarter of the summed weight", EdgeLine(10, 0, 10, 100),
         EdgeLine(10, 90, 10, 150), 1, 0, 150, 40},
        {"an extension of 15 px joins", EdgeLine(10, 0, 10, 100), EdgeLine(10, 5, 10, 115), 1, 0, 115, 52.5f},
        {"extensions of 5 and 8 px do not", EdgeLine(10, 0, 10, 100), EdgeLine(10, 5, 10, 108), 2, 0, 100, 100},
        {"a piece 0.05 rad off stays apart", EdgeLine(10, 0, 10, 100), EdgeLine(9, 20, 11.5f, 70), 2, 0, 100, 100},
        {"a piece 5 px to the side stays apart", EdgeLine(10, 0, 10, 100), EdgeLine(15, 20, 15, 60), 2, 0, 100, 100},
    };
    for (const Row& r : rows) {
        std::vector<VXMagnitudeLine> in = {r.i, r.j};
        const std::vector<VXMagnitudeLine> out = VXMergeSimilarLines(in, 1);
        ASSERT_EQ(out.size(), r.lines) << r.name;
        EXPECT_NEAR(out[0].start.y, r.startY, 1e-3f) << r.name;
        EXPECT_NEAR(out[0].end.y, r.endY, 1e-3f) << r.name;
        EXPECT_NEAR(out[0].weight, r.weight, 1e-3f) << r.name;
        EXPECT_NEAR(out[0].length, r.endY - r.startY, 1e-3f) << r.name;
    }
}

TEST(MergeSimilarLines, KeepsOnePolarityAndRestartsWeightsFromLengths) {
    std::vector<VXMagnitudeLine> in = {EdgeLine(10, 0, 10, 100, 0, 7), EdgeLine(40, 0, 40, 50, 1, 3),
                                       EdgeLine(70, 0, 70, 80, 1, 0)};
    struct Row {
        int polarity;
        size_t lines;
    };
    for (const Row& r : {Row{0, 1}, Row{1, 1}, Row{-1, 2}}) {
        const std::vector<VXMagnitudeLine> out = VXMergeSimilarLines(in, r.polarity);
        ASSERT_EQ(out.size(), r.lines) << r.polarity;
        for (const VXMagnitudeLine& line : out) {
            EXPECT_FLOAT_EQ(line.weight, line.length);
            if (r.polarity != -1) {
                EXPECT_EQ(line.polarity, r.polarity);
            }
        }
    }
    EXPECT_FLOAT_EQ(in[0].weight, 7.0f);  // the caller's lines are not touched
}

TEST(RemoveLinesDuplicates, CrossingNearCopiesKeepTheHeavier) {
    struct Row {
        float w0, w1;
        float keptX;  // start x of the survivor
    };
    // With equal weights the later line of the pair goes.
    for (const Row& r : {Row{5, 3, 10}, Row{3, 5, 12}, Row{4, 4, 10}}) {
        std::vector<VXMagnitudeLine> lines = {EdgeLine(10, 0, 12, 100, 1, r.w0), EdgeLine(12, 0, 10, 100, 1, r.w1)};
        const std::vector<VXMagnitudeLine> out = VXRemoveLinesDuplicates(lines);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].start.x, r.keptX);
        EXPECT_EQ((lines[0].weight == 0.0f) + (lines[1].weight == 0.0f), 1) << "the dropped line is marked in place";
    }
}

TEST(RemoveLinesDuplicates, NeighboursAndPiecesOfOneEdgeStay) {
    std::vector<VXMagnitudeLine> lines = {EdgeLine(10, 0, 10, 100), EdgeLine(16, 0, 16, 100), EdgeLine(40, 0, 40, 40),
                                          EdgeLine(40, 60, 40, 100)};
    EXPECT_EQ(VXRemoveLinesDuplicates(lines).size(), 4u);
}

TEST(GroupLines, OnlyLinesOfTheDominantLengthKeepAScore) {
    std::vector<VXMagnitudeLine> lines = VerticalEdges({0, 17, 34, 51, 68}, 0, 100);
    lines.push_back(EdgeLine(85, 0, 85, 30));    // a piece: 3.3 times shorter
    lines.push_back(EdgeLine(102, 0, 102, 300));  // reaches far beyond the symbol
    lines.push_back(EdgeLine(119, 0, 119, 100, 1, 0.0f));  // dropped earlier
    const int sum = VXGroupLines(lines);
    double total = 0.0;
    for (size_t k = 0; k < lines.size(); ++k) {
        total += lines[k].score;
        // Parallel neighbours strengthen the column edges beyond their length.
        if (k < 5) {
            EXPECT_GT(lines[k].score, lines[k].length) << k;
        } else {
            EXPECT_EQ(lines[k].score, 0.0f) << k;
        }
    }
    EXPECT_EQ(sum, static_cast<int>(total));
}

TEST(GroupLines, WithoutTwoLinesOfOneLengthNothingScores) {
    std::vector<VXMagnitudeLine> lines = {EdgeLine(0, 0, 0, 10), EdgeLine(20, 0, 20, 50), EdgeLine(40, 0, 40, 100)};
    EXPECT_EQ(VXGroupLines(lines), 0);
    for (const VXMagnitudeLine& line : lines) EXPECT_EQ(line.score, 0.0f);
}

TEST(GroupLines, LengthsThatAreNotNumbersAreLeftOut) {
    std::vector<VXMagnitudeLine> lines = VerticalEdges({0, 17, 34}, 0, 100);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        lines.push_back(EdgeLine(51, 0, 51, 100));
        lines.back().length = bad;
    }
    VXGroupLines(lines);
    for (size_t k = 0; k < 3; ++k) EXPECT_GT(lines[k].score, 0.0f) << k;
    EXPECT_EQ(lines[3].score, 0.0f);
    EXPECT_EQ(lines[4].score, 0.0f);
}

}  // namespace
