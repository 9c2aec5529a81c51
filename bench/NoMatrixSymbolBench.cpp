// What the QR, Micro QR, Data Matrix and Aztec second looks cost where there is
// nothing for them to find: the pictures without any barcode (photos/falsepositives-1),
// the camera frames of the corpus that hold a 1D, PDF417 or Aztec symbol, and its small
// frames of 1D symbols (searched whole at full resolution when the localiser proposes
// no 2D region), decoded through the entry point with every decoder enabled, and with
// only the three matrix symbologies. Compare a build with the second looks against one
// without. The corpus lies beside the project (shared/corpus) or where VEXILON_CORPUS
// points; without it the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "engine/Vexilon.h"
#include "records/Config.h"

namespace {

using Picture = vxbench::CameraFrame;

std::vector<Picture> OtherCameraFrames() {
    std::vector<Picture> frames;
    for (const char* symbology : {"Code128", "Ean13", "PDF417", "Aztec"})
        for (Picture& f : vxbench::CameraFrames(symbology)) frames.push_back(std::move(f));
    return frames;
}

std::vector<Picture> SmallOneDFrames() {
    std::vector<Picture> frames;
    for (const char* symbology : {"Code128", "Code39", "Codabar", "Ean13", "UpcA", "Interleaved25", "Telepen"})
        for (Picture& f : vxbench::CorpusFrames(symbology, "small")) frames.push_back(std::move(f));
    return frames;
}

// Every picture through the entry point per iteration; the time per picture, and the
// symbols reported (none may be a matrix symbol).
void DecodeAll(benchmark::State& state, const std::vector<Picture>& pictures, bool matrixOnly) {
    if (pictures.empty()) {
        state.SkipWithError("no pictures: the corpus is not beside the project");
        return;
    }
    NSVexilon::Config config;
    if (matrixOnly) {
        for (NSVexilon::DecoderType t : config.GetEnabledDecoders()) config.Disable(t);
        for (NSVexilon::DecoderType t : {NSVexilon::QR, NSVexilon::QRMicro, NSVexilon::Datamatrix}) config.Enable(t);
    } else {
        for (NSVexilon::DecoderType t : config.GetAvailableDecoders()) config.Enable(t);
    }
    size_t matrix = 0;
    for (auto _ : state) {
        for (const Picture& p : pictures) {
            std::vector<uint8_t> pixels = p.pixels;
            for (const BaseResult& r : Vexilon::DecodeImageMemory(&config, pixels.data(), p.width, p.height))
                if (r.barcodeType == NSVexilon::QR || r.barcodeType == NSVexilon::QRMicro ||
                    r.barcodeType == NSVexilon::Datamatrix)
                    ++matrix;
        }
    }
    // Seconds per picture (shown with its SI prefix).
    state.counters["per_picture"] =
        benchmark::Counter(static_cast<double>(state.iterations() * pictures.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["matrix_symbols"] = static_cast<double>(matrix) / static_cast<double>(state.iterations());
}

void BM_FalsePositivePictures(benchmark::State& state) {
    static const std::vector<Picture> pictures = vxbench::FolderFrames("photos/falsepositives-1");
    DecodeAll(state, pictures, state.range(0) != 0);
}
BENCHMARK(BM_FalsePositivePictures)->ArgName("matrixOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CameraFramesWithoutMatrixSymbols(benchmark::State& state) {
    static const std::vector<Picture> frames = OtherCameraFrames();
    DecodeAll(state, frames, state.range(0) != 0);
}
BENCHMARK(BM_CameraFramesWithoutMatrixSymbols)->ArgName("matrixOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SmallFramesWithoutMatrixSymbols(benchmark::State& state) {
    static const std::vector<Picture> frames = SmallOneDFrames();
    DecodeAll(state, frames, state.range(0) != 0);
}
BENCHMARK(BM_SmallFramesWithoutMatrixSymbols)->ArgName("matrixOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
