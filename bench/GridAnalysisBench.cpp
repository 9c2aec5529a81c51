// Grid analysis time on rendered symbols: the module count and the road it leads to
// (QR or Micro QR finder tests, or the Data Matrix size verification, also run on a QR
// symbol), from the symbol's outline (QR) or one module inside it (Data Matrix, as the
// counting expects).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/VXImage.h"
#include "records/Symbologies.h"
#include "support/Rasterizer.h"
#include "twod/VXCommon2D.h"

namespace {

struct GridScene {
    GreyImage grey;
    std::unique_ptr<VXImage, void (*)(VXImage*)> image{nullptr, VXReleaseImage};
    Boundary2DResult boundary;
};

GridScene MakeScene(const std::string& fixture, float module, float turn, float inset) {
    GridScene s;
    const ModuleMatrix m = LoadDumpFixture(fixture);
    RenderOptions o;
    o.moduleSize = module;
    o.quietZone = 4.0f;
    o.rotationDeg = turn;
    s.grey = Render(m, o);
    s.image.reset(VXNewImageView(s.grey.pixels.data(), s.grey.width, s.grey.height));
    const float lo = inset, hi = static_cast<float>(m.width) - inset;
    const float cx[4] = {lo, hi, hi, lo}, cy[4] = {lo, lo, hi, hi};
    for (int k = 0; k < 4; ++k) {
        s.boundary.quad.corners[k] = s.grey.MapModule(cx[k], cy[k]);
        s.boundary.quad.corners[k].x -= 0.5f;
        s.boundary.quad.corners[k].y -= 0.5f;
    }
    s.boundary.found = 1;
    s.boundary.polarity = 0;
    return s;
}

void BM_AnalyzeGrid(benchmark::State& state, const char* fixture, float module, float turn, float inset,
                    std::vector<NSVexilon::BarcodeType> types) {
    GridScene s = MakeScene(fixture, module, turn, inset);
    int found = 0;
    for (auto _ : state) {
        const Boundary2DResult r = VXCommon2D::AnalyzeGrid(s.boundary, s.image.get(), types, 128);
        found += r.found;
        benchmark::DoNotOptimize(r.columns);
    }
    if (found == 0) state.SkipWithError("nothing found: the scene no longer shows a symbol");
}

const std::vector<NSVexilon::BarcodeType> kQR = {NSVexilon::QR, NSVexilon::QRMicro};
const std::vector<NSVexilon::BarcodeType> kDM = {NSVexilon::Datamatrix};

}  // namespace

BENCHMARK_CAPTURE(BM_AnalyzeGrid, micro_qr_m4, "microqr-m4-L-m1", 6.0f, 12.0f, 0.0f, kQR)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyzeGrid, qr_v2, "qr-v2-Q-m2-byte", 6.0f, 12.0f, 0.0f, kQR)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyzeGrid, datamatrix_24, "dm-24x24", 6.0f, 12.0f, 1.0f, kDM)->Unit(benchmark::kMicrosecond);
// A QR symbol's grid put to the Data Matrix size check: every orientation and shift of
// the fixed pattern is scored before the counted grid is kept unverified.
BENCHMARK_CAPTURE(BM_AnalyzeGrid, datamatrix_check_on_qr_v2, "qr-v2-Q-m2-byte", 6.0f, 12.0f, 0.0f, kDM)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyzeGrid, datamatrix_40, "dm-40x40", 6.0f, 0.0f, 1.0f, kDM)->Unit(benchmark::kMicrosecond);
