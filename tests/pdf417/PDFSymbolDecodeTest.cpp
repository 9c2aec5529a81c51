// zint's PDF417 symbols, cut into 17-module codewords: every row reads in its cluster,
// the row indicators describe the symbol, the matrix corrects over GF(929) (also when
// damaged) and decodes to the exact payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/ErrorsCorrectionVXM.h"
#include "records/Config.h"
#include "support/PDF417Symbols.h"
#include "support/TestNames.h"

namespace {
namespace pdf417_symbol_decode_test {

using pdf417test::SymbolRows;

std::string Rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string ByteRange(int first, int last) {
    std::string out;
    for (int b = first; b <= last; ++b) out += static_cast<char>(b);
    return out;
}

struct SymbolRow {
    std::string dump;
    std::string bytes;
    std::string text;  // checked when not empty
};

void PrintTo(const SymbolRow& row, std::ostream* os) { *os << row.dump; }

const std::vector<SymbolRow>& Fixtures() {
    static const std::vector<SymbolRow> rows = {
        {"pdf417-hello", "Hello PDF417", "Hello PDF417"},
        // Text sub-modes (lower, mixed, punctuation shifts) around a numeric run.
        {"pdf417-text", "Mixed: ab12, CD; e-mail x@y.z 0123456789012345 end!",
         "Mixed: ab12, CD; e-mail x@y.z 0123456789012345 end!"},
        {"pdf417-numeric", Rep("1234567890", 10), Rep("1234567890", 10)},
        // 901: three groups of six bytes, then two single bytes.
        {"pdf417-byte901", ByteRange(0x00, 0x13), ""},
        {"pdf417-byte924", ByteRange(0x80, 0x8B), ""},
        // A byte shift (913) as the symbol's first data codeword.
        {"pdf417-shift-first", "\x80" "ABCDEF", ""},
        // ECI 3: Latin-1 bytes, read as such although the configuration names no set.
        {"pdf417-eci3", "Gr\xF6\xDF" "e", "Größe"},
        // The designator takes two codewords and one text codeword ends the data.
        {"pdf417-eci3-last", "AB", "AB"},
        {"pdf417-eci26", "Ünïcödé ✓", "Ünïcödé ✓"},
        // Three ECI segments, each between byte runs: each run is read in its own set.
        {"pdf417-eci-segments", "\xB6\xE3\xDA" "Ünï" "Gr\xF6\xDF" "e", "ЖукÜnïGröße"},
        // A designator inside a text run: lower case goes on after it.
        {"pdf417-eci-lower-text", "abcdefgh", "abcdefgh"},
        // Macro PDF417: the control block (segment index, file ID, optional segment
        // count; a terminator on the last segment) is validated and left out.
        {"pdf417-macro-first", "ABCDEF", "ABCDEF"},
        {"pdf417-macro-last", "Last part 3/3", "Last part 3/3"},
        {"pdf417-cols8-ec8", Rep("Level 8, eight columns. ", 4), Rep("Level 8, eight columns. ", 4)},
    };
    return rows;
}

// Row indicators: 30 * (row div 3) plus, by the row's cluster, (rows - 1) div 3, the
// level times 3 plus (rows - 1) mod 3, or columns - 1. The left indicator of rows 0, 1, 2
// carries them in that order, the right one starting with the columns.
struct Indicators {
    int rows = -1;
    int columns = -1;
    int ecLevel = -1;
};

Indicators FromParts(int rowsDiv3, int levelAndRows, int columnsMinus1) {
    Indicators ind;
    ind.rows = rowsDiv3 * 3 + levelAndRows % 3 + 1;
    ind.ecLevel = levelAndRows / 3;
    ind.columns = columnsMinus1 + 1;
    return ind;
}

Indicators ReadIndicators(const SymbolRows& s, bool leftSide) {
    const std::vector<VXPDFCodeword>& column = leftSide ? s.left : s.right;
    int part[3];
    for (int r = 0; r < 3; ++r) part[r] = column[static_cast<size_t>(r)].value % 30;
    return leftSide ? FromParts(part[0], part[1], part[2]) : FromParts(part[1], part[2], part[0]);
}

class PDFSymbolDecodeTest : public ::testing::TestWithParam<SymbolRow> {
protected:
    void SetUp() override {
        symbol = pdf417test::ReadFixture(GetParam().dump);
        ASSERT_GT(symbol.rows, 2);
        ASSERT_GT(symbol.columns, 0);
        indicators = ReadIndicators(symbol, true);
        ASSERT_TRUE(indicators.ecLevel >= 0 && indicators.ecLevel <= 8);
        checkCount = 2 << indicators.ecLevel;
    }

    SymbolRows symbol;
    Indicators indicators;
    int checkCount = 0;
};

TEST_P(PDFSymbolDecodeTest, EveryCodewordReadsInItsRowsCluster) {
    for (int r = 0; r < symbol.rows; ++r) {
        const int cluster = 3 * (r % 3);
        for (int c = 0; c < symbol.columns; ++c) {
            const VXPDFCodeword& cw = symbol.data[static_cast<size_t>(r * symbol.columns + c)];
            ASSERT_GE(cw.value, 0) << "row " << r << " column " << c;
            EXPECT_EQ(cw.cluster, cluster) << "row " << r << " column " << c;
        }
        ASSERT_GE(symbol.left[static_cast<size_t>(r)].value, 0) << r;
        ASSERT_GE(symbol.right[static_cast<size_t>(r)].value, 0) << r;
        EXPECT_EQ(symbol.left[static_cast<size_t>(r)].cluster, cluster);
        EXPECT_EQ(symbol.right[static_cast<size_t>(r)].cluster, cluster);
    }
}

TEST_P(PDFSymbolDecodeTest, RowIndicatorsDescribeTheSymbol) {
    const Indicators right = ReadIndicators(symbol, false);
    EXPECT_EQ(right.rows, indicators.rows);
    EXPECT_EQ(right.columns, indicators.columns);
    EXPECT_EQ(right.ecLevel, indicators.ecLevel);
    EXPECT_EQ(indicators.rows, symbol.rows);
    EXPECT_EQ(indicators.columns, symbol.columns);
    // Each indicator also carries its row group: 30 * (row div 3).
    for (int r = 0; r < symbol.rows; ++r) {
        EXPECT_EQ(symbol.left[static_cast<size_t>(r)].value / 30, r / 3) << r;
        EXPECT_EQ(symbol.right[static_cast<size_t>(r)].value / 30, r / 3) << r;
    }
    // The length descriptor counts itself and the data, leaving the check codewords.
    EXPECT_EQ(symbol.data[0].value, symbol.rows * symbol.columns - checkCount);
}

TEST_P(PDFSymbolDecodeTest, MatrixIsACodewordAndDecodesExactly) {
    std::vector<int> values = pdf417test::Values(symbol.data);
    const std::vector<int> original = values;
    ErrorsCorrectionVXM corrector(pdfErrorCorrectionConfig);
    ASSERT_EQ(corrector.Correct(values, checkCount), 1);
    EXPECT_EQ(values, original);

    PDFContainer container;
    ASSERT_EQ(pdf417test::CorrectAndDecode(symbol.data, checkCount, container), 1);
    EXPECT_EQ(pdf417test::PayloadBytes(container), GetParam().bytes);
    if (!GetParam().text.empty()) {
        EXPECT_EQ(container.result.textualData, GetParam().text);
    }
    // The decoder sets only the payload; the rest of the result is the caller's.
    EXPECT_TRUE(container.result.characterSet.empty());
    EXPECT_TRUE(container.result.extra.empty());
    EXPECT_EQ(container.result.isGS1, 0);
}

TEST_P(PDFSymbolDecodeTest, DamageWithinTheCheckCodewordsIsCorrected) {
    // e erasures and t errors with e + 2t at most k - 2: the corrector keeps two check
    // codewords in reserve against miscorrection and corrects nothing with fewer than 4.
    const int erasures = std::max(1, checkCount / 4);
    const int errors = std::max(0, (checkCount - 2 - erasures) / 2);
    std::vector<size_t> positions(symbol.data.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    std::mt19937 rng(929);
    std::shuffle(positions.begin(), positions.end(), rng);
    ASSERT_LE(static_cast<size_t>(erasures + errors), positions.size());

    if (checkCount >= 4) {
        std::vector<VXPDFCodeword> damaged = symbol.data;
        for (int k = 0; k < erasures; ++k) damaged[positions[static_cast<size_t>(k)]].value = -1;
        for (int k = erasures; k < erasures + errors; ++k) {
            int& v = damaged[positions[static_cast<size_t>(k)]].value;
            v = (v + 1 + k * 37) % 929;
        }
        PDFContainer container;
        ASSERT_EQ(pdf417test::CorrectAndDecode(damaged, checkCount, container), 1);
        EXPECT_EQ(pdf417test::PayloadBytes(container), GetParam().bytes);
    }

    // As many erasures as check codewords: nothing is decoded.
    std::vector<VXPDFCodeword> lost = symbol.data;
    for (int k = 0; k < checkCount && static_cast<size_t>(k) < lost.size(); ++k)
        lost[positions[static_cast<size_t>(k)]].value = -1;
    PDFContainer failed;
    EXPECT_EQ(pdf417test::CorrectAndDecode(lost, checkCount, failed), 0);
    EXPECT_TRUE(failed.result.binaryData.empty());
}

INSTANTIATE_TEST_SUITE_P(Dumps, PDFSymbolDecodeTest, ::testing::ValuesIn(Fixtures()), NameRowsByPrint());

TEST(PDFSymbolCharsetTest, AConfiguredCharacterSetOverridesTheSymbolsECI) {
    const SymbolRows symbol = pdf417test::ReadFixture("pdf417-eci26");
    NSVexilon::Config config;
    config.encodingCharacterSet = "ISO-8859-1";
    PDFContainer container;
    container.config = &config;
    ASSERT_EQ(pdf417test::CorrectAndDecode(symbol.data, 2, container), 1);
    EXPECT_EQ(pdf417test::PayloadBytes(container), "Ünïcödé ✓");
    // Each UTF-8 byte read as a Latin-1 character: "Ü" (C3 9C) becomes "Ã" and a C1 control.
    EXPECT_EQ(container.result.textualData.rfind("\xC3\x83\xC2\x9C", 0), 0u);
}

}  // namespace pdf417_symbol_decode_test
}  // namespace
