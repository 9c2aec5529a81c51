// Row positions from an indicator column's matches, the filters on those matches, and
// the codeword filter that re-aligns data column edges.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/VXGeometry.h"
#include "pdf417/PDFDetector.h"

namespace {
namespace pdf417_row_positions_test {

constexpr float kRowPitch = 9.0f;  // pixels per symbol row

// A match of row `row` seen `at` rows down the column, with the given threshold.
VXPDFSymbolResult Match(int row, float at, int threshold = 100) {
    VXPDFSymbolResult s;
    s.found = 1;
    s.rowNumber = row;
    s.threshold = threshold;
    s.startPoint = VXMakePoint(20.0f, 10.0f + kRowPitch * at);
    s.endPoint = VXMakePoint(71.0f, 10.0f + kRowPitch * at);
    return s;
}

// Two scan rows per symbol row, rows `from` .. `to`, with the symbol's size 3 x div3 + mod3 + 1.
VXPDFColumnResult Column(int from, int to, int div3, int mod3) {
    VXPDFColumnResult r;
    r.found = 1;
    r.rowDirection = 1;
    r.rowsDiv3 = div3;
    r.rowsMod3 = mod3;
    for (int row = from; row <= to; ++row) {
        r.symbols.push_back(Match(row, static_cast<float>(row) + 0.3f, 90 + row));
        r.symbols.push_back(Match(row, static_cast<float>(row) + 0.7f, 90 + row));
    }
    return r;
}

TEST(PDFRowPositions, EveryRowGetsACrossingOnTheRowCurve) {
    PDFContainer container;
    PDFDetector d(&container);
    VXPDFColumnResult r = Column(2, 9, 3, 2);  // rows 0 .. 11, rows 0, 1, 10 and 11 unseen
    r.symbols.erase(r.symbols.begin() + 6, r.symbols.begin() + 8);  // nor row 5
    std::vector<VXPDFRowPosition> rows;
    ASSERT_EQ(d.RowsPositionsFromColumnResult(rows, r, 0), 1);
    ASSERT_EQ(rows.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[static_cast<size_t>(i)].rowIndex, i);
        EXPECT_NEAR(rows[static_cast<size_t>(i)].leftPoint.y, 10.0f + kRowPitch * (static_cast<float>(i) + 0.5f), 0.2f);
        EXPECT_NEAR(rows[static_cast<size_t>(i)].leftPoint.x, 20.0f, 0.2f);
        EXPECT_NEAR(rows[static_cast<size_t>(i)].rightPoint.x, 71.0f, 0.2f);
    }
    EXPECT_EQ(rows[3].symbolCount, 2);
    EXPECT_EQ(rows[5].symbolCount, 0);
    EXPECT_EQ(rows[3].threshold, 93);
    // Unseen rows take the nearest seen row's threshold, the lower row on a tie.
    EXPECT_EQ(rows[0].threshold, 92);
    EXPECT_EQ(rows[11].threshold, 99);
    EXPECT_EQ(rows[5].threshold, 94);
    EXPECT_EQ(rows[5].thresholdCopy, 94);
}

TEST(PDFRowPositions, AFallingColumnIsTurnedRound) {
    PDFContainer container;
    PDFDetector d(&container);
    VXPDFColumnResult r = Column(0, 8, 2, 2);
    // A symbol upside down: scanned top to bottom, its row numbers fall.
    for (VXPDFSymbolResult& s : r.symbols) s.rowNumber = 8 - s.rowNumber;
    r.rowDirection = -1;
    std::vector<VXPDFRowPosition> rows;
    ASSERT_EQ(d.RowsPositionsFromColumnResult(rows, r, 0), 1);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_LT(rows[8].leftPoint.y, rows[0].leftPoint.y);
    EXPECT_NEAR(rows[8].leftPoint.y, 10.0f + kRowPitch * 0.5f, 0.2f);
}

TEST(PDFRowPositions, RowsBeyondTheSymbolOrTooFewRowsFail) {
    PDFContainer container;
    PDFDetector d(&container);
    std::vector<VXPDFRowPosition> rows;
    VXPDFColumnResult past = Column(0, 9, 3, 0);  // rows 0 .. 9
    past.symbols.push_back(Match(10, 10.5f));
    EXPECT_EQ(d.RowsPositionsFromColumnResult(rows, past, 1), 0);
    EXPECT_TRUE(rows.empty());

    VXPDFColumnResult two = Column(3, 4, 3, 0);
    EXPECT_EQ(d.RowsPositionsFromColumnResult(rows, two, 1), 0);
    EXPECT_TRUE(rows.empty());
}

TEST(PDFRowPositions, MatchesOffTheRowCurveAreFiltered) {
    VXPDFColumnResult r = Column(0, 9, 3, 0);
    r.symbols[7].rowNumber = 8;  // read as a row five rows away
    PDFDetector::FilterOutColumnResult(r);
    EXPECT_EQ(r.symbols.size(), 19u);
    for (const VXPDFSymbolResult& s : r.symbols)
        EXPECT_NEAR(static_cast<float>(s.rowNumber), (s.startPoint.y - 10.0f) / kRowPitch, 1.0f);

    PDFContainer container;
    PDFDetector d(&container);
    VXPDFColumnResult byLine = Column(0, 9, 3, 0);
    byLine.symbols[4].endPoint.x += 5.0f;  // off the column's second edge
    byLine.symbols[9].inverted = 1;        // of the other polarity
    d.FilterOutColumnResultByLine(byLine);
    EXPECT_EQ(byLine.symbols.size(), 18u);
}

TEST(PDFRowPositions, MatchesOfAnotherColumnLeaveAShortColumn) {
    // A column of few rows (45 px high) and four matches of a pattern 51 px to its left:
    // spread wider across than along, the points must still be fitted along the column.
    PDFContainer container;
    PDFDetector d(&container);
    VXPDFColumnResult r = Column(0, 4, 1, 1);
    for (int k = 0; k < 4; ++k) {
        VXPDFSymbolResult other = Match(2, 2.0f + 0.25f * static_cast<float>(k));
        other.startPoint.x -= 51.0f;
        other.endPoint.x -= 51.0f;
        r.symbols.insert(r.symbols.begin() + 4 + k, other);
    }
    d.FilterOutColumnResultByLine(r);
    ASSERT_EQ(r.symbols.size(), 10u);
    for (const VXPDFSymbolResult& s : r.symbols) EXPECT_EQ(s.startPoint.x, 20.0f);
}

TEST(PDFRowPositions, RowNumberProgression) {
    struct Case {
        std::vector<int> rows;
        int progresses;
    };
    const Case cases[] = {
        {{0, 0, 1, 1, 2, 2, 3}, 1},
        {{5, 4, 4, 3, 2, 1}, 1},
        {{0, 1}, 0},
        {{0, 0, 0, 1}, 0},        // one change, and only in the last pair
        {{0, 1, 0, 1, 0, 1}, 0},  // back and forth
        {{0, 1, 2, 1, 2, 3}, 1},  // two reversals are tolerated
    };
    for (const Case& c : cases) {
        VXPDFColumnResult r;
        for (int row : c.rows) r.symbols.push_back(Match(row, static_cast<float>(row)));
        EXPECT_EQ(PDFDetector::CheckRowsNumbersProgression(r), c.progresses) << ::testing::PrintToString(c.rows);
    }
}

TEST(PDFRowPositions, CodewordsOffTheirColumnEdgeAreErasedAndTheEdgeAligned) {
    PDFContainer container;
    PDFDetector d(&container);
    container.rows = 8;
    container.columns = 1;
    VXPDFPreLocation p;
    // Left indicator 0, data column between lines 1 and 2, right indicator.
    for (float x : {0.0f, 51.0f, 102.0f, 153.0f}) {
        VXMagnitudeLine line;
        line.start = VXMakePoint(x + 2.0f, 0.0f);  // a little off the codewords' edges
        line.end = VXMakePoint(x - 2.0f, 80.0f);
        p.lines.push_back(line);
    }
    p.leftIndicatorLine = 0;
    p.startBoundary.start = VXMakePoint(0.0f, 0.0f);
    p.startBoundary.end = VXMakePoint(200.0f, 0.0f);
    p.endBoundary.start = VXMakePoint(0.0f, 80.0f);
    p.endBoundary.end = VXMakePoint(200.0f, 80.0f);
    container.codewords.resize(8);
    for (int r = 0; r < 8; ++r) {
        VXPDFCodeword& cw = container.codewords[static_cast<size_t>(r)];
        cw.value = 100 + r;
        cw.score = 9.0f;
        cw.start = VXMakePoint(51.0f, 5.0f + 10.0f * static_cast<float>(r));
        cw.end = VXMakePoint(102.0f, 5.0f + 10.0f * static_cast<float>(r));
    }
    container.codewords[3].start.x += 4.0f;  // a codeword of the wrong column
    EXPECT_EQ(d.FilterOutCodewordsAndAlignLines(p), 1);
    EXPECT_EQ(container.codewords[3].value, -1);
    EXPECT_EQ(container.codewords[3].score, 0.0f);
    EXPECT_EQ(container.codewords[2].value, 102);
    EXPECT_EQ(p.lines[1].aligned, 1);
    EXPECT_NEAR(p.lines[1].start.x, 51.0f, 0.01f);
    EXPECT_NEAR(p.lines[1].end.x, 51.0f, 0.01f);
    EXPECT_EQ(p.lines[2].aligned, 1);
    EXPECT_NEAR(p.lines[2].end.x, 102.0f, 0.01f);

    // Four rows or fewer: nothing is filtered.
    container.rows = 4;
    container.codewords.resize(4);
    EXPECT_EQ(d.FilterOutCodewordsAndAlignLines(p), -1);
}

}  // namespace pdf417_row_positions_test
}  // namespace
