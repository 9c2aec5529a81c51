// Data Matrix reading through the decode entry point: the corpus's camera frames,
// rendered symbols (a small and a large square, a rectangle) turned by 10 degrees, and
// the attempt on the clean images of other symbologies, which hold no Data Matrix.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "support/Rasterizer.h"

namespace {

void BM_DatamatrixCamera(benchmark::State& s) { vxbench::DecodeCamera(s, "Datamatrix", NSVexilon::Datamatrix); }
BENCHMARK(BM_DatamatrixCamera)->Unit(benchmark::kMillisecond);

void BM_DatamatrixRendered(benchmark::State& state, const char* fixture) {
    RenderOptions o;
    o.moduleSize = 4.0f;
    o.rotationDeg = 10.0f;
    const GreyImage g = Render(LoadDumpFixture(fixture), o);
    NSVexilon::Config config;
    config.Enable(NSVexilon::Datamatrix);
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        pixels = g.pixels;
        const std::vector<BaseResult> results = Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
        if (results.size() != 1) {
            state.SkipWithError("did not read the symbol");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_DatamatrixRendered, square16, "dm-16x16")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatamatrixRendered, square64, "dm-64x64")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatamatrixRendered, rect16x48, "dm-16x48")->Unit(benchmark::kMillisecond);

// Data Matrix alone on the clean images of another symbology (kOthers[range(0)]): its
// attempt on regions that hold no Data Matrix (boundaries grown and counted, grids
// analysed, readings refused by the error correction), which every configuration that
// keeps Data Matrix enabled pays on such frames. Nothing is read.
const char* const kOthers[] = {"QR", "QRMicro", "Aztec", "AztecCompact", "Dotcode", "Code128", "Ean13"};

void BM_DatamatrixOnOtherSymbols(benchmark::State& state) {
    const std::string symbology = kOthers[state.range(0)];
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, symbology);
    if (frames.empty()) return;
    NSVexilon::Config config;
    config.Enable(NSVexilon::Datamatrix);
    state.SetLabel(symbology);
    vxbench::DecodeFrames(state, frames, config);
}
BENCHMARK(BM_DatamatrixOnOtherSymbols)
    ->DenseRange(0, static_cast<int>(std::size(kOthers)) - 1, 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
