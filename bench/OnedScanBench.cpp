// The 1D scan of one region: start search, grouping, expansion, following, chains and
// decoding.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/VXImage.h"
#include "oned/OnedMain.h"
#include "support/Rasterizer.h"

namespace {

// A region holding a Code 128 symbol, at each decoding speed and in VIN mode (twice the
// lines and thresholds).
void BM_OnedScanCode128(benchmark::State& state) {
    RenderOptions o;
    o.moduleSize = 3;
    o.barHeight = 20;
    GreyImage g = Render(LoadDumpFixture("code128-mixed"), o);
    VXImage* image = VXNewImageView(g.pixels.data(), g.width, g.height);
    VXRegion region;
    for (int k = 0; k < 4; ++k) region.corners[k] = g.corners[k];
    NSVexilon::Config config;
    config.decodingSpeed = static_cast<int>(state.range(0));
    config.enableVINRestrictions = static_cast<int>(state.range(1));
    size_t read = 0;
    for (auto _ : state) {
        OnedMain scan(image, &region, {VXSymbologyCode128}, &config);
        scan.Scan();
        read += scan.results.size();
        benchmark::DoNotOptimize(scan.results);
    }
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    VXReleaseImage(image);
}
BENCHMARK(BM_OnedScanCode128)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The 1D scan of one region holding a Codabar symbol with every wide/narrow symbology
// enabled, at each decoding speed: each decoder walks every scan line for its starts
// at every threshold, follows what it finds and probes the blocks it grows.
void BM_OnedScanWideNarrow(benchmark::State& state) {
    RenderOptions o;
    o.moduleSize = 3;
    o.barHeight = 20;
    GreyImage g = Render(LoadDumpFixture("codabar-mixed"), o);
    VXImage* image = VXNewImageView(g.pixels.data(), g.width, g.height);
    VXRegion region;
    for (int k = 0; k < 4; ++k) region.corners[k] = g.corners[k];
    NSVexilon::Config config;
    config.decodingSpeed = static_cast<int>(state.range(0));
    const std::vector<VXSymbology> wideNarrow = {VXSymbologyCodabar, VXSymbologyCode11,       VXSymbologyCode25,
                                                 VXSymbologyCode39,  VXSymbologyInterleaved25, VXSymbologyMsi,
                                                 VXSymbologyTelepen};
    size_t read = 0;
    for (auto _ : state) {
        OnedMain scan(image, &region, wideNarrow, &config);
        scan.Scan();
        read += scan.results.size();
        benchmark::DoNotOptimize(scan.results);
    }
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    VXReleaseImage(image);
}
BENCHMARK(BM_OnedScanWideNarrow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
