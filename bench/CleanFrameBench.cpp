// Small clean frames (one symbol, 100 - 700 px across) through the decode entry point
// with every symbology enabled, as an application that does not narrow its formats
// decodes them: the per-frame cost (preprocessing, buffers, the roads each region is
// worked through) that large frames hide. The 1D roads group times one symbology's
// clean images at each speed; the preprocessing group times the preprocessing of the
// 123 x 123 px QR frame alone and of one clean frame of each 1D symbology as the
// engine hands it over (padded to sides of multiples of 128).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "engine/FrameInput.h"
#include "engine/Vexilon.h"
#include "imaging/VXImageProcessing.h"
#include "records/PreprocessingOptions.h"

namespace {
namespace clean_frame_bench {

const char* const kOned[] = {"UpcA",  "Ean13", "Msi",  "Code11", "Codabar", "Code25",
                             "Interleaved25", "UpcE1", "UpcE", "Ean8", "IATA25", "Datalogic25"};

// A copy of the default configuration (every symbology enabled) at the speed.
std::unique_ptr<NSVexilon::Config> DefaultsAt(int speed) {
    static NSVexilon::Config* const defaults = NSVexilon::Config::Initialize().GetConfig();
    std::unique_ptr<NSVexilon::Config> config = NSVexilon::Config::Snapshot(*defaults);
    config->decodingSpeed = speed;
    return config;
}

// Every clean image of the symbology kOned[range(0)] at decoding speed range(1), all
// symbologies enabled: time per image and how many gave a result.
void BM_CleanOnedRoad(benchmark::State& state) {
    const std::string symbology = kOned[state.range(0)];
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, symbology);
    if (frames.empty()) return;
    const std::unique_ptr<NSVexilon::Config> config = DefaultsAt(static_cast<int>(state.range(1)));
    size_t images = 0, read = 0;
    for (auto _ : state) {
        for (const vxbench::CameraFrame& f : frames) {
            std::vector<uint8_t> pixels = f.pixels;  // auto-levels works in place
            read += Vexilon::DecodeImageMemory(config.get(), pixels.data(), f.width, f.height).empty() ? 0 : 1;
            ++images;
        }
    }
    state.SetLabel(symbology);
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    state.counters["time/image"] =
        benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CleanOnedRoad)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kOned)) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The preprocessing of the first clean QR frame (123 x 123 px): pyramid, gradient
// images and candidate regions, with every symbology enabled.
void BM_CleanSmallFramePreprocessing(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, "QR");
    if (frames.empty()) return;
    const vxbench::CameraFrame& f = frames.front();
    const VXPreprocessingOptions options = VXPreprocessingOptionsFor(DefaultsAt(NSVexilon::Normal).get());
    std::vector<uint8_t> pixels(f.pixels.size());
    for (auto _ : state) {
        pixels = f.pixels;
        VXImage* frame = VXNewImageView(pixels.data(), f.width, f.height);
        std::unique_ptr<VXImageProcessingResult> result(VXImageProcessing::ProcessImage(frame, 0, options));
        benchmark::DoNotOptimize(result->regions.data());
        result.reset();
        VXReleaseImage(frame);
    }
    state.counters["pixels"] = static_cast<double>(f.width) * f.height;
}
BENCHMARK(BM_CleanSmallFramePreprocessing)->Unit(benchmark::kMicrosecond);

// The preprocessing of the first clean frame of the symbology kOned[range(0)] in its
// padded working image, every symbology enabled at Normal: the rows repeated across
// bars and the padding right of and below the frame are part of what it costs.
void BM_CleanOnedFramePreprocessing(benchmark::State& state) {
    const std::string symbology = kOned[state.range(0)];
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, symbology);
    if (frames.empty()) return;
    const vxbench::CameraFrame& f = frames.front();
    const VXPreprocessingOptions options = VXPreprocessingOptionsFor(DefaultsAt(NSVexilon::Normal).get());
    std::vector<uint8_t> pixels = f.pixels;
    VXImagePtr view(VXNewImageView(pixels.data(), f.width, f.height));
    for (auto _ : state) {
        VXImagePtr working = VXMakeWorkingImage(view.get());  // auto-levels works in place
        std::unique_ptr<VXImageProcessingResult> result(VXImageProcessing::ProcessImage(working.get(), 0, options));
        benchmark::DoNotOptimize(result->regions.data());
    }
    state.SetLabel(symbology);
    state.counters["pixels"] = static_cast<double>(f.width) * f.height;
}
BENCHMARK(BM_CleanOnedFramePreprocessing)
    ->DenseRange(0, static_cast<int>(std::size(kOned)) - 1, 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace clean_frame_bench
}  // namespace
