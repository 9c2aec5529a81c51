// Frames holding no symbol but a regular texture, the worst case of the finder
// searches: checkerboards, grids of lines, random module matrices, dot fields and
// stripes as scripts/make-textures draws them (cells of 2 to 12 px, frames of 200 to
// 1000 px a side, some turned, blurred or noisy). Write them with
//     scripts/make-textures DIR
// and point VEXILON_TEXTURES at DIR; without it the benchmarks are skipped.
//
// TextureFrames: every frame of one kind through the decode entry point with every
// symbology enabled, at each speed (time per image). TextureFinderSearch: the finder
// search alone over each frame of one kind, on the working image the engine hands it
// (level 0, illumination-corrected), with the Normal thresholds, row step and checks per
// tile; counters: bullseye and QR checks made and left out per image.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "engine/RegionDispatch.h"
#include "records/Config.h"
#include "twod/VXCommon2D.h"

namespace {
namespace texture_bench {

const char* const kKinds[] = {"checker", "grid", "modules", "dots", "stripes"};

// The frames of kind kKinds[k]; empty (and the benchmark skipped) without VEXILON_TEXTURES.
const std::vector<vxbench::CameraFrame>& Frames(benchmark::State& state, int k) {
    static const std::vector<std::vector<vxbench::CameraFrame>> kinds =
        vxbench::PicturesByKind(std::getenv("VEXILON_TEXTURES"), {std::begin(kKinds), std::end(kKinds)});
    const std::vector<vxbench::CameraFrame>& frames = kinds[static_cast<size_t>(k)];
    if (frames.empty())
        state.SkipWithError("no texture frames: run scripts/make-textures DIR and set VEXILON_TEXTURES=DIR");
    state.SetLabel(kKinds[k]);
    return frames;
}

// Argument 0: the kind; argument 1: the decoding speed.
void TextureFrames(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame>& frames = Frames(state, static_cast<int>(state.range(0)));
    if (!frames.empty()) vxbench::DecodePictures(state, frames, static_cast<int>(state.range(1)));
}
BENCHMARK(TextureFrames)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Argument: the kind.
void TextureFinderSearch(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame>& frames = Frames(state, static_cast<int>(state.range(0)));
    if (frames.empty()) return;
    static NSVexilon::Config* const config = NSVexilon::Config::Initialize().GetConfig();
    std::vector<std::unique_ptr<VXImageProcessingResult>> processed;
    std::vector<VXRegion> whole;
    for (const vxbench::CameraFrame& f : frames) {
        processed.push_back(vxbench::PreprocessPicture(f, config));
        whole.push_back(vxbench::WholeFrameRegion(processed.back()->set->fixed[0]));
    }
    VXFinderSearchCounts counts;
    for (auto _ : state) {
        for (size_t i = 0; i < processed.size(); ++i) {
            const std::vector<VXFinder> finders = VXCommon2D::SearchForFinderPatternsInRegion(
                whole[i], processed[i]->set->fixed[0], {128, 198, 58, 163, 93},
                FINDER_AZTEC | FINDER_AZTEC_COMPACT | FINDER_QR, 2, VXFinderChecksPerTile(NSVexilon::Normal), &counts);
            benchmark::DoNotOptimize(finders.data());
        }
    }
    const double images = static_cast<double>(state.iterations() * processed.size());
    state.counters["bullseye checks"] = static_cast<double>(counts.bullseyeChecks) / images;
    state.counters["QR checks"] = static_cast<double>(counts.qrChecks) / images;
    state.counters["left out"] = static_cast<double>(counts.skipped) / images;
    state.counters["time/image"] =
        benchmark::Counter(images, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(TextureFinderSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace texture_bench
}  // namespace
