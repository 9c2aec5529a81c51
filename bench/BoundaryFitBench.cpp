// Boundary growth and side fitting as a Data Matrix attempt runs them: one region
// grown at its three thresholds (the base and 25 grey levels either side), with the
// sides of the last square kept from one threshold to the next, and each threshold
// afresh for comparison. Rendered symbols, turned and slightly blurred.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "core/VXImage.h"
#include "core/VXPi.h"
#include "core/VXRectangles.h"
#include "records/Config.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/VXCommon2D.h"

namespace {

struct BoundaryScene {
    GreyImage grey;
    VXRegion region;
};

BoundaryScene Scene(const char* fixture, float moduleSize) {
    RenderOptions o;
    o.moduleSize = moduleSize;
    o.quietZone = 4.0f;
    o.rotationDeg = 12.0f;
    o.blurSigma = 0.8f;
    BoundaryScene s;
    s.grey = Render(LoadDumpFixture(fixture), o);
    // The picture turned clockwise by 12 degrees has its sides at -12, the same square
    // sides as 78 degrees.
    s.region = RegionAroundCorners(s.grey.corners, 78.0f * kVXPiF / 180.0f);
    return s;
}

void BM_BoundaryAtThresholds(benchmark::State& state, const char* fixture, float moduleSize, bool keep) {
    BoundaryScene s = Scene(fixture, moduleSize);
    std::unique_ptr<VXImage, void (*)(VXImage*)> image(VXNewImageView(s.grey.pixels.data(), s.grey.width,
                                                                      s.grey.height),
                                                       VXReleaseImage);
    NSVexilon::Config config;
    const int thresholds[] = {128, 153, 103};
    for (auto _ : state) {
        VXBoundarySides kept;
        int found = 0;
        for (const int t : thresholds) {
            VXRegion region = s.region;
            found += VXCommon2D::DetectBoundaries(&config, image.get(), &region, 12.5f, t, -1, keep ? &kept : nullptr)
                         .aligned;
        }
        if (found == 0) {
            state.SkipWithError("no boundary fitted");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK_CAPTURE(BM_BoundaryAtThresholds, qr_v2_kept, "qr-v2-L-m0-numeric", 4.0f, true);
BENCHMARK_CAPTURE(BM_BoundaryAtThresholds, qr_v2_afresh, "qr-v2-L-m0-numeric", 4.0f, false);
BENCHMARK_CAPTURE(BM_BoundaryAtThresholds, qr_v7_kept, "qr-v7-L-m4-utf8", 6.0f, true);
BENCHMARK_CAPTURE(BM_BoundaryAtThresholds, qr_v7_afresh, "qr-v7-L-m4-utf8", 6.0f, false);

}  // namespace
