/*
 * Turns module matrices or plain numbers into codeword vectors that can be corrected and decoded.
 * Reading goes cell by cell: run widths are measured, CheckSymbol matches them, and the results
 * are collected row by row. In the other direction, check codewords are computed by polynomial
 * division modulo 929, without the corrector that they can be used to test. The last step corrects
 * the values, puts them back into the codewords and runs the bit stream decoder.
 */
#include "PDF417TestSymbols.h"

#include "core/ErrorsCorrectionVXM.h"
#include "pdf417/PDFBitStream.h"
#include "pdf417/PDFDetector.h"

namespace pdf417test {

namespace {

constexpr int kPrime = 929;

int PowMod(int base, int exponent) {
    int r = 1;
    for (int i = 0; i < exponent; ++i) r = r * base % kPrime;
    return r;
}

}  // namespace

VXPDFCodeword CellCodeword(const ModuleMatrix& matrix, int row, int x) {
    VXPDFCodeword cw;
    std::vector<float> widths;
    bool colour = true;
    // A codeword starts with a bar, so a light first module leaves the default codeword, as does a
    // cell reaching past the matrix.
    if (x < 0 || x + kCodewordModules > matrix.width || !matrix.At(x, row)) return cw;
    float run = 0.0f;
    for (int k = x; k < x + kCodewordModules; ++k) {
        if (matrix.At(k, row) != colour) {
            widths.push_back(run);
            run = 0.0f;
            colour = !colour;
        }
        run += 1.0f;
    }
    // No colour change follows the last run, so it is stored here; four bars and four spaces make
    // eight.
    widths.push_back(run);
    if (widths.size() != 8) return cw;
    const VXPDFSymbolResult m = PDFDetector::CheckSymbol(widths.data(), 0, 1);
    if (m.found != 1) return cw;
    cw.value = m.codeword;
    cw.cluster = m.cluster;
    cw.score = 10.0f - m.error;
    return cw;
}

SymbolRows ReadSymbolRows(const ModuleMatrix& matrix) {
    SymbolRows s;
    // start 17 + left indicator 17 + data + right indicator 17 + stop 18
    s.columns = (matrix.width - 69) / kCodewordModules;
    s.rows = matrix.height;
    for (int r = 0; r < s.rows; ++r) {
        s.left.push_back(CellCodeword(matrix, r, 17));
        // Unreadable cells are stored too, so row r, column c stays at r * columns + c. Width 103
        // gives 2 columns, at x = 34 and 51.
        for (int c = 0; c < s.columns; ++c) s.data.push_back(CellCodeword(matrix, r, 34 + kCodewordModules * c));
        s.right.push_back(CellCodeword(matrix, r, 34 + kCodewordModules * s.columns));
    }
    return s;
}

SymbolRows ReadFixture(const std::string& dumpName) { return ReadSymbolRows(LoadDumpFixture(dumpName)); }

std::vector<int> Values(const std::vector<VXPDFCodeword>& codewords) {
    std::vector<int> v;
    for (const VXPDFCodeword& c : codewords) v.push_back(c.value);
    return v;
}

std::vector<VXPDFCodeword> Codewords(const std::vector<int>& values) {
    std::vector<VXPDFCodeword> out(values.size());
    for (size_t i = 0; i < values.size(); ++i) out[i].value = values[i];
    return out;
}

std::vector<int> WithCheckCodewords(const std::vector<int>& data, int checkCount) {
    std::vector<int> g{1};  // product of (x - 3^j), highest power first
    for (int j = 1; j <= checkCount; ++j) {
        const int root = PowMod(3, j);
        std::vector<int> next(g.size() + 1, 0);
        for (size_t i = 0; i < g.size(); ++i) {
            next[i] = (next[i] + g[i]) % kPrime;
            // Adding kPrime - root subtracts the root without going negative: roots 3 and 9 give
            // {1, 917, 27}.
            next[i + 1] = (next[i + 1] + (kPrime - root) * g[i]) % kPrime;
        }
        g = next;
    }
    std::vector<int> work(data);
    work.resize(data.size() + static_cast<size_t>(checkCount), 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int lead = work[i];
        // g[0] is 1, so the lead term cancels and is skipped.
        for (size_t j = 1; j < g.size(); ++j) work[i + j] = (work[i + j] + (kPrime - lead) * g[j]) % kPrime;
    }
    std::vector<int> block(data);
    // Negating the remainder makes the block divisible by g: data {1} with one check codeword
    // gives {1, 926}, and 3 + 926 = 929.
    for (size_t i = data.size(); i < work.size(); ++i) block.push_back((kPrime - work[i]) % kPrime);
    return block;
}

int CorrectAndDecode(const std::vector<VXPDFCodeword>& matrix, int checkCount, PDFContainer& container) {
    std::vector<int> values = Values(matrix);
    ErrorsCorrectionVXM corrector(pdfErrorCorrectionConfig);
    if (corrector.Correct(values, checkCount) != 1) return 0;
    // Copying the matrix first keeps each codeword's cluster and score; only values are replaced.
    container.codewords = matrix;
    for (size_t i = 0; i < values.size(); ++i) container.codewords[i].value = values[i];
    return PDFBitStream::Decode(container);
}

std::string PayloadBytes(const PDFContainer& container) {
    return std::string(container.result.binaryData.begin(), container.result.binaryData.end());
}

}  // namespace pdf417test
