// Joining, de-duplicating and grouping traced column edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "LineFixtures.h"
#include "core/VXGeometry.h"
#include "pdf417/VXLineShortcuts.h"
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

// Two near-copies of one nearly horizontal edge, one drawn each way: their directions
// fold to either end of the half turn, a hair apart round it. Among many lines of
// other directions (each alone in its own), the joining and the de-duplication meet
// the two as a pair, with one of the others.
TEST(LineCleanup, NearCopiesMeetAcrossTheFoldAmongOtherDirections) {
    std::vector<VXMagnitudeLine> lines = {EdgeLine(0, 50, 100, 50.1f), EdgeLine(20, 50.05f, 80, 50.02f, 1, 30.0f)};
    ASSERT_LT(VXFoldAnglePi(lines[0].angle), 0.01f);
    ASSERT_GT(VXFoldAnglePi(lines[1].angle), 3.13f);
    for (int k = 0; k < 20; ++k) {
        const float a = 0.2f + 0.12f * static_cast<float>(k);  // radians, 0.2 .. 2.48
        const float x = 300.0f + 40.0f * static_cast<float>(k);
        lines.push_back(EdgeLine(x, 100, x + 60.0f * std::cos(a), 100 + 60.0f * std::sin(a)));
    }
    // The second lies inside the first, which takes its weight.
    const std::vector<VXMagnitudeLine> merged = VXMergeSimilarLines(lines, 1);
    ASSERT_EQ(merged.size(), lines.size() - 1);
    EXPECT_NEAR(merged[0].weight, lines[0].length + lines[1].length, 1e-3f);
    // The two cross: the lighter goes.
    const std::vector<VXMagnitudeLine> kept = VXRemoveLinesDuplicates(lines);
    ASSERT_EQ(kept.size(), lines.size() - 1);
    EXPECT_EQ(lines[1].weight, 0.0f);
    EXPECT_EQ(kept[0].start.x, 0.0f);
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

// The clean-up loops fold each angle once and subtract: the result must be the very
// float the angle difference gives, NaN where it is NaN.
TEST(LineShortcuts, FoldedDifferenceIsTheAngleDifferenceBitForBit) {
    std::vector<float> angles = {0.0f, -0.0f, 1e-30f, -1e-30f, kVXPiF, -kVXPiF, 2.0f * kVXPiF, 3.1415925f,
                                 3.1415928f, -3.1415928f, 1.5707964f, -1.5707964f, 250.0f, -250.0f, 1e7f, -3e9f,
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    uint32_t state = 12345u;
    for (int k = 0; k < 3000; ++k) {
        state = state * 1664525u + 1013904223u;
        const float unit = static_cast<float>(state >> 8) / 16777216.0f;  // [0, 1)
        angles.push_back((unit - 0.5f) * (k % 3 == 0 ? 7.0f : k % 3 == 1 ? 40.0f : 1500.0f));
    }
    for (size_t a = 0; a < angles.size(); a += 7) {
        for (const float b : angles) {
            const float want = VXMinAnglesDifferencePi(angles[a], b);
            const float got = VXFoldedAnglesDifferencePi(VXFoldAnglePi(angles[a]), VXFoldAnglePi(b));
            if (std::isnan(want)) {
                ASSERT_TRUE(std::isnan(got)) << angles[a] << " " << b;
            } else {
                ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << angles[a] << " " << b << ": " << want << " " << got;
            }
        }
    }
}

// The seed test skips the distance of a seed outside a found line's box: that is only
// sound where the measured distance is above one pixel. Points near the margin, on
// segments of every slope and length, short ones and points (a == b) among them.
TEST(LineShortcuts, OutsideTheSegmentBoxMeansFartherThanOnePixel) {
    uint32_t state = 777u;
    auto next = [&state](float scale) {
        state = state * 1664525u + 1013904223u;
        return (static_cast<float>(state >> 8) / 16777216.0f) * scale;
    };
    int outside = 0;
    for (int k = 0; k < 200000; ++k) {
        const float scale = k % 4 == 0 ? 999000.0f : k % 4 == 1 ? 5000.0f : 40.0f;
        const VXPoint a = VXMakePoint(next(scale), next(scale));
        const VXPoint b = k % 7 == 0 ? a : VXMakePoint(a.x + next(60.0f) - 30.0f, a.y + next(60.0f) - 30.0f);
        // Points just beyond the box's margin on some side, or anywhere near.
        const float lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
        const VXPoint p = VXMakePoint(k % 2 == 0 ? lo - 2.0f - next(0.01f) : hi + next(4.0f),
                                      std::min(a.y, b.y) + next(std::fabs(b.y - a.y) + 4.0f) - 2.0f);
        if (!VXOutsideSegmentBox(p, a, b)) continue;
        ++outside;
        ASSERT_GT(VXPointDistanceFromLineSegment(p, a, b), 1.0f) << p.x << "," << p.y << " " << a.x << "," << a.y << " "
                                                                   << b.x << "," << b.y;
    }
    EXPECT_GT(outside, 50000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(VXOutsideSegmentBox(VXMakePoint(nan, 0), VXMakePoint(10, 10), VXMakePoint(20, 20)));
    EXPECT_FALSE(VXOutsideSegmentBox(VXMakePoint(3e6f, 0), VXMakePoint(10, 10), VXMakePoint(20, 20)));
    EXPECT_TRUE(VXOutsideSegmentBox(VXMakePoint(30, 0), VXMakePoint(10, 10), VXMakePoint(20, 20)));
}

// The clean-up loops measure line middles against lines from terms worked out once per
// line: the distance must be the very float the measure gives, for lines just shorter
// and just longer than a pixel, points, far and huge coordinates, and ends that are not
// numbers.
TEST(LineShortcuts, DistanceTermsGiveTheMeasureBitForBit) {
    uint32_t state = 4242u;
    auto next = [&state](float scale) {
        state = state * 1664525u + 1013904223u;
        return (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * scale;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::array<VXPoint, 2>> lines = {
        {VXMakePoint(10, 10), VXMakePoint(10, 10)},     {VXMakePoint(10, 10), VXMakePoint(11, 10)},
        {VXMakePoint(10, 10), VXMakePoint(10.2f, 10.2f)}, {VXMakePoint(10, 10), VXMakePoint(10.8f, 10.6f)},
        {VXMakePoint(0, 0), VXMakePoint(0.70710677f, 0.70710677f)}, {VXMakePoint(nan, 0), VXMakePoint(5, 5)},
        {VXMakePoint(0, 0), VXMakePoint(inf, 5)},        {VXMakePoint(-inf, 0), VXMakePoint(inf, 0)},
        {VXMakePoint(3e20f, 1e20f), VXMakePoint(-3e20f, 2e20f)}};
    for (int k = 0; k < 3000; ++k) {
        const float scale = k % 3 == 0 ? 2000.0f : k % 3 == 1 ? 100.0f : 1e7f;
        const VXPoint a = VXMakePoint(next(scale), next(scale));
        // Lengths from a few hundredths of a pixel to a thousand, many around one.
        const float reach = k % 4 == 0 ? 2.5f : k % 4 == 1 ? 0.2f : 1000.0f;
        lines.push_back({a, VXMakePoint(a.x + next(reach), a.y + next(reach))});
    }
    for (const std::array<VXPoint, 2>& line : lines) {
        const VXLineDistanceTerms terms = VXLineDistanceTerms::Of(line[0], line[1]);
        for (int m = 0; m < 20; ++m) {
            const VXPoint p = m == 0 ? line[0] : m == 1 ? VXMiddlePoint(line[0], line[1])
                                                        : VXMakePoint(line[0].x + next(m < 10 ? 8.0f : 4000.0f),
                                                                      line[0].y + next(m < 10 ? 8.0f : 4000.0f));
            const float want = VXPointDistanceFromLine(p, line[0], line[1]);
            const float got = terms.From(p);
            if (std::isnan(want)) {
                ASSERT_TRUE(std::isnan(got)) << line[0].x << "," << line[0].y << " " << line[1].x << "," << line[1].y;
            } else {
                ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0)
                    << p.x << "," << p.y << " from " << line[0].x << "," << line[0].y << " " << line[1].x << ","
                    << line[1].y << ": " << want << " " << got;
            }
        }
    }
}

}  // namespace
