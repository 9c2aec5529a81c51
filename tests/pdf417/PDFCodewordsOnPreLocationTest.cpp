// The codeword reader on the column edges pre-location traces in a preprocessed
// frame: the candidate's own lines, with the indicator columns named and the rows laid
// where a detector would find them, give a matrix that corrects to the payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/VXGeometry.h"
#include "pdf417/PDFContainer.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/VXGetPDFColumns.h"
#include "records/Config.h"
#include "support/PDF417Symbols.h"
#include "support/PreLocationScene.h"
#include "support/TestNames.h"

namespace {
namespace pdf417_codewords_on_prelocation_test {

constexpr float kColumn = 17.0f;  // modules per codeword column

struct SceneRow {
    std::string fixture;
    float rotationDeg;
    bool invert;
    float moduleSize;
};

void PrintTo(const SceneRow& row, std::ostream* os) {
    *os << row.fixture << " " << row.rotationDeg << "deg" << (row.invert ? " inverted" : "") << " "
        << row.moduleSize << "px";
}

// The column boundary (in codeword columns, counted from the start pattern) a line
// lies on, or -1 when it is more than two modules off any.
int Boundary(const PreLocationScene& scene, const VXMagnitudeLine& line) {
    const float x = scene.ToModules(VXMiddlePoint(line.start, line.end)).x / kColumn;
    const int k = static_cast<int>(std::lround(x));
    return std::fabs(x - static_cast<float>(k)) * kColumn < 2.0f ? k : -1;
}

// Names the columns of a candidate whose lines run on the boundaries from the left
// indicator to the right one, left to right: false when it has no such run.
bool NameColumnsInOrder(const PreLocationScene& scene, int columns, VXPDFPreLocation& p) {
    const int size = static_cast<int>(p.lines.size());
    for (int i = 0; i + columns + 1 < size; ++i) {
        bool run = true;
        for (int k = 0; k <= columns + 1 && run; ++k) run = Boundary(scene, p.lines[static_cast<size_t>(i + k)]) == k + 1;
        if (!run) continue;
        p.leftIndicatorLine = i;
        p.startPatternLine = i > 0 && Boundary(scene, p.lines[static_cast<size_t>(i - 1)]) == 0 ? i - 1 : -1;
        p.rightIndicatorLine = i + columns + 1;
        const int stop = i + columns + 2;
        p.stopPatternLine = stop < size && Boundary(scene, p.lines[static_cast<size_t>(stop)]) == columns + 3 ? stop : -1;
        return true;
    }
    return false;
}

// The lines of a light-on-dark symbol may come ordered right to left: which way the
// symbol runs is for the detector to find, and is given here.
bool NameColumns(const PreLocationScene& scene, int columns, VXPDFPreLocation& p) {
    if (NameColumnsInOrder(scene, columns, p)) return true;
    std::reverse(p.lines.begin(), p.lines.end());
    return NameColumnsInOrder(scene, columns, p);
}

class PDFCodewordsOnPreLocationTest : public ::testing::TestWithParam<SceneRow> {};

TEST_P(PDFCodewordsOnPreLocationTest, TracedColumnEdgesReadTheSymbol) {
    const SceneRow& row = GetParam();
    RenderOptions options;
    options.moduleSize = row.moduleSize;
    options.rotationDeg = row.rotationDeg;
    options.invert = row.invert;
    options.blurSigma = 0.6f;
    std::unique_ptr<PreLocationScene> scene = MakePreLocationScene(row.fixture, options);
    ASSERT_TRUE(scene->found);

    const pdf417test::SymbolRows expected = pdf417test::ReadFixture(row.fixture);
    VXRegion region = scene->region;
    std::vector<VXPDFPreLocation> found =
        VXGetPDFColumns(scene->Gray(), scene->Angles(), scene->Magnitudes(), region, region.angle, 3);
    auto named = std::find_if(found.begin(), found.end(), [&](VXPDFPreLocation& p) {
        return NameColumns(*scene, expected.columns, p);
    });
    ASSERT_NE(named, found.end()) << "no candidate follows the column boundaries";

    NSVexilon::Config config;
    PDFContainer container;
    container.image = scene->Gray();
    container.config = &config;
    container.rows = expected.rows;
    container.columns = expected.columns;
    container.inverted = row.invert ? 1 : 0;
    container.indicatorsRead = 1;
    const float dataEnd = 2.0f * kColumn + kColumn * static_cast<float>(expected.columns);
    for (int r = 0; r < expected.rows; ++r)
        pdf417test::AddRowPositions(container, scene->rendered, kColumn, 2.0f * kColumn, dataEnd, dataEnd + kColumn, r,
                                    static_cast<float>(r) + 0.5f);

    PDFDetector detector(&container);
    ASSERT_EQ(detector.GetCodewords(*named, 0, -1), 1);
    ASSERT_EQ(detector.GetCodewords(*named, 1, -1), 1);
    ASSERT_EQ(container.codewords.size(), expected.data.size());
    // Every position reads its codeword or stays an erasure; none reads a wrong one.
    int read = 0;
    for (size_t i = 0; i < expected.data.size(); ++i) {
        const int value = container.codewords[i].value;
        if (value == -1) continue;
        EXPECT_EQ(value, expected.data[i].value) << "position " << i;
        ++read;
    }
    EXPECT_GE(read, static_cast<int>(expected.data.size()) * 9 / 10);

    const int level = (expected.left[1].value % 30) / 3;
    PDFContainer fromMatrix;
    PDFContainer fromImage;
    ASSERT_EQ(pdf417test::CorrectAndDecode(expected.data, 2 << level, fromMatrix), 1);
    ASSERT_EQ(pdf417test::CorrectAndDecode(container.codewords, 2 << level, fromImage), 1);
    EXPECT_EQ(pdf417test::PayloadBytes(fromImage), pdf417test::PayloadBytes(fromMatrix));
}

INSTANTIATE_TEST_SUITE_P(Rendered, PDFCodewordsOnPreLocationTest,
                         ::testing::Values(SceneRow{"pdf417-cols3", 0.0f, false, 2.0f},
                                           SceneRow{"pdf417-cols6", 0.0f, true, 2.0f},
                                           SceneRow{"pdf417-cols6", 10.0f, false, 3.0f},
                                           SceneRow{"pdf417-cols10", -10.0f, true, 3.0f}),
                         NameRowsByPrint());

}  // namespace pdf417_codewords_on_prelocation_test
}  // namespace
