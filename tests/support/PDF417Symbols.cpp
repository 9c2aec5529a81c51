/*
 * Turns PDF417 module matrices into codewords, and lays out the records a detector would have
 * produced for a rendered symbol. The reading half cuts rows into 17-module cells, and
 * CorrectAndDecode takes codewords on through error correction to the bit stream. The Scene half
 * renders a dump and fills container and preLocation from known module positions, so that decoding
 * steps can be tested without detection.
 */
#include "support/PDF417Symbols.h"

#include "core/ErrorsCorrectionVXM.h"
#include "pdf417/PDFBitStream.h"
#include "pdf417/PDFDetector.h"

namespace pdf417test {

// Measures the runs of bars and spaces across the cell and looks their widths up with CheckSymbol.
// Every failure returns the codeword as constructed, so callers get one entry per cell even where
// nothing was read.
VXPDFCodeword CellCodeword(const ModuleMatrix& matrix, int row, int x) {
    VXPDFCodeword cw;
    std::vector<float> widths;
    bool colour = true;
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
    // No colour change closes the last run, so it is added here. A PDF417 codeword has four bars
    // and four spaces, hence the eight widths required next.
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

// The corrector works on bare values. They are written back over a copy of `matrix`, so each
// codeword keeps its other fields; when correction fails, the container is left untouched.
int CorrectAndDecode(const std::vector<VXPDFCodeword>& matrix, int checkCount, PDFContainer& container) {
    std::vector<int> values = Values(matrix);
    ErrorsCorrectionVXM corrector(pdfErrorCorrectionConfig);
    if (corrector.Correct(values, checkCount) != 1) return 0;
    container.codewords = matrix;
    for (size_t i = 0; i < values.size(); ++i) container.codewords[i].value = values[i];
    return PDFBitStream::Decode(container);
}

std::string PayloadBytes(const PDFContainer& container) {
    return std::string(container.result.binaryData.begin(), container.result.binaryData.end());
}

// The image record views grey_'s pixels, and container points to this object's image and config,
// as detector does to container. A Scene must therefore stay where it was built, with grey_
// unchanged.
Scene::Scene(const std::string& dump, RenderOptions options) : matrix_(LoadDumpFixture(dump)) {
    options.rowHeight = 3.0f;
    grey_ = Render(matrix_, options);
    image_.reset(VXNewImageView(grey_.pixels.data(), grey_.width, grey_.height));
    container.image = image_.get();
    container.config = &config;
    container.rows = matrix_.height;
    container.inverted = options.invert ? 1 : 0;
    container.indicatorsRead = 1;
}

// Replaces the earlier lines. Their order matters, because preLocation refers to them by index.
void Scene::SetLines(const std::vector<float>& edges) {
    preLocation.lines.clear();
    for (float x : edges) {
        VXMagnitudeLine line;
        line.start = grey_.MapModule(x, 0.0f);
        line.end = grey_.MapModule(x, static_cast<float>(matrix_.height));
        preLocation.lines.push_back(line);
    }
}

void Scene::ClearRows() {
    container.leftRowPositions.clear();
    container.rightRowPositions.clear();
}

void AddRowPositions(PDFContainer& container, const GreyImage& grey, float l0, float l1, float r0, float r1, int row,
                     float y) {
    VXPDFRowPosition left;
    VXPDFRowPosition right;
    left.leftPoint = grey.MapModule(l0, y);
    left.rightPoint = grey.MapModule(l1, y);
    right.leftPoint = grey.MapModule(r0, y);
    right.rightPoint = grey.MapModule(r1, y);
    for (VXPDFRowPosition* p : {&left, &right}) {
        p->rowIndex = row;
        p->threshold = p->thresholdCopy = 128;
        p->symbolCount = 3;
    }
    container.leftRowPositions.push_back(left);
    container.rightRowPositions.push_back(right);
}

void Scene::AddRow(float l0, float l1, float r0, float r1, int row, float y) {
    AddRowPositions(container, grey_, l0, l1, r0, r1, row, y);
}

// Depends on container.columns, which must be set first; 2 columns end at 34 + 34 = 68.
float Scene::DataEnd() const {
    return 34.0f + static_cast<float>(kCodewordModules * container.columns);
}

void Scene::LayOutPDF417() {
    const int columns = (matrix_.width - 69) / kCodewordModules;
    container.columns = columns;
    std::vector<float> edges;
    for (int k = 0; k <= columns + 3; ++k) edges.push_back(static_cast<float>(kCodewordModules * k));
    edges.push_back(static_cast<float>(kCodewordModules * columns + 69));
    SetLines(edges);
    preLocation.startPatternLine = 0;
    preLocation.leftIndicatorLine = 1;
    preLocation.rightIndicatorLine = columns + 2;
    preLocation.stopPatternLine = columns + 3;
    SetRows(17.0f, 34.0f, DataEnd(), DataEnd() + 17.0f, [](int r) { return static_cast<float>(r) + 0.5f; });
}

}  // namespace pdf417test
