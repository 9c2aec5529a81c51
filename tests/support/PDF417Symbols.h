// PDF417 symbols for the decoder tests and benchmarks: codewords read straight from
// zint's module matrices, correction plus decoding of a matrix, and rendered symbols
// with the pre-location and row positions a detector would find on them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/VXImage.h"
#include "pdf417/PDFContainer.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFRecords.h"
#include "records/Config.h"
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

// Corrects `matrix` over GF(929) with `checkCount` check codewords and decodes it into
// container.result: the bit stream's status, or 0 when the correction fails.
int CorrectAndDecode(const std::vector<VXPDFCodeword>& matrix, int checkCount, PDFContainer& container);

std::string PayloadBytes(const PDFContainer& container);

// Appends row `row`, seen at height y (in rows) of the symbol drawn in `grey`, to both
// row-position lists: the left indicator column spans [l0, l1], the right one [r0, r1]
// (modules). Threshold 128.
void AddRowPositions(PDFContainer& container, const GreyImage& grey, float l0, float l1, float r0, float r1, int row,
                     float y);

// A rendered symbol, the image record over its pixels, and the pre-location and row
// positions laid along its column edges (x in modules) and through its rows.
class Scene {
public:
    Scene(const std::string& dump, RenderOptions options);

    // Column edge lines at the given module positions, top to bottom.
    void SetLines(const std::vector<float>& edges);
    // Row positions: the left indicator column spans [l0, l1], the right one [r0, r1]
    // (modules); row r is seen at height rowOf(r) (in rows), as AddRowPositions lays it.
    template <typename RowOf>
    void SetRows(float l0, float l1, float r0, float r1, RowOf rowOf) {
        ClearRows();
        for (int r = 0; r < matrix_.height; ++r) AddRow(l0, l1, r0, r1, r, rowOf(r));
    }
    // A PDF417 symbol as the detector leaves it: start pattern, indicators and stop
    // pattern found, every row seen through its centre.
    void LayOutPDF417();
    // The right end of the data columns, in modules.
    float DataEnd() const;

    VXPoint At(float column, float row) const { return grey_.MapModule(column, row); }
    const ModuleMatrix& matrix() const { return matrix_; }

    NSVexilon::Config config;
    PDFContainer container;
    VXPDFPreLocation preLocation;
    PDFDetector detector{&container};

private:
    struct Release {
        void operator()(VXImage* image) const { VXReleaseImage(image); }
    };
    void ClearRows();
    void AddRow(float l0, float l1, float r0, float r1, int row, float y);

    ModuleMatrix matrix_;
    GreyImage grey_;
    std::unique_ptr<VXImage, Release> image_;
};

}  // namespace pdf417test
