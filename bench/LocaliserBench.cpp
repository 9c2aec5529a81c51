// The block-grid localiser on level 0 of the five-symbol working frame (1280 x 768):
// the per-pixel histogram pass and everything after it on blocks.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/VXImage.h"
#include "imaging/BarcodeRegions.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "support/FiveSymbolFrame.h"

namespace {

// Holds the two gradient images the localiser takes as input, computed in the constructor so that
// a benchmark building one before its loop leaves that cost out of the timing.
struct Level {
    VXImage* angles = nullptr;
    VXImage* magnitudes = nullptr;
    explicit Level(const SymbolFrame& frame) {
        VXImage* grey = VXNewImage(frame.width, frame.height);
        // A single copy of width x height bytes (983,040 for 1280 x 768) relies on the image's
        // rows lying back to back without padding.
        std::memcpy(grey->data, frame.pixels.data(), static_cast<size_t>(frame.width) * frame.height);
        angles = VXNewImage(frame.width, frame.height);
        magnitudes = VXNewImage(frame.width, frame.height);
        VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(grey, angles, magnitudes, 1);
        VXReleaseImage(grey);
    }
    ~Level() {
        VXReleaseImage(angles);
        VXReleaseImage(magnitudes);
    }
    // The destructor releases both images, so a copied Level would release them a second time.
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
};

void BM_LocaliserFiveSymbolFrame(benchmark::State& state) {
    Level level(MakeFiveSymbolFrame());
    size_t regions = 0;
    for (auto _ : state) {
        const std::vector<VXRegion> found = BarcodeRegions::VX_GetRegionsFromImage(level.angles, level.magnitudes, 12, nullptr);
        // Overwritten on every pass, so the counter reports one search's region count, not a sum
        // that grows with the iterations.
        regions = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_LocaliserFiveSymbolFrame)->Unit(benchmark::kMillisecond);

// Same call and arguments as the benchmark above, so only the frame differs between the two.
void BM_LocaliserBlankFrame(benchmark::State& state) {
    Level level(MakeBlankFrame());
    for (auto _ : state) {
        benchmark::DoNotOptimize(BarcodeRegions::VX_GetRegionsFromImage(level.angles, level.magnitudes, 12, nullptr));
    }
}
BENCHMARK(BM_LocaliserBlankFrame)->Unit(benchmark::kMillisecond);

}  // namespace
