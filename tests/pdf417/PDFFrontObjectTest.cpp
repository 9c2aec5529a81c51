// The front object as the engine builds it, and the MicroPDF417 size table.
#include <gtest/gtest.h>

#include <vector>

#include "pdf417/PDF.h"
#include "pdf417/PDFMicroVersions.h"
#include "records/Config.h"

namespace {
namespace pdf417_front_object_test {

// Checks the plain data the PDF417 reader starts from, without reading an image. The front object
// is built from an empty image, a default config and two candidates, and the container it shares
// with its detector must point at the caller's image and config while holding its own candidates.
// The size table is then walked once, each entry checked against itself and the one before it.
TEST(PDFFrontObjectTest, StartsWithTheSearchDepthsAndNothingFound) {
    VXImage image;
    NSVexilon::Config config;
    std::vector<VXPDFPreLocation> preLocations(2);
    // Seven lines and index 3 differ from a default candidate, so the check below shows that the
    // contents were carried over and not just the count.
    preLocations[1].lines.resize(7);
    preLocations[1].leftIndicatorLine = 3;
    PDF pdf(&image, preLocations, &config);
    EXPECT_EQ(pdf.found, 0);
    ASSERT_NE(pdf.container, nullptr);
    EXPECT_EQ(pdf.detector.container, pdf.container);
    const PDFContainer& c = *pdf.container;
    EXPECT_EQ(c.patternSearchDepth, 6);
    EXPECT_EQ(c.indicatorSearchDepth, 7);
    EXPECT_EQ(c.microVersion, -1);
    EXPECT_EQ(c.isMicro, 0);
    EXPECT_EQ(c.indicatorsRead, 0);
    EXPECT_EQ(c.image, &image);
    EXPECT_EQ(c.config, &config);
    // The detectors work on their own copy of the candidates.
    ASSERT_EQ(c.preLocations.size(), 2u);
    EXPECT_EQ(c.preLocations[1].lines.size(), 7u);
    EXPECT_EQ(c.preLocations[1].leftIndicatorLine, 3);
    EXPECT_TRUE(c.codewords.empty());
    EXPECT_EQ(c.result.barcodeType, BaseResult().barcodeType);
    EXPECT_TRUE(c.result.binaryData.empty());
    EXPECT_TRUE(c.result.extra.empty());
    EXPECT_EQ(c.result.isGS1, 0);
}

TEST(PDFMicroVersionTableTest, SizesAreConsistent) {
    int previousColumns = 1;
    for (int v = 0; v < kPDFMicroVersionCount; ++v) {
        const auto& row = VXPDFMICRO_VERSION_TABLE[static_cast<size_t>(v)];
        // Data and error-correction codewords together fill the matrix, which is why the
        // error-correction count must stay below this product.
        EXPECT_EQ(row[kMicroCodewords], row[kMicroColumns] * row[kMicroRows]) << v;
        EXPECT_LT(row[kMicroECCodewords], row[kMicroCodewords]) << v;
        EXPECT_TRUE(row[kMicroLeftRAP] >= 1 && row[kMicroLeftRAP] <= 52) << v;
        EXPECT_TRUE(row[kMicroRAPOffset] % 8 == 0 && row[kMicroRAPOffset] <= 24) << v;
        EXPECT_GE(row[kMicroColumns], previousColumns) << "sizes are listed by column count";
        previousColumns = row[kMicroColumns];
    }
    EXPECT_EQ(VXPDFMICRO_VERSION_TABLE[0][kMicroRows], 11);
    EXPECT_EQ(VXPDFMICRO_VERSION_TABLE[33][kMicroCodewords], 176);
}

}  // namespace pdf417_front_object_test
}  // namespace
