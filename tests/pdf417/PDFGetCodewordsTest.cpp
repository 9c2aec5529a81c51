// The codeword matrix read from rendered symbols along pre-location lines and row
// positions laid where the symbol's column edges and rows are.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/VXImage.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFMicroVersions.h"
#include "records/Config.h"
#include "support/PDF417Symbols.h"
#include "support/Rasterizer.h"
#include "support/TestNames.h"

namespace {
namespace pdf417_get_codewords_test {

using pdf417test::SymbolRows;

using pdf417test::Scene;

// Reads codeword matrices from drawn symbols with the searching steps left out. Each scene draws a
// dump, then column lines and row positions are laid at known module coordinates before
// GetCodewords samples the image. The results are compared with codewords taken from the symbol's
// own module matrix, so an error in sampling cannot hide in the expected values. Later tests
// shift, spoil or blur that layout to pin down how codewords change rows, when a reading is
// refused and what an erasure looks like.
float Distance(VXPoint a, VXPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct ReadRow {
    std::string dump;
    std::string payload;
    float moduleSize;
    bool invert;
    int speed;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter in place of
// its raw bytes.
void PrintTo(const ReadRow& row, std::ostream* os) {
    *os << row.dump << " " << row.moduleSize << "px" << (row.invert ? " inverted" : "") << " speed " << row.speed;
}

class PDFGetCodewordsReadTest : public ::testing::TestWithParam<ReadRow> {};

TEST_P(PDFGetCodewordsReadTest, ReadsTheMatrixTheCornersAndThePayload) {
    RenderOptions options;
    options.moduleSize = GetParam().moduleSize;
    options.invert = GetParam().invert;
    options.dark = 30.0f;
    options.light = 220.0f;
    Scene scene(GetParam().dump, options);
    scene.config.decodingSpeed = GetParam().speed;
    scene.LayOutPDF417();
    const SymbolRows expected = pdf417test::ReadSymbolRows(scene.matrix());
    // The loop below splits a flat index by this column count, so a layout with another count
    // would compare the wrong cells.
    ASSERT_EQ(expected.columns, scene.container.columns);

    // The 0 asks for a first reading, not a refining one, and -1 is the version of a symbol that
    // is not MicroPDF417.
    ASSERT_EQ(scene.detector.GetCodewords(scene.preLocation, 0, -1), 1);
    ASSERT_EQ(scene.container.codewords.size(), expected.data.size());
    for (size_t i = 0; i < expected.data.size(); ++i) {
        const VXPDFCodeword& cw = scene.container.codewords[i];
        // The matrix is stored row by row: with 4 columns, index 9 is row 2, column 1.
        const int row = static_cast<int>(i) / expected.columns;
        const int column = static_cast<int>(i) % expected.columns;
        ASSERT_EQ(cw.value, expected.data[i].value) << "row " << row << " column " << column;
        EXPECT_EQ(cw.cluster, expected.data[i].cluster);
        // A codeword that was read scores from 7 to 10; anything weaker would be an erasure, with
        // value -1 and score 0.
        EXPECT_GE(cw.score, 7.0f);
        EXPECT_LE(cw.score, 10.0f);
        // The codeword's first bar and last space lie on its column edges.
        const float module = GetParam().moduleSize;
        // The start pattern and the left row indicator take 17 modules each, so data begins at
        // module 34 and column 2 at 34 + 34 = 68.
        const float x0 = 34.0f + 17.0f * static_cast<float>(column);
        EXPECT_LT(Distance(cw.start, scene.At(x0, static_cast<float>(row) + 0.5f)), 1.0f * module);
        EXPECT_LT(Distance(cw.end, scene.At(x0 + 17.0f, static_cast<float>(row) + 0.5f)), 1.0f * module);
    }

    // Corners: the first and last rows' centres, out to the start and stop patterns.
    const float right = 68.0f + 17.0f * static_cast<float>(expected.columns);
    const float lastRow = static_cast<float>(expected.rows) - 0.5f;
    const VXPoint want[4] = {scene.At(0.0f, 0.5f), scene.At(right, 0.5f), scene.At(right, lastRow),
                             scene.At(0.0f, lastRow)};
    // The order matters here: first row left, first row right, last row right, last row left. The
    // tolerance is half a pixel, whatever the module size.
    for (int k = 0; k < 4; ++k)
        EXPECT_LT(Distance(scene.container.corners.corners[k], want[k]), 0.5f) << "corner " << k;

    // The refining pass keeps what was read.
    ASSERT_EQ(scene.detector.GetCodewords(scene.preLocation, 1, -1), 1);
    EXPECT_EQ(pdf417test::Values(scene.container.codewords), pdf417test::Values(expected.data));

    // Row 1's left indicator carries three times the correction level plus the remainder of (rows
    // - 1) / 3. A value of 7 modulo 30 gives 7 / 3 = level 2, and 2 << 2 = 8 correction codewords.
    const int level = (expected.left[1].value % 30) / 3;
    PDFContainer decoded;
    ASSERT_EQ(pdf417test::CorrectAndDecode(scene.container.codewords, 2 << level, decoded), 1);
    EXPECT_EQ(pdf417test::PayloadBytes(decoded), GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(
    Rendered, PDFGetCodewordsReadTest,
    ::testing::Values(ReadRow{"pdf417-hello", "Hello PDF417", 3.0f, false, 1},
                      ReadRow{"pdf417-hello", "Hello PDF417", 2.0f, true, 0},
                      ReadRow{"pdf417-text", "Mixed: ab12, CD; e-mail x@y.z 0123456789012345 end!", 2.5f, false, 2},
                      ReadRow{"pdf417-cols8-ec8",
                              "Level 8, eight columns. Level 8, eight columns. Level 8, eight columns. Level 8, "
                              "eight columns. ",
                              2.0f, false, 1}),
    NameRowsByPrint());

// MicroPDF417: row address patterns of 10 modules on both sides; with 3 or 4 columns
// one more in the middle, which takes a column line slot.
struct MicroRow {
    std::string dump;
    // Columns and rows together pick the entry of the size table, so the pair must be a size
    // listed there.
    int columns;
    int rows;
};

void PrintTo(const MicroRow& row, std::ostream* os) { *os << row.dump; }

class PDFGetCodewordsMicroTest : public ::testing::TestWithParam<MicroRow> {};

TEST_P(PDFGetCodewordsMicroTest, ReadsAroundTheCentreRowAddressPattern) {
    RenderOptions options;
    options.moduleSize = 3.0f;
    Scene scene(GetParam().dump, options);
    // Stays -1 when no entry matches; the assertion after the loop stops the test before that
    // could index the table.
    int version = -1;
    for (int v = 0; v < kPDFMicroVersionCount; ++v) {
        if (VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(v)][kMicroColumns] == GetParam().columns &&
            VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(v)][kMicroRows] == GetParam().rows)
            version = v;
    }
    ASSERT_GE(version, 0);
    ASSERT_EQ(scene.matrix().height, GetParam().rows);
    scene.container.columns = GetParam().columns;
    scene.container.isMicro = 1;
    scene.container.microVersion = version;

    // Data columns start after the left RAP and, past the centre RAP, 10 modules later.
    std::vector<float> dataStarts;
    for (int c = 0; c < GetParam().columns; ++c) {
        // The centre pattern follows the first of three columns or the second of four. Data then
        // starts at modules 10, 37, 54 for three columns and at 10, 27, 54, 71 for four.
        const bool afterCentre = (GetParam().columns == 3 && c >= 1) || (GetParam().columns == 4 && c >= 2);
        dataStarts.push_back(10.0f + 17.0f * static_cast<float>(c) + (afterCentre ? 10.0f : 0.0f));
    }
    std::vector<float> edges{0.0f};
    for (size_t c = 0; c < dataStarts.size(); ++c) {
        // A gap between two columns means the centre pattern lies there, so its left edge gets a
        // line too. Four columns give 0, 10, 27, 44, 54, 71, 88, 98. Comparing floats for equality
        // works because these are small whole numbers.
        if (c > 0 && dataStarts[c] != dataStarts[c - 1] + 17.0f) edges.push_back(dataStarts[c - 1] + 17.0f);
        edges.push_back(dataStarts[c]);
    }
    const float dataEnd = dataStarts.back() + 17.0f;
    edges.push_back(dataEnd);
    edges.push_back(dataEnd + 10.0f);
    scene.SetLines(edges);
    scene.preLocation.leftIndicatorLine = 0;
    // The left and right row address patterns stand in for row indicators, each 10 modules wide,
    // with every position at its row's centre.
    scene.SetRows(0.0f, 10.0f, dataEnd, dataEnd + 10.0f, [](int r) { return static_cast<float>(r) + 0.5f; });

    ASSERT_EQ(scene.detector.GetCodewords(scene.preLocation, 0, version), 1);
    const int firstRAP = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(version)][kMicroLeftRAP];
    for (int r = 0; r < GetParam().rows; ++r) {
        // Each size starts its rows in the cluster of its first row address pattern.
        const int cluster = (3 * (r % 3) + 3 * ((firstRAP - 1) % 3)) % 9;
        for (int c = 0; c < GetParam().columns; ++c) {
            const VXPDFCodeword want =
                pdf417test::CellCodeword(scene.matrix(), r, static_cast<int>(dataStarts[static_cast<size_t>(c)]));
            // Fails if a computed column start does not fall on a real codeword, before the
            // reading itself is judged.
            ASSERT_GE(want.value, 0);
            EXPECT_EQ(want.cluster, cluster) << "row " << r;
            // Only data columns have cells in the matrix: the centre pattern uses up a column line
            // but no index here.
            const VXPDFCodeword& got =
                scene.container.codewords[static_cast<size_t>(r * GetParam().columns + c)];
            EXPECT_EQ(got.value, want.value) << "row " << r << " column " << c;
            EXPECT_EQ(got.cluster, cluster);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rendered, PDFGetCodewordsMicroTest,
                         ::testing::Values(MicroRow{"micropdf417-c4-r4", 4, 4}, MicroRow{"micropdf417-c3-r12", 3, 12}),
                         NameRowsByPrint());

// pdf417-hello read with every row seen `rowsTooLow` rows below where it is: the
// matrix it gives and the codewords the symbol really has.
std::vector<VXPDFCodeword> ReadRowsTooLow(float rowsTooLow, SymbolRows& expected) {
    RenderOptions options;
    options.moduleSize = 3.0f;
    Scene scene("pdf417-hello", options);
    scene.LayOutPDF417();
    // Replaces the rows laid out just before, keeping the column lines. Both sides move by the
    // same amount, so the sampling lines keep their slope and only the row is wrong.
    scene.SetRows(17.0f, 34.0f, scene.DataEnd(), scene.DataEnd() + 17.0f,
                  [rowsTooLow](int r) { return static_cast<float>(r) + 0.5f + rowsTooLow; });
    expected = pdf417test::ReadSymbolRows(scene.matrix());
    // An ASSERT would not compile here, since it returns without a value; callers therefore check
    // the matrix size before indexing it.
    EXPECT_EQ(scene.detector.GetCodewords(scene.preLocation, 0, -1), 1);
    return scene.container.codewords;
}

TEST(PDFGetCodewordsTest, ACodewordReadInTheNextRowsClusterMovesDown) {
    // Row 0 (cluster 0) reads row 1's codewords (cluster 3): they go to row 1, where
    // the cost and the move take 1.0 each off the score; row 0 keeps nothing.
    SymbolRows expected;
    const std::vector<VXPDFCodeword> read = ReadRowsTooLow(1.0f, expected);
    ASSERT_EQ(read.size(), expected.data.size());
    const size_t columns = static_cast<size_t>(expected.columns);
    for (size_t c = 0; c < columns; ++c) {
        EXPECT_EQ(read[c].value, -1);
        EXPECT_EQ(read[c].score, 0.0f);
        // Index columns + c is row 1 in the same column, where the codeword truly belongs.
        EXPECT_EQ(read[columns + c].value, expected.data[columns + c].value);
        EXPECT_EQ(read[columns + c].cluster, 3);
        EXPECT_GE(read[columns + c].score, 7.0f);
        // The best score of 10 less the two deductions leaves 8 at most, while the floor of 7
        // still holds.
        EXPECT_LE(read[columns + c].score, 8.0f);
    }
}

TEST(PDFGetCodewordsTest, ACodewordReadTwoClustersOnStaysInItsRow) {
    // Row 0 (cluster 0) reads row 2's codewords (cluster 6) and keeps them.
    SymbolRows expected;
    const std::vector<VXPDFCodeword> read = ReadRowsTooLow(2.0f, expected);
    ASSERT_EQ(read.size(), expected.data.size());
    const size_t columns = static_cast<size_t>(expected.columns);
    for (size_t c = 0; c < columns; ++c) {
        // Clusters repeat every three rows, so cluster 6 seen from row 0 fits two rows on as well
        // as one row back, and the codeword is not moved.
        EXPECT_EQ(read[c].value, expected.data[2 * columns + c].value);
        EXPECT_EQ(read[c].cluster, 6);
        EXPECT_GE(read[c].score, 7.0f);
        // Only one deduction of 1.0 applies without a move, hence 9 and not 8.
        EXPECT_LE(read[c].score, 9.0f);
    }
}

TEST(PDFGetCodewordsTest, RefusesWhatItCannotReadAndChangesNothing) {
    RenderOptions options;
    options.moduleSize = 2.0f;
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*spoil)(Scene&);
    };
    const Case cases[] = {
        {"indicators not read", [](Scene& s) { s.container.indicatorsRead = 0; }},
        {"one row position", [](Scene& s) {
             // Both sides are cut alike, so that the lengths still agree and this case differs
             // from the one with unequal sides.
             s.container.leftRowPositions.resize(1);
             s.container.rightRowPositions.resize(1);
         }},
        {"sides of different length", [](Scene& s) { s.container.rightRowPositions.pop_back(); }},
        {"more rows than row positions", [](Scene& s) { s.container.rows += 1; }},
        {"no columns", [](Scene& s) { s.container.columns = 0; }},
        {"too few column lines", [](Scene& s) { s.preLocation.lines.resize(4); }},
        {"column lines before the first", [](Scene& s) { s.preLocation.leftIndicatorLine = -2; }},
        {"refining without a matrix", [](Scene& s) { s.container.codewords.resize(3); }},
    };
    for (const Case& c : cases) {
        Scene scene("pdf417-hello", options);
        // Every case starts from a complete layout and then breaks one thing, so the refusal can
        // be put down to that change.
        scene.LayOutPDF417();
        c.spoil(scene);
        // Copied after the spoiling, because one case resizes the matrix itself and that state is
        // what must survive.
        const std::vector<VXPDFCodeword> before = scene.container.codewords;
        // Just this case asks for refinement: its three blank codewords do not match the symbol's
        // size.
        const int refine = std::string(c.name) == "refining without a matrix" ? 1 : 0;
        EXPECT_EQ(scene.detector.GetCodewords(scene.preLocation, refine, -1), 0) << c.name;
        EXPECT_EQ(pdf417test::Values(scene.container.codewords), pdf417test::Values(before)) << c.name;
        // A refused reading must not leave corners behind that a caller could take for a location.
        EXPECT_EQ(scene.container.corners.corners[0].x, 0.0f) << c.name;
    }
}

TEST(PDFGetCodewordsTest, RowPositionsWithoutExtentStopTheReading) {
    // A row and its neighbour at one point: no direction to sample along.
    RenderOptions options;
    options.moduleSize = 2.0f;
    Scene scene("pdf417-hello", options);
    scene.LayOutPDF417();
    // The constant puts all rows on the same spot, while the counts and column lines stay valid.
    scene.SetRows(17.0f, 34.0f, scene.DataEnd(), scene.DataEnd() + 17.0f, [](int) { return 4.5f; });
    EXPECT_EQ(scene.detector.GetCodewords(scene.preLocation, 0, -1), 0);
}

TEST(PDFGetCodewordsTest, ANoisyLineGivesEitherAGoodScoreOrAnErasure) {
    RenderOptions options;
    options.moduleSize = 2.0f;
    options.noiseSigma = 45.0f;
    options.blurSigma = 1.2f;
    Scene scene("pdf417-cols8-ec8", options);
    scene.LayOutPDF417();
    // Lost codewords do not make the reading fail: it still returns 1 and marks them as erasures.
    ASSERT_EQ(scene.detector.GetCodewords(scene.preLocation, 0, -1), 1);
    int erasures = 0;
    for (const VXPDFCodeword& cw : scene.container.codewords) {
        if (cw.value == -1) {
            EXPECT_EQ(cw.score, 0.0f);
            ++erasures;
        } else {
            EXPECT_GE(cw.score, 7.0f);
        }
    }
    // Heavy enough to lose some codewords, not all of them.
    EXPECT_LT(erasures, static_cast<int>(scene.container.codewords.size()));
}

TEST(PDFGetCodewordFromLineTest, FindsNothingOnAShortOrEmptyLine) {
    RenderOptions options;
    options.moduleSize = 2.0f;
    Scene scene("pdf417-hello", options);
    scene.LayOutPDF417();
    // Never constructed over an image, so it has no elements to match.
    ScanLine line;
    const VXPDFCodeword none =
        scene.detector.GetCodewordFromLine(line, 0, scene.At(34, 0.5f), scene.At(51, 0.5f), 0, 0, scene.preLocation, 0);
    EXPECT_EQ(none.value, -1);
    EXPECT_EQ(none.score, 0.0f);

    // A line across the symbol, asked for a codeword where the expected span is empty.
    line.Construct(scene.container.image, scene.At(-5, 0.5f), scene.At(110, 0.5f), 0.5f, 0);
    // A codeword is four bars and four spaces, so more than eight elements ensures that the next
    // result is not due to a short line.
    ASSERT_GT(line.GetElementsByThreshold(128.0f, 1000, 1), 8);
    // Start and end are the same point, which leaves a span of zero modules.
    const VXPDFCodeword empty =
        scene.detector.GetCodewordFromLine(line, 0, scene.At(34, 0.5f), scene.At(34, 0.5f), 0, 0, scene.preLocation, 0);
    EXPECT_EQ(empty.score, 0.0f);
    // The same line with a span of 17 modules, from 34 to 51, does yield the first data codeword,
    // so the empty result above came from the span alone.
    const VXPDFCodeword found =
        scene.detector.GetCodewordFromLine(line, 0, scene.At(34, 0.5f), scene.At(51, 0.5f), 0, 0, scene.preLocation, 0);
    EXPECT_GT(found.score, 9.0f);
    EXPECT_EQ(found.value, pdf417test::ReadSymbolRows(scene.matrix()).data[0].value);
}

}  // namespace pdf417_get_codewords_test
}  // namespace
