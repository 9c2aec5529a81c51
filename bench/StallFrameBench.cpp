// Label frames of linear symbols with text, dark and grey patches and JPEG noise, as
// scripts/make-stall-frames draws them (one kind per linear symbology, 0.2 to 2
// megapixels, JPEG quality 10 to 40): the frames whose black patches once made the dot
// search of DotCode take minutes. Write them with
//     scripts/make-stall-frames DIR
// and point VEXILON_STALL_FRAMES at DIR; without it the benchmarks are skipped.
//
// StallFrames: every frame of one kind through the decode entry point with every
// symbology enabled, at each speed (time per image). StallFrameDotcode: DotCode alone
// over the whole of every frame's working image (level 0), at each speed; counters: its
// blocks, the quality tests of their dots, the lattice searches, their probes and the
// probes' quality tests per image, and the most quality tests one block made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "core/VXRectangles.h"
#include "dotcode/Dotcode.h"
#include "records/Config.h"

namespace {
namespace stall_bench {

const char* const kKinds[] = {"code128",  "code93",     "code39",      "code32",        "codabar", "code11",
                              "msi",      "upca",       "upce",        "ean13",         "ean8",    "code25",
                              "iata25",   "matrix25",   "datalogic25", "interleaved25", "itf14",   "telepen"};
constexpr int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));

// The frames of kind kKinds[k] (every frame for k = kKindCount); empty, and the
// benchmark skipped, without VEXILON_STALL_FRAMES.
const std::vector<vxbench::CameraFrame>& Frames(benchmark::State& state, int k) {
    static const std::vector<std::vector<vxbench::CameraFrame>> kinds = [] {
        const char* folder = std::getenv("VEXILON_STALL_FRAMES");
        std::vector<std::vector<vxbench::CameraFrame>> all =
            vxbench::PicturesByKind(folder, {std::begin(kKinds), std::end(kKinds)});
        all.push_back(folder != nullptr ? vxbench::PictureFrames(folder) : std::vector<vxbench::CameraFrame>());
        return all;
    }();
    const std::vector<vxbench::CameraFrame>& frames = kinds[static_cast<size_t>(k)];
    if (frames.empty())
        state.SkipWithError("no stall frames: run scripts/make-stall-frames DIR and set VEXILON_STALL_FRAMES=DIR");
    state.SetLabel(k < kKindCount ? kKinds[k] : "all");
    return frames;
}

// Argument 0: the kind; argument 1: the decoding speed.
void StallFrames(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame>& frames = Frames(state, static_cast<int>(state.range(0)));
    if (!frames.empty()) vxbench::DecodePictures(state, frames, static_cast<int>(state.range(1)));
}
BENCHMARK(StallFrames)->ArgsProduct({benchmark::CreateDenseRange(0, kKindCount - 1, 1), {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

class NoResults : public VXResultSink {
public:
    void Accept(const BaseResult&) override {}
    size_t Count() const override { return 0; }
};

// Argument: the decoding speed.
void StallFrameDotcode(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame>& frames = Frames(state, kKindCount);
    if (frames.empty()) return;
    static NSVexilon::Config* const defaults = NSVexilon::Config::Initialize().GetConfig();
    std::unique_ptr<NSVexilon::Config> config = NSVexilon::Config::Snapshot(*defaults);
    config->decodingSpeed = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<VXImageProcessingResult>> processed;
    std::vector<VXRegion> whole;
    for (const vxbench::CameraFrame& f : frames) {
        processed.push_back(vxbench::PreprocessPicture(f, config.get()));
        VXRegion r = vxbench::WholeFrameRegion(processed.back()->set->grey[0]);
        VXUpdateRegionLimits(&r);
        r.kind = RegionKindWholeROI;
        whole.push_back(r);
    }
    DotcodeWork sum;
    NoResults sink;
    for (auto _ : state) {
        for (size_t i = 0; i < processed.size(); ++i) {
            Dotcode dotcode(processed[i]->set->grey[0], processed[i]->set, &whole[i], config.get(), 1, &sink);
            dotcode.Decode();
            const DotcodeWork& w = dotcode.work;
            sum.blocks += w.blocks;
            sum.blockTests += w.blockTests;
            sum.mostBlockTests = std::max(sum.mostBlockTests, w.mostBlockTests);
            sum.searches += w.searches;
            sum.walkProbes += w.Probes();
            sum.latticeTests += w.latticeTests;
        }
    }
    const double images = static_cast<double>(state.iterations() * processed.size());
    state.counters["blocks"] = static_cast<double>(sum.blocks) / images;
    state.counters["block tests"] = static_cast<double>(sum.blockTests) / images;
    state.counters["most in a block"] = static_cast<double>(sum.mostBlockTests);
    state.counters["searches"] = static_cast<double>(sum.searches) / images;
    state.counters["probes"] = static_cast<double>(sum.walkProbes) / images;
    state.counters["probe tests"] = static_cast<double>(sum.latticeTests) / images;
    state.counters["time/image"] =
        benchmark::Counter(images, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(StallFrameDotcode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace stall_bench
}  // namespace
