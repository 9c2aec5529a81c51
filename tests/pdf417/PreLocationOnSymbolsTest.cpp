// Pre-location on rendered PDF417 symbols, through preprocessing and the localiser's
// region: one candidate's edges lie on the codeword column boundaries, in order, one
// column apart, and its boundary lines run along the top and bottom of the symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "support/PreLocationScene.h"
#include "support/TestNames.h"
#include "core/VXGeometry.h"
#include "pdf417/VXGetPDFColumns.h"

namespace {

constexpr float kColumnModules = 17.0f;  // every codeword column is 17 modules wide

struct SymbolRow {
    const char* fixture;
    int dataColumns;
    float rotationDeg;
    bool invert;
    float moduleSize;
    int strips;
    float keystone = 0.0f;  // the right side shorter by this share of the height at each end
};

std::string FormatSize(float moduleSize) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(moduleSize));
    return text;
}

std::string Describe(const SymbolRow& r) {
    return std::string(r.fixture) + " at " + std::to_string(static_cast<int>(r.rotationDeg)) + " deg" +
           (r.keystone > 0.0f ? ", in perspective" : "") +
           (r.invert ? ", light on dark" : "") + ", " + FormatSize(r.moduleSize) + " px/module, " +
           std::to_string(r.strips) + " strips";
}

// Module column of a line's middle.
float ModuleColumn(const PreLocationScene& scene, const VXMagnitudeLine& line) {
    return scene.ToModules(VXMiddlePoint(line.start, line.end)).x;
}

// The longest run of consecutive lines that each lie on a column boundary (within
// two modules) and step one column further each, the same way.
int LongestColumnRun(const PreLocationScene& scene, const VXPDFPreLocation& p) {
    int best = 0, run = 0, lastColumn = 0, direction = 0;
    for (const VXMagnitudeLine& line : p.lines) {
        const float x = ModuleColumn(scene, line) / kColumnModules;
        const int column = static_cast<int>(std::lround(x));
        if (!(std::fabs(x - column) * kColumnModules < 2.0f)) {
            run = 0;
            continue;
        }
        const int step = column - lastColumn;
        if (run > 0 && std::abs(step) == 1 && (run == 1 || step == direction)) {
            direction = step;
            ++run;
        } else {
            run = 1;
        }
        lastColumn = column;
        best = std::max(best, run);
    }
    return best;
}

class PreLocationOnSymbol : public testing::TestWithParam<SymbolRow> {};

TEST_P(PreLocationOnSymbol, OneCandidateFollowsTheColumnBoundaries) {
    const SymbolRow& r = GetParam();
    RenderOptions options;
    options.moduleSize = r.moduleSize;
    options.rotationDeg = r.rotationDeg;
    options.invert = r.invert;
    options.blurSigma = 0.6f;
    if (r.keystone > 0.0f) {
        const ModuleMatrix matrix = LoadDumpFixture(r.fixture);
        const float w = static_cast<float>(matrix.width) * r.moduleSize;
        const float h = static_cast<float>(matrix.height) * 3.0f * r.moduleSize;
        const float k = r.keystone * h;
        options.useCorners = true;
        options.corners[0] = VXMakePoint(40, 40);
        options.corners[1] = VXMakePoint(40 + w, 40 + k);
        options.corners[2] = VXMakePoint(40 + w, 40 + h - k);
        options.corners[3] = VXMakePoint(40, 40 + h);
    }
    std::unique_ptr<PreLocationScene> scene = MakePreLocationScene(r.fixture, options);
    ASSERT_TRUE(scene->found) << Describe(r) << ": no region covers the symbol";

    VXRegion region = scene->region;
    const std::vector<VXPDFPreLocation> found =
        VXGetPDFColumns(scene->Gray(), scene->Angles(), scene->Magnitudes(), region, region.angle, r.strips);
    ASSERT_FALSE(found.empty()) << Describe(r);
    // One per polarity; for a symbol turned about a quarter, another of each polarity
    // whose band is lengthened in y when it holds other lines.
    ASSERT_LE(found.size(), std::fabs(std::sin(r.rotationDeg * 3.14159265f / 180.0f)) > 0.7f ? 4u : 2u);

    const VXPDFPreLocation* best = nullptr;
    int bestRun = 0;
    for (const VXPDFPreLocation& p : found) {
        EXPECT_GE(p.lines.size(), 6u);
        EXPECT_EQ(p.boundaryValid, 1);
        for (const VXMagnitudeLine& line : p.lines) EXPECT_TRUE(line.pixels.empty());
        const int run = LongestColumnRun(*scene, p);
        if (run > bestRun) {
            bestRun = run;
            best = &p;
        }
    }
    // Start pattern, left indicator, data columns, right indicator and stop pattern
    // each begin on a boundary.
    ASSERT_GE(bestRun, r.dataColumns + 4) << Describe(r);

    // Both boundary lines end on the outermost edges the ordering kept; the two lines
    // beyond them at each end are extrapolated.
    const size_t n = best->lines.size();
    const VXMagnitudeLine& first = best->lines[2];
    const VXMagnitudeLine& last = best->lines[n - 3];
    for (const VXLine* b : {&best->startBoundary, &best->endBoundary}) {
        const float onFirst = std::min(VXPointDistanceFromLine(b->start, first.start, first.end),
                                       VXPointDistanceFromLine(b->start, last.start, last.end));
        const float onLast = std::min(VXPointDistanceFromLine(b->end, first.start, first.end),
                                      VXPointDistanceFromLine(b->end, last.start, last.end));
        EXPECT_LT(onFirst, 0.5f) << Describe(r);
        EXPECT_LT(onLast, 0.5f) << Describe(r);
    }
    // One runs along the first row, the other along the last.
    const float rows = static_cast<float>(LoadDumpFixture(r.fixture).height);
    const float a = scene->ToModules(VXMiddlePoint(best->startBoundary.start, best->startBoundary.end)).y;
    const float b = scene->ToModules(VXMiddlePoint(best->endBoundary.start, best->endBoundary.end)).y;
    EXPECT_NEAR(std::min(a, b), 0.0f, 1.0f) << Describe(r);
    EXPECT_NEAR(std::max(a, b), rows, 1.0f) << Describe(r);
}

INSTANTIATE_TEST_SUITE_P(
    Rendered, PreLocationOnSymbol,
    testing::Values(SymbolRow{"pdf417-hello", 2, 0, false, 3, 2}, SymbolRow{"pdf417-hello", 2, 180, false, 2, 3},
                    SymbolRow{"pdf417-cols3", 3, 0, false, 2, 3}, SymbolRow{"pdf417-cols3", 3, 180, false, 3, 3},
                    SymbolRow{"pdf417-cols3", 3, 10, false, 2, 2}, SymbolRow{"pdf417-cols3", 3, -10, true, 3, 3},
                    SymbolRow{"pdf417-cols6", 6, 0, true, 2, 1}, SymbolRow{"pdf417-cols6", 6, 180, false, 2, 3},
                    SymbolRow{"pdf417-cols6", 6, -10, false, 2, 3}, SymbolRow{"pdf417-cols6", 6, 10, true, 3, 2},
                    SymbolRow{"pdf417-cols6", 6, 90, false, 3, 3}, SymbolRow{"pdf417-cols10", 10, 0, false, 2, 1},
                    SymbolRow{"pdf417-cols10", 10, 180, true, 3, 3}, SymbolRow{"pdf417-cols10", 10, 10, true, 3, 3},
                    SymbolRow{"pdf417-cols10", 10, -10, false, 3, 2},
                    SymbolRow{"pdf417-cols6", 6, 0, false, 2.5f, 3, 0.1f},
                    SymbolRow{"pdf417-cols10", 10, 0, false, 2.5f, 3, 0.1f}),
    [](const testing::TestParamInfo<SymbolRow>& info) {
        const SymbolRow& r = info.param;
        return RowName(r.fixture, " ", r.rotationDeg, "deg", r.invert ? " inverted" : "",
                       r.keystone > 0.0f ? " perspective" : "", " ", r.moduleSize, "px ", r.strips, "strips");
    });

TEST(PreLocationOnSymbol, OtherSymbolsShowNoColumnStructure) {
    // A QR symbol's edges are too short to trace at two pixels per module.
    RenderOptions options;
    options.moduleSize = 2.0f;
    options.blurSigma = 0.6f;
    std::unique_ptr<PreLocationScene> scene = MakePreLocationScene("qr-hello-world", options);
    ASSERT_TRUE(scene->found);
    VXRegion region = scene->region;
    EXPECT_TRUE(
        VXGetPDFColumns(scene->Gray(), scene->Angles(), scene->Magnitudes(), region, region.angle, 3).empty());
}

}  // namespace
