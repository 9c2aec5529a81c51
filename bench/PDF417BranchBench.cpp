// The PDF417 / MicroPDF417 road alone on the corpus's camera frames at Fast, with only
// the two PDF417 symbologies enabled: its cost on frames of other symbologies (where
// the bars of a 1D code or the texture of a 2D one make column-edge candidates that
// the detectors refuse) and on its own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CorpusCamera.h"
#include "records/Config.h"

namespace {

void BM_PDFBranchCameraFast(benchmark::State& state, const char* symbology) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CameraFrames(symbology);
    if (frames.empty()) {
        state.SkipWithError("no camera images: the corpus is not beside the project");
        return;
    }
    NSVexilon::Config config;
    config.Enable(NSVexilon::DecoderType::PDF417);
    config.Enable(NSVexilon::DecoderType::PDF417Micro);
    config.decodingSpeed = NSVexilon::Fast;
    vxbench::DecodeFrames(state, frames, config);
    state.SetLabel(symbology[0] != '\0' ? symbology : "every symbology");
}
// Every symbology's camera frames: the branch's share of Fast over the whole set.
BENCHMARK_CAPTURE(BM_PDFBranchCameraFast, all, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCameraFast, code39, "Code39")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCameraFast, msi, "Msi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCameraFast, datamatrix, "Datamatrix")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCameraFast, pdf417, "PDF417")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCameraFast, micro_pdf417, "PDF417Micro")->Unit(benchmark::kMillisecond);

// The branch on clean frames at Normal, with only the two PDF417 symbologies enabled:
// MSI's (bars whose strips give column-check ladders and MicroPDF417 rows to match)
// and its own.
void BM_PDFBranchCleanNormal(benchmark::State& state, const char* symbology) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, symbology);
    if (frames.empty()) return;
    NSVexilon::Config config;
    config.Enable(NSVexilon::DecoderType::PDF417);
    config.Enable(NSVexilon::DecoderType::PDF417Micro);
    config.decodingSpeed = NSVexilon::Normal;
    vxbench::DecodeFrames(state, frames, config);
    state.SetLabel(symbology);
}
BENCHMARK_CAPTURE(BM_PDFBranchCleanNormal, msi, "Msi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCleanNormal, pdf417, "PDF417")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PDFBranchCleanNormal, micro_pdf417, "PDF417Micro")->Unit(benchmark::kMillisecond);

}  // namespace
