// PDF417 symbols for the decoder tests: codewords read straight from zint's module
// matrices, check codewords over GF(929), and correction plus decoding of a matrix.
#pragma once

#include <string>
#include <vector>

#include "pdf417/PDFContainer.h"
#include "pdf417/PDFRecords.h"
#include "support/Rasterizer.h"

namespace pdf417test {

constexpr int kCodewordModules = 17;

// The codewords of a PDF417 module matrix, row by row. A cell that is no pattern of
// the table reads value -1.
struct SymbolRows {
    int rows = 0;
    int columns = 0;  // data columns
    std::vector<VXPDFCodeword> data;   // rows x columns
    std::vector<VXPDFCodeword> left;   // left row indicator of each row
    std::vector<VXPDFCodeword> right;  // right row indicator of each row
};

// The codeword drawn in modules [x, x + 17) of `row`, read through CheckSymbol.
VXPDFCodeword CellCodeword(const ModuleMatrix& matrix, int row, int x);
// Cuts each row into start pattern, indicators, data columns and stop pattern.
SymbolRows ReadSymbolRows(const ModuleMatrix& matrix);
SymbolRows ReadFixture(const std::string& dumpName);

std::vector<int> Values(const std::vector<VXPDFCodeword>& codewords);
std::vector<VXPDFCodeword> Codewords(const std::vector<int>& values);

// data followed by `checkCount` codewords that make the block vanish at 3^1 .. 3^k,
// computed from the code's definition alone.
std::vector<int> WithCheckCodewords(const std::vector<int>& data, int checkCount);

// Corrects `matrix` over GF(929) with `checkCount` check codewords and decodes it into
// container.result: the bit stream's status, or 0 when the correction fails.
int CorrectAndDecode(const std::vector<VXPDFCodeword>& matrix, int checkCount, PDFContainer& container);

std::string PayloadBytes(const PDFContainer& container);

}  // namespace pdf417test
