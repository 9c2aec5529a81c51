// The work Fast does on the camera frames besides the decoders' own: the PDF417 column
// edge tracing over a whole 1D camera frame taken as one region (every bar edge is
// followed), and the sharpened probe lines of the 1D block growth.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CorpusCamera.h"
#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "imaging/VXImageProcessing.h"
#include "pdf417/VXPDFLines.h"
#include "support/Regions.h"

namespace {

struct ProcessedFrame {
    std::vector<uint8_t> pixels;
    std::unique_ptr<VXImageProcessingResult> processed;
};

// The camera frames of one 1D symbology, preprocessed as a decode does.
std::vector<ProcessedFrame> Processed(const char* symbology) {
    std::vector<ProcessedFrame> out;
    for (vxbench::CameraFrame& frame : vxbench::CameraFrames(symbology)) {
        ProcessedFrame p;
        p.pixels = std::move(frame.pixels);
        VXImage* view = VXNewImageView(p.pixels.data(), frame.width, frame.height);
        p.processed.reset(VXImageProcessing::ProcessImage(view, 0, VXPreprocessingOptions()));
        VXReleaseImage(view);
        out.push_back(std::move(p));
    }
    return out;
}

void BM_FastCameraEdgeTracing(benchmark::State& state) {
    const std::vector<ProcessedFrame> frames = Processed("Code39");
    if (frames.empty()) {
        state.SkipWithError("no camera frames");
        return;
    }
    size_t traced = 0;
    for (auto _ : state) {
        traced = 0;
        for (const ProcessedFrame& f : frames) {
            VXImagesSet* set = f.processed->set;
            VXRegion region = RegionBox(0, 0, static_cast<float>(set->fixed[0]->width),
                                        static_cast<float>(set->fixed[0]->height), 1, 0.9f, kVXPiF / 2);
            traced += VXFindNormalLines(set->fixed[0], set->angles[0], set->magnitudes[0], region, region.angle, 3)
                          .size();
        }
        benchmark::DoNotOptimize(traced);
    }
    state.counters["traced"] = static_cast<double>(traced);
}
BENCHMARK(BM_FastCameraEdgeTracing)->Unit(benchmark::kMillisecond);

// Probe lines across the middle of each frame, sharpened with the 7-tap kernel at
// Fast's sample spacing.
void BM_FastCameraSharpenedLines(benchmark::State& state) {
    const std::vector<ProcessedFrame> frames = Processed("Code39");
    if (frames.empty()) {
        state.SkipWithError("no camera frames");
        return;
    }
    const float spacing = VXGetLineStepForDecodingSpeed(NSVexilon::Fast);
    ScanLine line;
    int samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (const ProcessedFrame& f : frames) {
            VXImage* grey = f.processed->set->grey[0];
            for (int row = 8; row < grey->height - 8; row += 8) {
                line.Construct(grey, VXMakePoint(2.0f, static_cast<float>(row)),
                               VXMakePoint(static_cast<float>(grey->width - 3), static_cast<float>(row) + 5.0f),
                               spacing, 1);
                samples += line.count;
            }
        }
        benchmark::DoNotOptimize(samples);
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_FastCameraSharpenedLines)->Unit(benchmark::kMillisecond);

}  // namespace
