// PDF417 pre-location on one region: a rendered symbol of ten data columns at each
// strip count the decoding speeds use, and a whole five-symbol frame taken as one
// region, where every bar edge of the 1D symbols is traced too.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/VXPi.h"
#include "imaging/VXImageProcessing.h"
#include "pdf417/VXGetPDFColumns.h"
#include "pdf417/VXPDFLines.h"
#include "support/FiveSymbolFrame.h"
#include "support/PreLocationScene.h"
#include "support/Regions.h"

namespace {

void BM_PreLocationSymbol(benchmark::State& state) {
    RenderOptions options;
    options.moduleSize = 3.0f;
    options.rotationDeg = 10.0f;
    options.blurSigma = 0.6f;
    std::unique_ptr<PreLocationScene> scene = MakePreLocationScene("pdf417-cols10", options);
    VXRegion region = scene->region;
    size_t lines = 0;
    for (auto _ : state) {
        const std::vector<VXPDFPreLocation> found = VXGetPDFColumns(
            scene->Gray(), scene->Angles(), scene->Magnitudes(), region, region.angle, static_cast<int>(state.range(0)));
        lines = found.empty() ? 0 : found.back().lines.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["traced"] = static_cast<double>(
        VXFindNormalLines(scene->Gray(), scene->Angles(), scene->Magnitudes(), region, region.angle,
                          static_cast<int>(state.range(0)))
            .size());
}
BENCHMARK(BM_PreLocationSymbol)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_PreLocationWholeFrame(benchmark::State& state) {
    SymbolFrame frame = MakeFiveSymbolFrame();
    VXImage* view = VXNewImageView(frame.pixels.data(), frame.width, frame.height);
    std::unique_ptr<VXImageProcessingResult> processed(
        VXImageProcessing::ProcessImage(view, 0, VXPreprocessingOptions()));
    VXReleaseImage(view);
    VXImagesSet* set = processed->set;
    VXRegion region = RegionBox(0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height), 1, 0.9f,
                                kVXPiF / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            VXGetPDFColumns(set->fixed[0], set->angles[0], set->magnitudes[0], region, region.angle, 3).data());
    }
    state.counters["traced"] = static_cast<double>(
        VXFindNormalLines(set->fixed[0], set->angles[0], set->magnitudes[0], region, region.angle, 3).size());
}
BENCHMARK(BM_PreLocationWholeFrame)->Unit(benchmark::kMillisecond);

// The worst case: a wide frame of fine stripes, where every stroke is a long
// straight edge. The number of traced lines is capped, which bounds the pairwise
// clean-up stages.
void BM_PreLocationStripes(benchmark::State& state) {
    const int width = 4096, height = 1024;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * (height + 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = (x / 3) % 2 ? 40 : 210;
    VXImage* view = VXNewImageView(pixels.data(), width, height);
    std::unique_ptr<VXImageProcessingResult> processed(
        VXImageProcessing::ProcessImage(view, 0, VXPreprocessingOptions()));
    VXReleaseImage(view);
    VXImagesSet* set = processed->set;
    VXRegion region = RegionBox(0, 0, width, height, 1, 0.9f, kVXPiF / 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            VXGetPDFColumns(set->fixed[0], set->angles[0], set->magnitudes[0], region, region.angle, 3).data());
    }
    state.counters["traced"] = static_cast<double>(
        VXFindNormalLines(set->fixed[0], set->angles[0], set->magnitudes[0], region, region.angle, 3).size());
}
BENCHMARK(BM_PreLocationStripes)->Unit(benchmark::kMillisecond);

}  // namespace
