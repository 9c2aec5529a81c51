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
#include <memory>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "engine/DecoderFamilies.h"
#include "engine/FrameInput.h"
#include "engine/RegionDispatch.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "twod/VXCommon2D.h"

namespace {
namespace texture_bench {

const char* const kKinds[] = {"checker", "grid", "modules", "dots", "stripes"};

// The frames of kind kKinds[k]; empty (and the benchmark skipped) without VEXILON_TEXTURES.
const std::vector<vxbench::CameraFrame>& Frames(benchmark::State& state, int k) {
    static std::vector<std::vector<vxbench::CameraFrame>> kinds = [] {
        std::vector<std::vector<vxbench::CameraFrame>> all;
        const char* folder = std::getenv("VEXILON_TEXTURES");
        for (const char* kind : kKinds)
            all.push_back(folder != nullptr ? vxbench::PictureFrames(folder, std::string(kind) + "-")
                                            : std::vector<vxbench::CameraFrame>());
        return all;
    }();
    const std::vector<vxbench::CameraFrame>& frames = kinds[static_cast<size_t>(k)];
    if (frames.empty())
        state.SkipWithError("no texture frames: run scripts/make-textures DIR and set VEXILON_TEXTURES=DIR");
    state.SetLabel(kKinds[k]);
    return frames;
}

// Argument 0: the kind; argument 1: the decoding speed.
void TextureFrames(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame>& frames = Frames(state, static_cast<int>(state.range(0)));
    if (frames.empty()) return;
    static NSVexilon::Config* const defaults = NSVexilon::Config::Initialize().GetConfig();
    std::unique_ptr<NSVexilon::Config> config = NSVexilon::Config::Snapshot(*defaults);
    config->decodingSpeed = static_cast<int>(state.range(1));
    size_t images = 0, symbols = 0;
    for (auto _ : state) {
        for (const vxbench::CameraFrame& f : frames) {
            std::vector<uint8_t> pixels = f.pixels;  // auto-levels works in place
            symbols += Vexilon::DecodeImageMemory(config.get(), pixels.data(), f.width, f.height).size();
            ++images;
        }
    }
    state.counters["symbols"] = static_cast<double>(symbols) / static_cast<double>(state.iterations());
    state.counters["time/image"] =
        benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(TextureFrames)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// Argument: the kind.
void TextureFinderSearch(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame>& frames = Frames(state, static_cast<int>(state.range(0)));
    if (frames.empty()) return;
    static NSVexilon::Config* const config = NSVexilon::Config::Initialize().GetConfig();
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::unique_ptr<VXImageProcessingResult>> processed;
    std::vector<VXRegion> whole;
    for (const vxbench::CameraFrame& f : frames) {
        pixels.push_back(f.pixels);
        VXImagePtr view = VXMakeFrameView(pixels.back().data(), f.width, f.height, *config);
        VXImagePtr working = VXMakeWorkingImage(view.get());
        processed.emplace_back(VXFamilies().Preprocess(working.get(), 0, config));
        const VXImage* fixed = processed.back()->set->fixed[0];
        const float right = static_cast<float>(VXFrameColumns(fixed) - 1);
        const float bottom = static_cast<float>(VXFrameRows(fixed) - 1);
        VXRegion r;
        r.corners[0] = VXMakePoint(0.0f, 0.0f);
        r.corners[1] = VXMakePoint(right, 0.0f);
        r.corners[2] = VXMakePoint(right, bottom);
        r.corners[3] = VXMakePoint(0.0f, bottom);
        whole.push_back(r);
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
