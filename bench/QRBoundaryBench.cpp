// The QR boundary road on rendered symbols with one finder inked over (a QR symbol's
// bottom-left one, so that no finder triplet forms; a Micro QR symbol's only one):
// growing the outline from the symbol's region, then the grid analysis, sampling and
// decoding of its candidates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "core/VXImage.h"
#include "core/VXRectangles.h"
#include "records/Config.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "support/SpoiltSymbols.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"

namespace {

// The symbol turned by 10 degrees, with a finder one dark square.
GreyImage Smudged(const char* fixture, float moduleSize, bool micro) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    GreyImage g = Render(m, ViewOptions({"turned 10", 10.0f, false, false}, moduleSize, 6.0f));
    PaintModules(g, 0, micro ? 0 : m.width - 7, 7, 7, 0);
    return g;
}

void BM_QRBoundaryRoad(benchmark::State& state, const char* fixture, float moduleSize, bool micro) {
    GreyImage g = Smudged(fixture, moduleSize, micro);
    std::unique_ptr<VXImage, void (*)(VXImage*)> image(VXNewImageView(g.pixels.data(), g.width, g.height),
                                                       VXReleaseImage);
    // The region the localiser gives: the symbol's box and a little more, at the
    // angle of its sides.
    VXRegion region = RegionAroundCorners(g.corners, 1.396263f);
    NSVexilon::Config config;
    config.Enable(micro ? NSVexilon::QRMicro : NSVexilon::QR);
    for (auto _ : state) {
        Boundary2DResult boundary = VXCommon2D::DetectBoundaries(&config, image.get(), &region, 25.0f, 128, -1);
        int read = 0;
        if (boundary.found != 0 && boundary.aligned != 0) {
            QR qr(image.get(), boundary, &config);
            read = qr.DecodeByBoundary(boundary);
        }
        if (read != 1) {
            state.SkipWithError("did not read the symbol");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_QRBoundaryRoad, v1, "qr-v1-M-m1-alnum", 4.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRBoundaryRoad, v2, "qr-v2-Q-m2-byte", 5.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRBoundaryRoad, v7, "qr-v7-L-m4-utf8", 8.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRBoundaryRoad, v10, "qr-v10-H-m3-kanji", 8.0f, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRBoundaryRoad, M2, "microqr-m2-L-m1", 4.0f, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRBoundaryRoad, M4, "microqr-m4-Q-m3", 4.0f, true)->Unit(benchmark::kMillisecond);

}  // namespace
