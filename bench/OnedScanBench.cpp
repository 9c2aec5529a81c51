// The 1D scan of one region: start search, grouping, expansion, following, chains and
// decoding.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/VXImage.h"
#include "oned/OnedMain.h"
#include "support/Rasterizer.h"

namespace {

// Scans one region holding the rendered fixture with the given symbologies enabled, at
// the given decoding speed and VIN setting; counts what it reads.
void ScanRendered(benchmark::State& state, const char* fixture, const std::vector<VXSymbology>& symbologies, int speed,
                  int vin) {
    RenderOptions o;
    o.moduleSize = 3;
    o.barHeight = 20;
    GreyImage g = Render(LoadDumpFixture(fixture), o);
    VXImage* image = VXNewImageView(g.pixels.data(), g.width, g.height);
    VXRegion region;
    for (int k = 0; k < 4; ++k) region.corners[k] = g.corners[k];
    NSVexilon::Config config;
    config.decodingSpeed = speed;
    config.enableVINRestrictions = vin;
    size_t read = 0;
    for (auto _ : state) {
        OnedMain scan(image, &region, symbologies, &config);
        scan.Scan();
        read += scan.results.size();
        benchmark::DoNotOptimize(scan.results);
    }
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    VXReleaseImage(image);
}

// A region holding a Code 128 symbol, at each decoding speed and in VIN mode (twice the
// lines and thresholds).
void BM_OnedScanCode128(benchmark::State& state) {
    ScanRendered(state, "code128-mixed", {VXSymbologyCode128}, static_cast<int>(state.range(0)),
                 static_cast<int>(state.range(1)));
}
BENCHMARK(BM_OnedScanCode128)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The 1D scan of one region holding a Codabar symbol with every wide/narrow symbology
// enabled, at each decoding speed: each decoder walks every scan line for its starts
// at every threshold, follows what it finds and probes the blocks it grows.
void BM_OnedScanWideNarrow(benchmark::State& state) {
    ScanRendered(state, "codabar-mixed",
                 {VXSymbologyCodabar, VXSymbologyCode11, VXSymbologyCode25, VXSymbologyCode39,
                  VXSymbologyInterleaved25, VXSymbologyMsi, VXSymbologyTelepen},
                 static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_OnedScanWideNarrow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The 1D scan of one region holding an EAN-13 symbol with the UPC/EAN symbologies and
// the modular ones enabled, at each decoding speed: the start walks of both kinds over
// every scan line and threshold.
void BM_OnedScanUpcEan(benchmark::State& state) {
    ScanRendered(state, "ean13-5901234123457",
                 {VXSymbologyUpcA, VXSymbologyUpcE, VXSymbologyEan13, VXSymbologyEan8, VXSymbologyCode128,
                  VXSymbologyCode93},
                 static_cast<int>(state.range(0)), 0);
}
BENCHMARK(BM_OnedScanUpcEan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
