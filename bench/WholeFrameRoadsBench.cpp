// What the pass of the 2D roads over the whole region of interest costs on frames
// without a 2D region: the pictures without any barcode (photos/falsepositives-1) and
// the corpus's camera frames (1280 x 720), each with the default configuration (every
// symbology, Normal speed). Counters: road_ms, the decode road per frame with the pass
// where it runs; pass_ms, the pass per frame (averaged over every frame of the set);
// share_pct, what the pass adds to the road without it. The corpus lies beside the
// project (shared/corpus) or where VEXILON_CORPUS points; without it the benchmark is
// skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "engine/DecoderFamilies.h"
#include "engine/FrameDispatch.h"
#include "engine/FrameInput.h"
#include "engine/WholeFrameRoads.h"
#include "records/Config.h"

namespace {
namespace whole_frame_roads_bench {

using Frame = vxbench::CameraFrame;

const std::vector<Frame>& FramesOf(int set) {
    static const std::vector<Frame> noBarcode = vxbench::FolderFrames("photos/falsepositives-1");
    static const std::vector<Frame> camera = vxbench::CameraFrames("");
    return set == 0 ? noBarcode : camera;
}

NSVexilon::Config* DefaultConfig() {
    static NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
    return config;
}

// Per frame, the decode road as the entry point runs it (working image,
// preprocessing, region dispatch with the pass where it runs), then, where the pass
// ran, the pass once more on the same images: timed one right after the other, the two
// see the same load on the machine, and the second is the pass's cost.
void WholeFramePassShare(benchmark::State& state) {
    const std::vector<Frame>& frames = FramesOf(static_cast<int>(state.range(0)));
    if (frames.empty()) return state.SkipWithError("no shared corpus");
    NSVexilon::Config* config = DefaultConfig();
    using Clock = std::chrono::steady_clock;
    double road = 0.0, pass = 0.0;  // seconds
    size_t passes = 0;
    for (auto _ : state) {
        passes = 0;
        for (const Frame& f : frames) {
            const Clock::time_point start = Clock::now();
            std::vector<uint8_t> copy = f.pixels;  // the library may change the frame in place
            VXImagePtr working;
            {
                VXImagePtr view = VXMakeFrameView(copy.data(), f.width, f.height, *config);
                working = VXMakeWorkingImage(view.get());
            }
            std::unique_ptr<VXImageProcessingResult> processed(VXFamilies().Preprocess(working.get(), 0, config));
            working.reset();
            std::vector<BaseResult> results = DecodeRegions(config, processed.get(), f.width, f.height);
            const Clock::time_point decoded = Clock::now();
            if (results.empty() && VXWantsWholeFrameRoads(*config, processed->regions, results)) {
                ++passes;
                VXRunWholeFrameRoads(config, processed->set, &results);
            }
            const Clock::time_point again = Clock::now();
            road += std::chrono::duration<double>(decoded - start).count();
            pass += std::chrono::duration<double>(again - decoded).count();
        }
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(frames.size());
    state.SetLabel(state.range(0) == 0 ? "falsepositives-1" : "camera frames");
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["road_ms"] = 1000.0 * road / n;
    state.counters["pass_ms"] = 1000.0 * pass / n;
    state.counters["share_pct"] = road > pass ? 100.0 * pass / (road - pass) : 0.0;
}

// Argument: 0 the frames without any barcode, 1 the camera frames.
BENCHMARK(WholeFramePassShare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace whole_frame_roads_bench
}  // namespace
