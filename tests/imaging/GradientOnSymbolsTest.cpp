// The gradient images on rendered Code 128 symbols: the edge direction of the bars
// dominates the magnitude-weighted angle histogram.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "ImageHelpers.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "support/Rasterizer.h"

namespace {

struct SymbolRow {
    const char* fixture;
    float rotationDeg;  // clockwise in the image
    float blurSigma;
    int expectedBin;    // edge direction of the bars, 5-degree bins counter-clockwise from x
};

class GradientOnSymbol : public testing::TestWithParam<SymbolRow> {};

// Bins lie on a circle of 36, so the shorter way round counts: 35 and 0 give min(35, 1) = 1.
int CircularDistance(int a, int b) {
    const int d = std::abs(a - b) % 36;
    return std::min(d, 36 - d);
}

TEST_P(GradientOnSymbol, HistogramPeaksAtTheBarDirection) {
    const SymbolRow& row = GetParam();
    RenderOptions options;
    options.moduleSize = 3.0f;
    options.barHeight = 30.0f;
    options.rotationDeg = row.rotationDeg;
    options.blurSigma = row.blurSigma;
    options.dark = 30.0f;
    options.light = 220.0f;
    const GreyImage rendered = Render(LoadDumpFixture(row.fixture), options);
    ASSERT_GT(rendered.width, 0);

    ImagePtr src = MakeImage(rendered.width, rendered.height, [&](int x, int y) { return rendered.At(x, y); });
    ImagePtr angles = Uniform(rendered.width, rendered.height, 0);
    ImagePtr magnitudes = Uniform(rendered.width, rendered.height, 0);
    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(src.get(), angles.get(), magnitudes.get(), 1);

    std::array<long, 36> histogram{};
    for (int i = 0; i < rendered.width * rendered.height; ++i) {
        // Guards the index on the next line: the assertion ends the test before an angle of 36 or
        // more reaches the array.
        ASSERT_LT(angles->data[i], 36);
        // Weighting by magnitude keeps flat areas, where the angle means little, from outvoting
        // the edges.
        histogram[angles->data[i]] += magnitudes->data[i];
    }
    const int peak = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    EXPECT_LE(CircularDistance(peak, row.expectedBin), 1) << "peak bin " << peak;
}

// Upright bars run at 90 degrees, bin 18, and each 5 degrees of clockwise turn takes one bin off:
// 30 degrees gives 18 - 6 = 12, and 150 gives 18 - 30 = -12, which folds to 24.
INSTANTIATE_TEST_SUITE_P(
    Code128, GradientOnSymbol,
    testing::Values(SymbolRow{"code128-hello", 0.0f, 0.0f, 18}, SymbolRow{"code128-hello", 30.0f, 0.0f, 12},
                    SymbolRow{"code128-hello", 90.0f, 0.0f, 0}, SymbolRow{"code128-digits", 0.0f, 1.0f, 18},
                    SymbolRow{"code128-mixed", 30.0f, 1.0f, 12}, SymbolRow{"code128-mixed", 90.0f, 1.0f, 0},
                    SymbolRow{"code128-digits", 150.0f, 0.7f, 24}),
    [](const testing::TestParamInfo<SymbolRow>& info) {
        // Drops the eight characters of "code128-", since a test name may not hold a hyphen:
        // code128-hello at 30 degrees becomes hello_30deg_sharp.
        return std::string(info.param.fixture).substr(8) + "_" + std::to_string(static_cast<int>(info.param.rotationDeg)) +
               "deg_" + (info.param.blurSigma > 0 ? "blurred" : "sharp");
    });

}  // namespace
