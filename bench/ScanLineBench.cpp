// Sampled lines on a camera frame: the samples of lines across it (bilinear at half a
// pixel, nearest pixel at one) and their splits at the 1D scan's five thresholds, whole
// and stopped at 100 runs, once per vector target this processor runs (scalar first).
// The PDF417 detectors' cheaper asks (the end runs only, the number of runs) beside the
// whole split. The MicroPDF417 camera frames, whose row address scan samples and splits the most
// lines, go through the decode entry point in BM_PDF417MicroCamera.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchTargets.h"
#include "CorpusCamera.h"
#include "core/ScanLine.h"
#include "core/VXImage.h"
#include "core/VXVectorTargets.h"

namespace {
namespace scan_line_bench {

// The first Code 39 camera frame: long bars and flat paper, lines of a few runs and of
// a hundred.
struct Frame {
    std::vector<uint8_t> pixels;
    VXImage* image = nullptr;
    Frame() {
        const std::vector<vxbench::CameraFrame> frames = vxbench::CameraFrames("Code39");
        if (frames.empty()) return;
        pixels = frames.front().pixels;
        image = VXNewImageView(pixels.data(), frames.front().width, frames.front().height);
    }
    ~Frame() { VXReleaseImage(image); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

// Lines across the frame, slightly slanted, one every 7 rows: line k from row 5 + 7 k.
constexpr int kLineRows = 7;
bool MakeLine(const VXImage* image, ScanLine& line, int k, float spacing) {
    const int y = 5 + kLineRows * k;
    if (y + 5 >= image->height) return false;
    VXPoint a;
    a.x = 2.0f;
    a.y = static_cast<float>(y);
    VXPoint b;
    b.x = static_cast<float>(image->width - 3);
    b.y = static_cast<float>(y) + 3.3f;
    line.Construct(const_cast<VXImage*>(image), a, b, spacing, 0);
    return true;
}

template <class PerLine>
int64_t EveryLine(const VXImage* image, ScanLine& line, float spacing, PerLine perLine) {
    int64_t samples = 0;
    for (int k = 0; MakeLine(image, line, k, spacing); ++k) {
        samples += line.count;
        perLine(line);
    }
    return samples;
}

bool UseTarget(benchmark::State& state, const Frame& frame) {
    if (frame.image == nullptr) {
        state.SkipWithError("no camera images: the corpus is not beside the project");
        return false;
    }
    return vxbench::UseTargetArgument(state);
}

// Samples per second; spacing 0.5 (bilinear) or 0 (nearest pixel) as the second argument
// in tenths.
void BM_ScanLineSample(benchmark::State& state) {
    const Frame frame;
    if (!UseTarget(state, frame)) return;
    const float spacing = static_cast<float>(state.range(1)) / 10.0f;
    ScanLine line;
    int64_t samples = 0;
    for (auto _ : state) samples += EveryLine(frame.image, line, spacing, [](ScanLine&) {});
    VXResetVectorTarget();
    state.SetItemsProcessed(samples);
}

// Samples split per second, at 128, 144, 112, 160 and 96; the third argument is the
// run limit (0: none).
void BM_ScanLineSplit(benchmark::State& state) {
    const Frame frame;
    if (!UseTarget(state, frame)) return;
    const int limit = static_cast<int>(state.range(1));
    ScanLine line;
    int64_t split = 0, runs = 0;
    for (auto _ : state) {
        split += 5 * EveryLine(frame.image, line, 0.5f, [&](ScanLine& l) {
            for (int t : {128, 144, 112, 160, 96}) runs += l.GetElementsByThreshold(static_cast<float>(t), limit, 1);
        });
    }
    VXResetVectorTarget();
    state.SetItemsProcessed(split);
    state.counters["runs"] = static_cast<double>(runs) / static_cast<double>(state.iterations());
}

// What the PDF417 detectors ask of a line at the same five thresholds and a limit of
// 100 runs: the whole split (second argument 0), the first and last 15 runs only (1, the
// MicroPDF417 row address scan) or the number of runs alone (2, the column checks' test).
// The lines are made again, untimed, before each round: a line answers a second ask at
// a threshold from its cache.
void BM_ScanLineEndRuns(benchmark::State& state) {
    const Frame frame;
    if (!UseTarget(state, frame)) return;
    const int64_t mode = state.range(1);
    std::vector<ScanLine> lines(static_cast<size_t>(frame.image->height / kLineRows + 1));
    int64_t split = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        size_t used = 0;
        while (used < lines.size() && MakeLine(frame.image, lines[used], static_cast<int>(used), 0.5f)) {
            split += 5 * lines[used].count;
            ++used;
        }
        state.ResumeTiming();
        for (size_t k = 0; k < used; ++k) {
            ScanLine& l = lines[k];
            for (int t : {128, 144, 112, 160, 96}) {
                const float threshold = static_cast<float>(t);
                runs += mode == 0   ? l.GetElementsByThreshold(threshold, 100, 1)
                        : mode == 1 ? l.GetEndElementsByThreshold(threshold, 100, 1, 15)
                                    : l.CountRunsByThreshold(threshold, 100);
            }
        }
    }
    VXResetVectorTarget();
    state.SetItemsProcessed(split);
    state.counters["runs"] = static_cast<double>(runs) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ScanLineSample)->Apply([](benchmark::internal::Benchmark* b) { vxbench::TargetArguments(b, {5, 0}); });
BENCHMARK(BM_ScanLineSplit)->Apply([](benchmark::internal::Benchmark* b) { vxbench::TargetArguments(b, {0, 100}); });
BENCHMARK(BM_ScanLineEndRuns)->Apply([](benchmark::internal::Benchmark* b) { vxbench::TargetArguments(b, {0, 1, 2}); });

}  // namespace scan_line_bench
}  // namespace
