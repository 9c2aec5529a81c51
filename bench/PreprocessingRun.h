// The whole preprocessing of one working frame (1280 x 720 camera frame padded to
// 1280 x 768) holding five symbols: pyramid, gradient images and candidate regions.
// Shared by the benchmarks that time it.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "imaging/VXImageProcessing.h"
#include "records/PreprocessingOptions.h"
#include "support/FiveSymbolFrame.h"

namespace vxbench {

inline void PreprocessFiveSymbolFrame(benchmark::State& state) {
    const SymbolFrame scene = MakeFiveSymbolFrame();
    NSVexilon::Config config;
    for (NSVexilon::DecoderType t : {NSVexilon::Code128, NSVexilon::Ean13, NSVexilon::QR, NSVexilon::Datamatrix,
                                     NSVexilon::PDF417})
        config.Enable(t);
    std::vector<uint8_t> pixels(scene.pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        pixels = scene.pixels;  // auto-levels works in place
        VXImage* frame = VXNewImageView(pixels.data(), scene.width, scene.height);
        state.ResumeTiming();
        std::unique_ptr<VXImageProcessingResult> result(
            VXImageProcessing::ProcessImage(frame, 0, VXPreprocessingOptionsFor(&config)));
        benchmark::DoNotOptimize(result->regions.data());
        state.PauseTiming();
        result.reset();
        VXReleaseImage(frame);
        state.ResumeTiming();
    }
}

}  // namespace vxbench
