// One polarity pass from traced lines to a candidate record, the entry over both
// polarities, and the rebuilding of a candidate's lines on a regular grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "LineFixtures.h"
#include "core/VXPi.h"
#include "imaging/ImageHelpers.h"
#include "pdf417/VXGetPDFColumns.h"
#include "pdf417/VXPDFLines.h"
#include "support/Regions.h"

namespace {

// Spaces the edges 17 pixels apart, the width of a codeword column at one pixel per module. With
// first 20 and count 8 they stand at x = 20, 37, up to 139, each running from y = 10 to y = 110.
std::vector<VXMagnitudeLine> Edges(float first, int count, int polarity) {
    std::vector<float> xs;
    for (int k = 0; k < count; ++k) xs.push_back(first + 17.0f * static_cast<float>(k));
    return VerticalEdges(xs, 10, 110, polarity);
}

// The state a polarity pass must leave in a record. The pass finds geometry only, so each column
// index is still -1. VXRecalculateLines refuses a record whose two indicator indices are both -1,
// so one of them has to be set before the lines can be rebuilt.
void ExpectFreshRecord(const VXPDFPreLocation& p) {
    EXPECT_GE(p.lines.size(), 6u);
    EXPECT_EQ(p.boundaryValid, 1);
    EXPECT_EQ(p.valid, 1);
    for (int index : {p.startPatternLine, p.stopPatternLine, p.leftIndicatorLine, p.rightIndicatorLine,
                      p.unusedIndex0, p.unusedIndex1})
        EXPECT_EQ(index, -1);
    for (const VXMagnitudeLine& line : p.lines) EXPECT_TRUE(line.pixels.empty());
}

// Two interleaved edge sets, polarity 1 at x = 20 to 139 and polarity 0 at 26 to 145, go through
// both passes in one vector. A pass that mixed the polarities would see gaps of 6 and 11 pixels
// instead of 17.
TEST(PolarityPass, EachPolarityGivesItsOwnRecordPolarityZeroReversed) {
    std::vector<VXMagnitudeLine> lines = Edges(20, 8, 1);
    for (const VXMagnitudeLine& line : Edges(26, 8, 0)) lines.push_back(line);
    ImagePtr gray = Uniform(300, 150, 128);
    VXRegion region = RegionBox(0, 0, 300, 150, 1, 0.9f, kVXPiF / 2);

    std::vector<VXPDFPreLocation> out;
    EXPECT_TRUE(VXGetPrelocationFromLineForWB(out, lines, 0, gray.get(), region));
    // The second call appends to the same vector, so a record's position in out equals its
    // polarity only because the passes run in the order 0, 1.
    EXPECT_TRUE(VXGetPrelocationFromLineForWB(out, lines, 1, gray.get(), region));
    ASSERT_EQ(out.size(), 2u);
    for (int polarity = 0; polarity < 2; ++polarity) {
        const VXPDFPreLocation& p = out[static_cast<size_t>(polarity)];
        ExpectFreshRecord(p);
        ASSERT_EQ(p.lines.size(), 12u);
        // Eight edges and two extrapolated ones at each end; polarity 0 runs right to left.
        const float first = polarity == 0 ? 26.0f + 17 * 9 : 20.0f - 17 * 2;
        const float step = polarity == 0 ? -17.0f : 17.0f;
        for (size_t k = 0; k < p.lines.size(); ++k)
            EXPECT_NEAR(MiddleX(p.lines[k]), first + step * static_cast<float>(k), 0.3f) << polarity << " " << k;
        // Boundaries clipped to the outermost edges found.
        const float lo = polarity == 0 ? 26.0f : 20.0f;
        // The boundary runs left to right for both polarities, although the lines of polarity 0
        // run right to left. For that record startBoundary.start therefore lies on lines[9], at x
        // = 26, and not on lines[2], at x = 145.
        EXPECT_NEAR(p.startBoundary.start.x, lo, 0.3f);
        EXPECT_NEAR(p.startBoundary.end.x, lo + 17 * 7, 0.3f);
        EXPECT_NEAR(p.startBoundary.start.y, 10.0f, 0.3f);
        EXPECT_NEAR(p.endBoundary.end.y, 110.0f, 0.3f);
    }
    EXPECT_EQ(lines.size(), 16u);  // the traced lines are read, not changed
    // Both passes take the same vector, so a weight written by the first would reach the second.
    EXPECT_EQ(lines[0].weight, lines[0].length);
}

TEST(PolarityPass, NoRecordWithoutABandOrWithEdgesFarOutsideTheImage) {
    struct Row {
        const char* name;
        float regionAngle;
        int imageSide;
        bool result;
    };
    // The edges are vertical, so a region angle of pi/2 runs along them. In the third row the last
    // edge, at x = 139, lies 79 pixels beyond an image 60 pixels wide, which is more than the
    // image's side.
    const Row rows[] = {
        {"edges across the region's direction", 0.0f, 300, false},
        {"edges 0.25 rad off it", kVXPiF / 2 - 0.25f, 300, false},
        {"edges beyond the image by more than its side", kVXPiF / 2, 60, false},
        {"edges along it", kVXPiF / 2, 300, true},
    };
    for (const Row& r : rows) {
        std::vector<VXMagnitudeLine> lines = Edges(20, 8, 1);
        ImagePtr gray = Uniform(r.imageSide, r.imageSide, 128);
        VXRegion region = RegionBox(0, 0, 300, 150, 1, 0.9f, r.regionAngle);
        std::vector<VXPDFPreLocation> out;
        EXPECT_EQ(VXGetPrelocationFromLineForWB(out, lines, 1, gray.get(), region), r.result) << r.name;
        EXPECT_EQ(out.size(), r.result ? 1u : 0u) << r.name;
    }
}

TEST(GetPDFColumns, RegionsWithoutColumnEdgesGiveNothing) {
    VXRegion region = RegionBox(10, 10, 190, 90, 1, 0.9f, kVXPiF / 2);
    ImagePtr gray = Uniform(200, 100, 128);
    ImagePtr angles = Uniform(200, 100, 18);
    ImagePtr flat = Uniform(200, 100, 0);
    // Strong gradients everywhere, in directions that change from pixel to pixel.
    ImagePtr noisyAngles = MakeImage(200, 100, [](int x, int y) { return (x * 7 + y * 13) % 36; });
    ImagePtr strong = Uniform(200, 100, 90);
    // Zero magnitude must give no lines even though the direction is the same at each pixel. The
    // next call is the opposite case, with strong magnitude but no direction shared by
    // neighbouring pixels.
    EXPECT_TRUE(VXGetPDFColumns(gray.get(), angles.get(), flat.get(), region, kVXPiF / 2, 3).empty());
    EXPECT_TRUE(VXGetPDFColumns(gray.get(), noisyAngles.get(), strong.get(), region, kVXPiF / 2, 3).empty());
    EXPECT_TRUE(VXGetPDFColumns(nullptr, nullptr, nullptr, region, kVXPiF / 2, 3).empty());
}

// A candidate as the detector hands it back: twelve regular edges x = 10 + 17k
// (or spaced by the given growth), with the column indices it found.
VXPDFPreLocation Candidate(int left, int right, int start = -1, int stop = -1, float growth = 1.0f,
                           float width = 17.0f) {
    VXPDFPreLocation p;
    float x = 10.0f;
    // The width grows after each step, so the gap following line k is width times growth to the
    // power k. With 12 and 1.05 the gaps are 12, 12.6, 13.23 and so on.
    for (int k = 0; k < 12; ++k, width *= growth) {
        p.lines.push_back(EdgeLine(x, 10, x, 110, 1, 0.5f));
        x += width;
    }
    p.leftIndicatorLine = left;
    p.rightIndicatorLine = right;
    p.startPatternLine = start;
    p.stopPatternLine = stop;
    return p;
}

TEST(RecalculateLines, RebuildsTheGridFromTheIndicatorsItKnows) {
    struct Row {
        const char* name;
        int left, right, start, stop, count;
        int firstOld;  // old line the rebuilt line 0 continues from
        int newStart, newStop;
    };
    const Row rows[] = {
        {"left indicator only: lines left .. left + count - 2", 3, -1, -1, -1, 5, 2, -1, -1},
        {"right indicator only: lines right - count + 2 .. right", -1, 8, -1, -1, 5, 4, -1, -1},
        {"both, with the patterns found", 3, 7, 2, 8, 6, 2, 0, 6},
        {"left at the first line", 0, -1, -1, 5, 4, -1, -1, 4},
    };
    for (const Row& r : rows) {
        VXPDFPreLocation p = Candidate(r.left, r.right, r.start, r.stop);
        ASSERT_TRUE(VXRecalculateLines(p, r.count)) << r.name;
        ASSERT_EQ(p.lines.size(), static_cast<size_t>(r.count + 2)) << r.name;
        for (size_t k = 0; k < p.lines.size(); ++k) {
            const float x = 10.0f + 17.0f * static_cast<float>(r.firstOld + static_cast<int>(k));
            EXPECT_NEAR(p.lines[k].start.x, x, 0.05f) << r.name << " " << k;
            EXPECT_NEAR(p.lines[k].end.x, x, 0.05f) << r.name << " " << k;
            EXPECT_NEAR(p.lines[k].start.y, 10.0f, 0.05f) << r.name << " " << k;
            EXPECT_NEAR(p.lines[k].end.y, 110.0f, 0.05f) << r.name << " " << k;
        }
        for (size_t k = 1; k + 1 < p.lines.size(); ++k) EXPECT_EQ(p.lines[k].weight, 1.0f) << r.name << " " << k;
        EXPECT_EQ(p.leftIndicatorLine, 1) << r.name;
        EXPECT_EQ(p.rightIndicatorLine, r.count - 1) << r.name;
        EXPECT_EQ(p.startPatternLine, r.newStart) << r.name;
        EXPECT_EQ(p.stopPatternLine, r.newStop) << r.name;
    }
}

TEST(RecalculateLines, FollowsSpacingThatWidensUnderPerspective) {
    VXPDFPreLocation p = Candidate(2, 9, -1, -1, 1.05f, 12.0f);
    const VXPDFPreLocation before = p;
    ASSERT_TRUE(VXRecalculateLines(p, 8));
    ASSERT_EQ(p.lines.size(), 10u);
    for (size_t k = 1; k < 9; ++k) EXPECT_NEAR(p.lines[k].start.x, before.lines[k + 1].start.x, 0.3f) << k;
}

// A false result must mean an untouched candidate, so the lines and the left index are compared
// exactly with a copy taken before the call.
TEST(RecalculateLines, LeavesTheCandidateAloneWhenItCannotRebuild) {
    struct Row {
        const char* name;
        int left, right, count;
        float width;
    };
    const Row rows[] = {
        {"no indicator known", -1, -1, 5, 17},
        {"one grid line", 3, -1, 1, 17},
        {"left indicator on the last line", 11, -1, 5, 17},
        {"too many columns for a symbol", 3, -1, 5000, 17},
        {"positions beyond 10000 px", 2, -1, 10, 3000},
    };
    for (const Row& r : rows) {
        VXPDFPreLocation p = Candidate(r.left, r.right, -1, -1, 1.0f, r.width);
        const VXPDFPreLocation before = p;
        EXPECT_FALSE(VXRecalculateLines(p, r.count)) << r.name;
        ASSERT_EQ(p.lines.size(), before.lines.size()) << r.name;
        for (size_t k = 0; k < p.lines.size(); ++k) EXPECT_EQ(p.lines[k].start.x, before.lines[k].start.x) << r.name;
        EXPECT_EQ(p.leftIndicatorLine, before.leftIndicatorLine) << r.name;
    }
}

}  // namespace

namespace {

// Lines as a noisy or broken trace could leave them: random, collapsed, huge, and
// not numbers. Every stage must finish and keep its records in bounds.
TEST(PolarityPass, HostileLinesFinishWithoutHarm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A fixed seed lets a failing round be repeated. The unsigned state wraps by definition, and
    // its upper 24 bits divided by 2 to the 24th give a fraction from 0 up to but not including 1.
    uint32_t state = 12345;
    auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    };
    ImagePtr gray = Uniform(200, 200, 128);
    for (int round = 0; round < 40; ++round) {
        std::vector<VXMagnitudeLine> lines;
        const int count = static_cast<int>(next(0, 60));
        for (int k = 0; k < count; ++k) {
            const float x = next(-50, 250), y = next(-50, 250);
            VXMagnitudeLine line = EdgeLine(x, y, x + next(-20, 20), y + next(40, 160), k % 2);
            // The draw gives 0 to 7, so about five lines in eight are broken and the rest stay
            // usable among them. Case 3 leaves the points intact but makes the stored length not a
            // number; in case 4 the coordinate is finite, but its square overflows a float.
            switch (static_cast<int>(next(0, 8))) {
                case 0: line.end = line.start; break;
                case 1: line.start.x = nan; break;
                case 2: line.end.y = inf; break;
                case 3: line.length = nan; break;
                case 4: line.start.x = 3e38f; break;
                default: break;
            }
            lines.push_back(line);
        }
        VXRegion region = RegionBox(0, 0, 200, 200, 1, 0.9f, next(0, 3.14f));
        std::vector<VXPDFPreLocation> out;
        VXGetPrelocationFromLineForWB(out, lines, 0, gray.get(), region);
        VXGetPrelocationFromLineForWB(out, lines, 1, gray.get(), region);
        ASSERT_LE(out.size(), 2u);
        for (VXPDFPreLocation& p : out) {
            // The cast truncates toward zero, so draws between -1 and 1 all become index 0, and -1
            // needs a draw of exactly -1.
            p.leftIndicatorLine = static_cast<int>(next(-1, static_cast<float>(p.lines.size())));
            const size_t before = p.lines.size();
            // The count drawn is 2 to 11, and a rebuild yields count + 2 lines, so 13 at most. A
            // refusal must leave the number of lines as it was.
            if (VXRecalculateLines(p, static_cast<int>(next(2, 12))))
                EXPECT_LE(p.lines.size(), 14u);
            else
                EXPECT_EQ(p.lines.size(), before);
        }
        // The ordering step also gets the raw lines directly, with a band of its own, so it is
        // exercised even in rounds where a pass gives no record. Its result is not checked; it
        // only has to finish.
        VXLinesBoundary band = HorizontalBand(0, 200, 10, 110);
        float quality = 0.0f;
        VXOrderLinesMicro(lines, band, &quality);
    }
}

}  // namespace
