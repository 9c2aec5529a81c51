// The search for the cell of a region that looks most like a matrix symbol, which the
// Data Matrix attempt runs away from a region's middle (up to 128 cells a side) and
// when its growth restarts (up to 16): over the whole of each clean DotCode frame, whose
// dots give most cells many colour changes, and over its middle third.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CorpusCamera.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "twod/datamatrix/DatamatrixDetector.h"

namespace {

void BM_DatamatrixEvidence(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, "Dotcode");
    if (frames.empty()) return;
    const int maxCells = static_cast<int>(state.range(0));
    std::vector<VXImage*> images;
    std::vector<std::vector<VXPoint>> areas;
    for (const vxbench::CameraFrame& f : frames) {
        images.push_back(VXNewImageView(const_cast<uint8_t*>(f.pixels.data()), f.width, f.height));
        const float w = static_cast<float>(f.width - 1), h = static_cast<float>(f.height - 1);
        const float x0 = maxCells > 16 ? 0.0f : w / 3.0f, x1 = maxCells > 16 ? w : 2.0f * w / 3.0f;
        const float y0 = maxCells > 16 ? 0.0f : h / 3.0f, y1 = maxCells > 16 ? h : 2.0f * h / 3.0f;
        areas.push_back({VXMakePoint(x0, y0), VXMakePoint(x1, y0), VXMakePoint(x1, y1), VXMakePoint(x0, y1)});
    }
    for (auto _ : state)
        for (size_t k = 0; k < images.size(); ++k) {
            VXPoint centre;
            float side = 0.0f;
            benchmark::DoNotOptimize(DatamatrixDetector::Strongest2DEvidence(images[k], areas[k].data(), 128,
                                                                             maxCells, &centre, &side));
            benchmark::DoNotOptimize(centre);
        }
    for (VXImage* image : images) VXReleaseImage(image);
}
BENCHMARK(BM_DatamatrixEvidence)->Arg(128)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
