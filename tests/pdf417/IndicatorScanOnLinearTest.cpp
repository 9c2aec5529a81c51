// Row indicator scans over the candidates a linear symbol's bars make: the bars pass
// for PDF417 column edges, and every strip between two of them is searched for row
// indicator codewords. A scan that can no longer learn a value or be found stops, and
// the other side's search over the same strip reads on from where it stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DecodingSpeed.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/VXGetPDFColumns.h"
#include "support/PreLocationScene.h"

namespace {
namespace indicator_scan_on_linear_test {

constexpr int kRows = 20;  // the first indicator scan's rows at Fast
constexpr float kMinRatio = 0.1f;

struct Detector {
    explicit Detector(VXImage* image) {
        config.decodingSpeed = NSVexilon::Fast;
        container.image = image;
        container.config = &config;
    }
    NSVexilon::Config config;
    PDFContainer container;
    PDFDetector detector{&container};
};

RenderOptions Camera(float module) {
    RenderOptions o;
    o.moduleSize = module;
    o.quietZone = 10.0f;
    o.barHeight = 30.0f;
    o.blurSigma = 0.8f;
    o.noiseSigma = 2.0f;
    return o;
}

struct LinearSymbol {
    const char* dump;
    float module;
};

// Every strip of every candidate, scanned as a left and then as a right indicator
// column (as both searches of a narrow candidate meet it): a strip that cannot reach
// three matches stops as soon as the rows left cannot bring it there, unfound and
// with no value learnt, and the two scans read no row twice.
TEST(IndicatorScanOnLinear, StripsWithoutValuesStopEarly) {
    const LinearSymbol symbols[] = {{"code39-fullascii", 3.0f}, {"code128-hello", 2.5f}, {"code39-vin", 2.0f}};
    for (const LinearSymbol& s : symbols) {
        SCOPED_TRACE(s.dump);
        const auto scene = MakePreLocationScene(s.dump, Camera(s.module));
        ASSERT_TRUE(scene->found);
        VXRegion region = scene->region;
        std::vector<VXPDFPreLocation> candidates =
            VXGetPDFColumns(scene->Gray(), scene->Angles(), scene->Magnitudes(), region, region.angle, 1);
        ASSERT_FALSE(candidates.empty());

        Detector d(scene->processed->set->grey[0]);
        long sampledStrips = 0;
        long stoppedStrips = 0;
        for (VXPDFPreLocation& p : candidates) {
            for (int column = 0; column + 1 < static_cast<int>(p.lines.size()); ++column) {
                SCOPED_TRACE("column " + std::to_string(column));
                const long before = d.detector.columnWork.rowsSampled;
                const VXPDFColumnResult left = d.detector.CheckColumnForType(p, column, kPDFColumnLeftIndicator, 1, -1,
                                                                             kRows, kMinRatio, 0.5f, 0, nullptr);
                const long leftRows = d.detector.columnWork.rowsSampled - before;
                const VXPDFColumnResult right = d.detector.CheckColumnForType(
                    p, column, kPDFColumnRightIndicator, 1, -1, kRows, kMinRatio, 0.5f, 0, nullptr);
                const long rightRows = d.detector.columnWork.rowsSampled - before - leftRows;
                // Fewer than three matches: unfound, no value; with none the last two
                // rows are left, with one the last row.
                for (const VXPDFColumnResult* r : {&left, &right}) {
                    if (r->symbols.size() >= 3) continue;
                    EXPECT_EQ(r->found, 0);
                    EXPECT_EQ(r->rowsDiv3, -1);
                    EXPECT_EQ(r->columnsMinus1, -1);
                }
                const long leftMatches = static_cast<long>(left.symbols.size());
                if (leftMatches < 2) EXPECT_LE(leftRows, kRows - 2 + leftMatches);
                // Every row of the strip sampleable, and the scan given up before the end.
                if (leftMatches < 2 && leftRows == kRows - 2 + leftMatches) ++stoppedStrips;
                EXPECT_LE(leftRows + rightRows, kRows);
                if (leftRows > 0) ++sampledStrips;
            }
            d.detector.columnWork = PDFDetector::ColumnCheckWork();
        }
        // The fixture is wide enough for its strips to be read at all, and the
        // early end is met.
        EXPECT_GT(sampledStrips, 0);
        EXPECT_GT(stoppedStrips, 0);
    }
}

}  // namespace indicator_scan_on_linear_test
}  // namespace
