// The band spanned by the column edges: its two boundary lines, the re-admission of
// edges inside it, and the stretching of every edge across it.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "LineFixtures.h"
#include "pdf417/VXPDFLines.h"

namespace {

std::vector<VXMagnitudeLine> ScoredColumns(int count, float y0, float y1) {
    std::vector<float> xs;
    for (int k = 0; k < count; ++k) xs.push_back(20.0f + 17.0f * static_cast<float>(k));
    std::vector<VXMagnitudeLine> lines = VerticalEdges(xs, y0, y1);
    for (VXMagnitudeLine& line : lines) line.score = 100.0f;
    return lines;
}

// Distance of both ends of a boundary line from the horizontal y.
void ExpectAtY(const VXLine& line, float y, const char* what) {
    EXPECT_NEAR(line.start.y, y, 1.0f) << what;
    EXPECT_NEAR(line.end.y, y, 1.0f) << what;
}

TEST(GetLinesBoundary, FitsBothEndsOfTheColumnsAndKeepsEveryColumn) {
    std::vector<VXMagnitudeLine> lines = ScoredColumns(8, 10, 110);
    const VXLinesBoundary b = VXGetLinesBoundary(lines);
    ASSERT_EQ(b.valid, 1);
    ExpectAtY(b.startBoundary, 10, "start");
    ExpectAtY(b.endBoundary, 110, "end");
    // Lengthened by 1 % of its span at each end.
    EXPECT_NEAR(b.startBoundary.start.x, 20.0f - 1.19f, 0.05f);
    EXPECT_NEAR(b.startBoundary.end.x, 139.0f + 1.2f, 0.05f);
    // Columns right of the middle lie in the band as much as those left of it.
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].score, 100.0f) << k;
}

TEST(GetLinesBoundary, ColumnsAcrossTheImageGiveAnUprightBand) {
    // The symbol turned a quarter: horizontal edges, boundary lines fitted x on y. In x
    // the boundary is hardly lengthened; along itself, in y, by 1 % of its span at each
    // end.
    for (const VXBoundaryStretch stretch : {VXBoundaryStretch::InX, VXBoundaryStretch::AlongY}) {
        std::vector<VXMagnitudeLine> lines;
        for (int k = 0; k < 8; ++k) {
            const float y = 20.0f + 17.0f * static_cast<float>(k);
            lines.push_back(EdgeLine(110, y, 10, y));
            lines.back().score = 100.0f;
        }
        const bool inY = stretch == VXBoundaryStretch::AlongY;
        const VXLinesBoundary b = VXGetLinesBoundary(lines, stretch);
        ASSERT_EQ(b.valid, 1) << inY;
        EXPECT_NEAR(b.startBoundary.start.x, 110.0f, 1.0f) << inY;
        EXPECT_NEAR(b.startBoundary.end.x, 110.0f, 1.0f) << inY;
        EXPECT_NEAR(b.endBoundary.start.x, 10.0f, 1.0f) << inY;
        EXPECT_NEAR(b.startBoundary.start.y, inY ? 20.0f - 1.19f : 20.0f, 0.05f) << inY;
        EXPECT_NEAR(b.startBoundary.end.y, inY ? 139.0f + 1.2f : 139.0f, 0.05f) << inY;
        for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k].score, 100.0f) << inY << " " << k;
    }
}

TEST(GetLinesBoundary, ATurnedSymbolKeepsItsOutermostColumnsInABandLengthenedInY) {
    // A symbol turned a little past a quarter turn, with one shorter edge that tilts the
    // fitted boundary: its outermost columns end on the band's ends. Lengthened in y the
    // band keeps them; lengthened in x, the columns at one end fall outside it.
    for (const float tilt : {-0.03f, -0.01f, 0.01f, 0.03f}) {
        const float c = std::cos(tilt), s = std::sin(tilt);
        auto columns = [&] {
            std::vector<VXMagnitudeLine> lines;
            auto add = [&](float x0, float x1, float y) {
                lines.push_back(EdgeLine(c * x0 - s * y, s * x0 + c * y, c * x1 - s * y, s * x1 + c * y));
                lines.back().score = 100.0f;
            };
            for (int k = 0; k < 8; ++k) add(110, 10, 20.0f + 17.0f * static_cast<float>(k));
            add(70, 10, 80);
            return lines;
        };
        std::vector<VXMagnitudeLine> inY = columns();
        ASSERT_EQ(VXGetLinesBoundary(inY, VXBoundaryStretch::AlongY).valid, 1) << tilt;
        for (size_t k = 0; k < 8; ++k) EXPECT_GT(inY[k].score, 0.0f) << "tilt " << tilt << " column " << k;
        std::vector<VXMagnitudeLine> inX = columns();
        ASSERT_EQ(VXGetLinesBoundary(inX).valid, 1) << tilt;
        size_t kept = 0;
        for (size_t k = 0; k < 8; ++k) kept += inX[k].score > 0.0f ? 1 : 0;
        EXPECT_LT(kept, 8u) << tilt;
    }
}

TEST(GetLinesBoundary, StrayEndsAndLinesOutsideTheBandAreLeftOut) {
    std::vector<VXMagnitudeLine> lines = ScoredColumns(8, 10, 110);
    lines[5].end.y = 135.0f;  // runs on past the symbol
    lines.push_back(EdgeLine(80, 118, 80, 158));  // below the symbol
    lines.back().score = 100.0f;
    const VXLinesBoundary b = VXGetLinesBoundary(lines);
    ASSERT_EQ(b.valid, 1);
    ExpectAtY(b.startBoundary, 10, "start");
    ExpectAtY(b.endBoundary, 110, "end");
    EXPECT_GT(lines[5].score, 0.0f);   // its middle is in the band
    EXPECT_EQ(lines[8].score, 0.0f);   // its middle is not
}

TEST(GetLinesBoundary, FewerThanFourScoredLinesGiveNoBand) {
    struct Row {
        int lines, unscored;
        int valid;
    };
    for (const Row& r : {Row{2, 0, 0}, Row{3, 0, 0}, Row{4, 0, 1}, Row{5, 2, 0}, Row{6, 6, 0}}) {
        std::vector<VXMagnitudeLine> lines = ScoredColumns(r.lines, 10, 110);
        for (int k = 0; k < r.unscored; ++k) lines[static_cast<size_t>(k)].score = 0.0f;
        EXPECT_EQ(VXGetLinesBoundary(lines).valid, r.valid) << r.lines << " lines, " << r.unscored << " unscored";
    }
}

TEST(AddLinesInBoundary, ReadmitsLongParallelEdgesInsideTheBand) {
    struct Row {
        const char* name;
        VXMagnitudeLine line;
        float score;  // before
        float expected;
    };
    const Row rows[] = {
        {"parallel, inside, half the height", EdgeLine(60, 30, 60, 80), 0, 1},
        {"ends on the boundary lines", EdgeLine(75, 10, 75, 110), 0, 1},
        {"too short", EdgeLine(60, 30, 60, 45), 0, 0},
        {"0.05 rad off", EdgeLine(60, 30, 62.5f, 80), 0, 0},
        {"below the band", EdgeLine(60, 150, 60, 200), 0, 0},
        {"already scored", EdgeLine(60, 30, 60, 45), 5, 5},
    };
    for (bool reversed : {false, true}) {
        VXLinesBoundary band = HorizontalBand(10, 120, 10, 110);
        // Boundary lines running opposite ways outline the same band.
        if (reversed) std::swap(band.endBoundary.start, band.endBoundary.end);
        for (const Row& r : rows) {
            std::vector<VXMagnitudeLine> lines = ScoredColumns(6, 10, 110);
            lines.push_back(r.line);
            lines.back().score = r.score;
            VXAddLinesInBoundary(lines, lines, band, 0.02f, 0.2f);
            EXPECT_EQ(lines.back().score, r.expected) << r.name << (reversed ? ", reversed band" : "");
        }
    }
}

TEST(ExpandLinesToBoundary, EdgesRunAcrossTheBandAndWeighWhatTheyCovered) {
    const VXLinesBoundary band = HorizontalBand(0, 200, 10, 110);
    std::vector<VXMagnitudeLine> lines = {EdgeLine(50, 40, 50, 90), EdgeLine(100, 40, 105, 90),
                                          EdgeLine(150, 40, 150, 90, 1, 0.0f)};
    VXExpandLinesToBoundary(lines, band);
    EXPECT_NEAR(lines[0].start.x, 50.0f, 1e-3f);
    EXPECT_NEAR(lines[0].start.y, 10.0f, 1e-3f);
    EXPECT_NEAR(lines[0].end.y, 110.0f, 1e-3f);
    EXPECT_NEAR(lines[0].length, 100.0f, 1e-3f);
    EXPECT_NEAR(lines[0].weight, 0.5f, 1e-5f);
    // The slanted edge keeps its direction.
    EXPECT_NEAR(lines[1].start.x, 97.0f, 1e-3f);
    EXPECT_NEAR(lines[1].end.x, 107.0f, 1e-3f);
    EXPECT_NEAR(lines[1].weight, 0.5f, 1e-5f);
    EXPECT_EQ(lines[2].start.y, 40.0f);  // dropped lines stay as they are
    EXPECT_EQ(lines[2].weight, 0.0f);
}

}  // namespace
