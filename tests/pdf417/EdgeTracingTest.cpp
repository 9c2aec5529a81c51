// Tracing column edges on small synthetic gradient images: one vertical step edge
// whose rows, gaps and position each test sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/VXPi.h"
#include "imaging/ImageHelpers.h"
#include "pdf417/VXPDFLines.h"
#include "support/Regions.h"

namespace {

struct EdgeCase {
    int width = 60;
    int height = 200;
    int x = 30;               // first column of the light side
    int top = 20, bottom = 180;  // rows [top, bottom) carry the edge
    int gapTop = 0, gapRows = 0;  // rows without gradient
    int flipTop = 0, flipRows = 0;  // rows where dark and light swap sides
    bool lightLeft = false;
};

struct EdgeImages {
    ImagePtr gray, angles, magnitudes;
};

bool InRows(int y, int top, int rows) { return y >= top && y < top + rows; }

// The gradient images a step edge gives: two columns of strong vertical-edge pixels.
EdgeImages MakeEdge(const EdgeCase& e) {
    EdgeImages images;
    images.gray = MakeImage(e.width, e.height, [&](int x, int y) {
        // The frame's side columns stay light: dark pixels there would make the
        // frame's edge a column edge of their own.
        if (x == 0 || x == e.width - 1) return 200;
        const bool light = (x >= e.x) != (e.lightLeft != InRows(y, e.flipTop, e.flipRows));
        return light ? 200 : 60;
    });
    auto onEdge = [&](int x, int y) {
        return (x == e.x - 1 || x == e.x) && y >= e.top && y < e.bottom && !InRows(y, e.gapTop, e.gapRows);
    };
    images.angles = MakeImage(e.width, e.height, [&](int x, int y) { return onEdge(x, y) ? 18 : 0; });
    images.magnitudes = MakeImage(e.width, e.height, [&](int x, int y) { return onEdge(x, y) ? 100 : 0; });
    return images;
}

std::vector<VXMagnitudeLine> Trace(const EdgeCase& e, int strips = 3, float angle = kVXPiF / 2) {
    EdgeImages images = MakeEdge(e);
    VXRegion region = RegionBox(0, 0, static_cast<float>(e.width), static_cast<float>(e.height), 1, 0.5f, angle);
    return VXFindNormalLines(images.gray.get(), images.angles.get(), images.magnitudes.get(), region, angle, strips);
}

TEST(FindNormalLines, OneEdgeGivesOneOrientedLine) {
    for (bool lightLeft : {false, true}) {
        EdgeCase e;
        e.lightLeft = lightLeft;
        // The strip crosses the edge's two columns: the second seed lies on the line
        // the first one traced and is not traced again.
        const std::vector<VXMagnitudeLine> lines = Trace(e, 1);
        ASSERT_EQ(lines.size(), 1u) << lightLeft;
        const VXMagnitudeLine& line = lines[0];
        // The strip runs left to right: a light-to-dark step along it is polarity 1.
        EXPECT_EQ(line.polarity, lightLeft ? 1 : 0);
        EXPECT_NEAR(line.start.x, 29.5f, 1.0f);
        EXPECT_NEAR(line.end.x, 29.5f, 1.0f);
        EXPECT_LT(line.start.y, 24.0f);
        EXPECT_GT(line.end.y, 176.0f);
        EXPECT_NEAR(line.angle, std::atan2(line.end.y - line.start.y, line.end.x - line.start.x), 1e-6f);
        EXPECT_NEAR(line.angle, kVXPiF / 2, 0.02f);
        EXPECT_FLOAT_EQ(line.weight, line.length);
        EXPECT_TRUE(line.pixels.empty());
        EXPECT_EQ(line.score, 0.0f);
        EXPECT_EQ(line.startPosition, 0.0f);
    }
    // More strips seed the edge again where the first line has drifted more than a
    // pixel away from it: near-copies, all on the edge.
    const std::vector<VXMagnitudeLine> lines = Trace(EdgeCase(), 3);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 3u);
    for (const VXMagnitudeLine& line : lines) {
        EXPECT_NEAR(line.start.x, 29.5f, 1.5f);
        EXPECT_NEAR(line.end.x, 29.5f, 1.5f);
    }
}

// Bars side by side, as a linear symbol lays them. The strip crosses every edge over
// its two columns; each edge is traced as the first one is (its second seed refused
// or not by the lines its first gave, as they lie), however many lines were found
// before it: every edge gives as many lines, of its own polarity, on it.
TEST(FindNormalLines, EveryEdgeOfARowOfBarsIsTracedAlike) {
    constexpr int kBars = 12;
    constexpr int kFirst = 12;  // the first bar's first column
    constexpr int kPitch = 10;  // bars 5 pixels wide, 5 apart
    constexpr int kEdges = 2 * kBars;
    auto edgeAt = [](int x) {   // the first column after an edge
        return x >= kFirst && x < kFirst + kBars * kPitch && (x - kFirst) % 5 == 0;
    };
    auto onEdge = [&](int x, int y) { return y >= 20 && y < 180 && (edgeAt(x) || edgeAt(x + 1)); };
    EdgeImages images;
    const int width = kFirst + kBars * kPitch + 12;
    images.gray = MakeImage(width, 200, [&](int x, int) {
        const bool bar = x >= kFirst && x < kFirst + kBars * kPitch && (x - kFirst) % kPitch < 5;
        return bar ? 60 : 200;
    });
    images.angles = MakeImage(width, 200, [&](int x, int y) { return onEdge(x, y) ? 18 : 0; });
    images.magnitudes = MakeImage(width, 200, [&](int x, int y) { return onEdge(x, y) ? 100 : 0; });
    VXRegion region = RegionBox(0, 0, static_cast<float>(width), 200.0f, 1, 0.5f, kVXPiF / 2);
    const std::vector<VXMagnitudeLine> lines = VXFindNormalLines(images.gray.get(), images.angles.get(),
                                                                 images.magnitudes.get(), region, kVXPiF / 2, 1);
    int perEdge[kEdges] = {};
    for (const VXMagnitudeLine& line : lines) {
        const float x = 0.5f * (line.start.x + line.end.x);
        const int edge = static_cast<int>(std::lround((x - (kFirst - 0.5f)) / 5.0f));
        ASSERT_GE(edge, 0);
        ASSERT_LT(edge, kEdges);
        EXPECT_NEAR(x, kFirst - 0.5f + 5.0f * static_cast<float>(edge), 1.0f);
        EXPECT_EQ(line.polarity, edge % 2 == 0 ? 1 : 0) << edge;
        ++perEdge[edge];
    }
    ASSERT_GE(perEdge[0], 1);
    for (int edge = 1; edge < kEdges; ++edge) EXPECT_EQ(perEdge[edge], perEdge[0]) << edge;
}

TEST(FindNormalLines, LinesPointWithinAQuarterTurnOfTheRegionDirection) {
    // A direction of -pi/2 bins the other way round the circle: the same edge is
    // traced, oriented upwards.
    const std::vector<VXMagnitudeLine> down = Trace(EdgeCase(), 1, kVXPiF / 2);
    const std::vector<VXMagnitudeLine> up = Trace(EdgeCase(), 1, -kVXPiF / 2);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_LT(down[0].start.y, down[0].end.y);
    EXPECT_GT(up[0].start.y, up[0].end.y);
    EXPECT_NEAR(up[0].angle, -kVXPiF / 2, 0.02f);
}

TEST(FindNormalLines, TracesShorterThanTwentyPixelsGiveNoLine) {
    struct Row {
        int rows;
        size_t lines;
    };
    for (const Row& r : {Row{16, 0}, Row{20, 0}, Row{30, 1}}) {
        EdgeCase e;
        e.top = 100 - r.rows / 2;
        e.bottom = e.top + r.rows;
        EXPECT_EQ(Trace(e).size(), r.lines) << r.rows << " rows";
    }
}

TEST(FindNormalLines, OneMissingStepIsBridgedTwoEndTheTrace) {
    struct Row {
        int gapRows, flipRows;
        bool crosses;  // the line reaches above the gap at rows 60..
    };
    // Candidates whose grey step changes sides score nothing once the trace has a
    // polarity: such a step counts as a missing one.
    for (const Row& r : {Row{2, 0, true}, Row{6, 0, false}, Row{0, 2, true}, Row{0, 6, false}}) {
        EdgeCase e;
        e.gapTop = e.flipTop = 60;
        e.gapRows = r.gapRows;
        e.flipRows = r.flipRows;
        const std::vector<VXMagnitudeLine> lines = Trace(e, 1);
        ASSERT_EQ(lines.size(), 1u) << r.gapRows << " " << r.flipRows;
        EXPECT_EQ(lines[0].start.y < 40.0f, r.crosses) << r.gapRows << " " << r.flipRows << ": " << lines[0].start.y;
        EXPECT_GT(lines[0].end.y, 176.0f);
    }
}

TEST(FindNormalLines, SeedsAndTracesKeepThreePixelsFromTheBorder) {
    struct Row {
        int x;
        bool traced;
    };
    // Edge pixels lie in columns x - 1 and x; seeds need 3 <= column <= width - 3.
    for (const Row& r : {Row{2, false}, Row{4, true}, Row{57, true}, Row{59, false}}) {
        EdgeCase e;
        e.x = r.x;
        EXPECT_EQ(!Trace(e, 1).empty(), r.traced) << "x " << r.x;
    }
    EdgeCase full;
    full.top = 0;
    full.bottom = full.height;
    const std::vector<VXMagnitudeLine> lines = Trace(full, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0].start.y, 3.0f);
    EXPECT_LT(lines[0].end.y, full.height - 3.0f);
}

TEST(FindNormalLines, ATraceCollectsAtMostTwoThousandPixels) {
    struct Row {
        int rows;
        float minLength, maxLength;
    };
    // Two pixels per step: 2000 steps cover 4000 pixels of a longer edge.
    for (const Row& r : {Row{3000, 2990.0f, 3000.0f}, Row{4400, 3990.0f, 4040.0f}}) {
        EdgeCase e;
        e.width = 16;
        e.x = 8;
        e.height = r.rows + 20;
        e.top = 10;
        e.bottom = 10 + r.rows;
        const std::vector<VXMagnitudeLine> lines = Trace(e, 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_GT(lines[0].length, r.minLength) << r.rows;
        EXPECT_LT(lines[0].length, r.maxLength) << r.rows;
    }
}

TEST(FindNormalLines, TracesEndAtTheFramesLastRow) {
    // The frame ends at row 120 of the image: below it the working image repeats the
    // frame's last row, and with it the edge, which is no image.
    EdgeCase e;
    e.top = 0;
    e.bottom = e.height;
    EdgeImages images = MakeEdge(e);
    images.gray->frame.height = 120;
    VXRegion region = RegionBox(0, 0, 60, 120, 1, 0.5f, kVXPiF / 2);
    const std::vector<VXMagnitudeLine> lines =
        VXFindNormalLines(images.gray.get(), images.angles.get(), images.magnitudes.get(), region, kVXPiF / 2, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].end.y, 116.0f);
    EXPECT_LT(lines[0].end.y, 120.0f);
}

TEST(FindNormalLines, DarkPixelsOnTheFramesSideMakeTheFramesEdgeAnEdge) {
    // A symbol drawn flush with the frame: its outer bar on the frame's side, the light
    // margin beyond the frame. The gradient images hold no edge at all here.
    struct Row {
        const char* label;
        int x0, x1;    // the dark band's columns [x0, x1), rows 20 .. 179
        int dark;      // its grey; the rest is 200
        float angle;   // the region's direction
        bool line;
        float x;       // where the line lies
        int polarity;  // entering the frame: light to dark, 1
    };
    const float down = kVXPiF / 2;
    const Row rows[] = {
        {"on the left side", 0, 10, 60, down, true, -0.5f, 1},
        {"on the right side", 50, 60, 60, down, true, 59.5f, 0},
        {"a light column before it", 1, 10, 60, down, false, 0, 0},
        {"too faint", 0, 10, 170, down, false, 0, 0},
        {"edges across the side", 0, 10, 60, 0.0f, false, 0, 0},
    };
    for (const Row& r : rows) {
        ImagePtr gray = MakeImage(60, 200, [&](int x, int y) { return x >= r.x0 && x < r.x1 && y >= 20 && y < 180 ? r.dark : 200; });
        ImagePtr none = Uniform(60, 200, 0);
        VXRegion region = RegionBox(0, 0, 60, 200, 1, 0.5f, r.angle);
        const std::vector<VXMagnitudeLine> lines =
            VXFindNormalLines(gray.get(), none.get(), none.get(), region, r.angle, 1);
        ASSERT_EQ(lines.size(), r.line ? 1u : 0u) << r.label;
        if (!r.line) continue;
        const VXMagnitudeLine& line = lines[0];
        EXPECT_EQ(line.polarity, r.polarity) << r.label;
        EXPECT_FLOAT_EQ(line.start.x, r.x) << r.label;
        EXPECT_FLOAT_EQ(line.end.x, r.x) << r.label;
        EXPECT_LT(line.start.y, 23.0f) << r.label;
        EXPECT_GT(line.end.y, 176.0f) << r.label;
    }
}

TEST(FindNormalLines, UnusableInputGivesNoLine) {
    EdgeImages images = MakeEdge(EdgeCase());
    const float down = kVXPiF / 2;
    VXRegion region = RegionBox(0, 0, 60, 200, 1, 0.5f, down);
    ImagePtr small = Uniform(30, 200, 0);
    ImagePtr noDirection = Uniform(60, 200, 255);  // bytes past the last bin
    ImagePtr strong = Uniform(60, 200, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VXImage* gray = images.gray.get();
    VXImage* angles = images.angles.get();
    VXImage* magnitudes = images.magnitudes.get();
    EXPECT_TRUE(VXFindNormalLines(gray, small.get(), magnitudes, region, down, 3).empty());
    EXPECT_TRUE(VXFindNormalLines(gray, noDirection.get(), strong.get(), region, down, 3).empty());
    EXPECT_TRUE(VXFindNormalLines(nullptr, angles, magnitudes, region, down, 3).empty());
    EXPECT_TRUE(VXFindNormalLines(gray, angles, magnitudes, region, nan, 3).empty());
    EXPECT_TRUE(VXFindNormalLines(gray, angles, magnitudes, region, down, 0).empty());
    VXRegion farAway = RegionBox(1e30f, 1e30f, 2e30f, 2e30f, 1, 0.5f, down);
    EXPECT_TRUE(VXFindNormalLines(gray, angles, magnitudes, farAway, down, 3).empty());
}

}  // namespace
