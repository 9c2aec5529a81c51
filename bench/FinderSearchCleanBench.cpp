// The finder search alone on the small clean frames: every clean image of one
// symbology as the engine's working image, searched over the whole frame at the
// Normal thresholds and row step for QR finders and both bullseyes. DotCode's fields
// of dots bring many candidates the checks refuse; QR, Micro QR and Aztec frames
// those they accept.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "core/VXGeometry.h"
#include "engine/FrameInput.h"
#include "twod/VXCommon2D.h"

namespace {
namespace finder_search_clean_bench {

void BM_FinderSearchClean(benchmark::State& state, const char* symbology) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, symbology);
    if (frames.empty()) return;
    NSVexilon::Config config;
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<VXImagePtr> working;
    std::vector<VXRegion> whole;
    for (const vxbench::CameraFrame& f : frames) {
        pixels.push_back(f.pixels);
        VXImagePtr view = VXMakeFrameView(pixels.back().data(), f.width, f.height, config);
        working.push_back(VXMakeWorkingImage(view.get()));
        VXRegion r;
        const float right = static_cast<float>(f.width - 1), bottom = static_cast<float>(f.height - 1);
        r.corners[0] = VXMakePoint(0.0f, 0.0f);
        r.corners[1] = VXMakePoint(right, 0.0f);
        r.corners[2] = VXMakePoint(right, bottom);
        r.corners[3] = VXMakePoint(0.0f, bottom);
        whole.push_back(r);
    }
    size_t found = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < working.size(); ++i) {
            const std::vector<VXFinder> finders = VXCommon2D::SearchForFinderPatternsInRegion(
                whole[i], working[i].get(), {128, 198, 58, 163, 93},
                FINDER_AZTEC | FINDER_AZTEC_COMPACT | FINDER_QR, 2);
            found += finders.size();
        }
    }
    state.SetLabel(symbology);
    state.counters["finders"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["time/image"] = benchmark::Counter(static_cast<double>(state.iterations() * working.size()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_FinderSearchClean, dotcode, "Dotcode")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinderSearchClean, qr, "QR")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinderSearchClean, micro_qr, "QRMicro")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FinderSearchClean, aztec, "Aztec")->Unit(benchmark::kMicrosecond);

}  // namespace finder_search_clean_bench
}  // namespace
