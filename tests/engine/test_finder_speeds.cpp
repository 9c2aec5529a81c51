// What the finder search's settings at each speed cost on a frame of texture: Slow
// reads every row where Normal reads every other, and grants the same full checks per
// tile, so the rows it adds bring no more checks (nor false finders for the QR roads to
// pair) and, once a tile has spent its units, few window tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/DecodingSpeed.h"
#include "core/VXPi.h"
#include "engine/RegionDispatch.h"
#include "twod/FinderTestImages.h"
#include "twod/VXCommon2D.h"

namespace {
namespace finder_speeds {

const std::vector<int> kThresholds = {128, 198, 58, 163, 93};
constexpr int kAllKinds = FINDER_AZTEC | FINDER_AZTEC_COMPACT | FINDER_QR;

struct Search {
    VXFinderSearchCounts counts;
    size_t qrFinders = 0;
};

Search SearchAt(const ImageView& v, int rowStep, int speed) {
    Search s;
    for (const VXFinder& f : VXCommon2D::SearchForFinderPatternsInRegion(
             v.Whole(), v.get(), kThresholds, kAllKinds, rowStep, VXFinderChecksPerTile(speed), &s.counts))
        s.qrFinders += f.kind == FINDER_QR ? 1 : 0;
    return s;
}

// Squares of `cell` px turned by `degrees` (a checkerboard), or with `lines`, dark
// lines two pixels wide on a light ground every `cell` px (graph paper).
std::vector<uint8_t> Texture(int width, int height, float cell, float degrees, bool lines) {
    const float c = std::cos(degrees * kVXPiF / 180.0f), s = std::sin(degrees * kVXPiF / 180.0f);
    const auto dark = [&](float sx, float sy) {
        const float u = (c * sx + s * sy) / cell, v = (-s * sx + c * sy) / cell;
        if (lines) return (u - std::floor(u)) * cell < 2.0f || (v - std::floor(v)) * cell < 2.0f;
        return ((std::lround(std::floor(u)) + std::lround(std::floor(v))) & 1) == 0;
    };
    return Supersampled(width, height, dark, [](int n) { return 220 - n * 190 / 16; });
}

TEST(FinderSpeeds, SlowRowsOnTextureBringNoMoreChecksThanNormal) {
    const struct {
        const char* label;
        float cell;
        float degrees;
        bool lines;
    } frames[] = {{"3 px checkerboard", 3.0f, 0.0f, false},
                  {"5 px checkerboard turned 35 degrees", 5.0f, 35.0f, false},
                  {"9 px graph paper", 9.0f, 0.0f, true},
                  {"12 px graph paper turned 20 degrees", 12.0f, 20.0f, true}};
    for (const auto& f : frames) {
        const int width = 384, height = 320;  // 6 x 5 tiles
        const ImageView v(Texture(width, height, f.cell, f.degrees, f.lines), width, height);
        const Search normal = SearchAt(v, 2, NSVexilon::Normal);
        const Search slow = SearchAt(v, 1, NSVexilon::Slow);
        ASSERT_GT(normal.counts.bullseyeChecks + normal.counts.qrChecks, 0) << f.label;
        // Twice the rows: the checks of a tile still stop at the same grant...
        EXPECT_LE(slow.counts.bullseyeChecks + slow.counts.qrChecks,
                  (normal.counts.bullseyeChecks + normal.counts.qrChecks) * 5 / 4)
            << f.label;
        EXPECT_LE(slow.qrFinders, normal.qrFinders * 5 / 4 + 2) << f.label;
        // ...and the runs of the tiles that spent it are not tested again for the kinds
        // spent: twice the rows, fewer than twice the windows tested.
        EXPECT_LT(slow.counts.windows, normal.counts.windows * 2) << f.label;
    }
}

}  // namespace finder_speeds
}  // namespace
