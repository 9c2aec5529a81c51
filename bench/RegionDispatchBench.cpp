// What the region dispatch costs on a small frame, with the default configuration
// (every symbology, Normal speed): the corpus's first clean QR image (123 x 123 px, one
// symbol that the QR road reads) and the first picture without any barcode
// (photos/falsepositives-1), where every decoder's own attempt and every fallback
// runs and reads nothing. Only DecodeRegions is timed (the whole-frame pass included
// where it runs); the working image and its preprocessing are made again, untimed,
// for every iteration, since decoding paints found symbols out of them. Counter:
// symbols, read per iteration. The corpus lies beside the project (shared/corpus) or
// where VEXILON_CORPUS points; without it the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "engine/DecoderFamilies.h"
#include "engine/FrameDispatch.h"
#include "engine/FrameInput.h"
#include "records/Config.h"

namespace {
namespace region_dispatch_bench {

using Frame = vxbench::CameraFrame;

const Frame* FrameOf(int which) {
    static const std::vector<Frame> qr = vxbench::CorpusFrames("QR", "clean");
    static const std::vector<Frame> noBarcode = vxbench::FolderFrames("photos/falsepositives-1");
    const std::vector<Frame>& set = which == 0 ? qr : noBarcode;
    return set.empty() ? nullptr : &set.front();
}

void RegionDispatch(benchmark::State& state) {
    const Frame* frame = FrameOf(static_cast<int>(state.range(0)));
    if (frame == nullptr) return state.SkipWithError("no shared corpus");
    static NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
    size_t symbols = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> copy = frame->pixels;  // the library may change the frame in place
        VXImagePtr working;
        {
            VXImagePtr view = VXMakeFrameView(copy.data(), frame->width, frame->height, *config);
            working = VXMakeWorkingImage(view.get());
        }
        std::unique_ptr<VXImageProcessingResult> processed(VXFamilies().Preprocess(working.get(), 0, config));
        working.reset();
        state.ResumeTiming();
        const std::vector<BaseResult> results = DecodeRegions(config, processed.get(), frame->width, frame->height);
        benchmark::DoNotOptimize(results.data());
        symbols = results.size();
    }
    state.SetLabel(state.range(0) == 0 ? "gen/QR/01 clean" : "falsepositives-1, first picture");
    state.counters["symbols"] = static_cast<double>(symbols);
}

// Argument: 0 the small clean QR frame, 1 the frame without any barcode.
BENCHMARK(RegionDispatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace region_dispatch_bench
}  // namespace
