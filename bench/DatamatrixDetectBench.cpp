// Data Matrix reading through the decode entry point: the corpus's camera frames, and
// rendered symbols (a small and a large square, a rectangle) turned by 10 degrees.
#include <benchmark/benchmark.h>

#include <cstdint>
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

}  // namespace
