// The pixel routines that have vector forms, once per target this processor runs
// (scalar first), on one 1280 x 720 frame: the speed-up of each form in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "BenchTargets.h"
#include "PreprocessingRun.h"
#include "core/VXImage.h"
#include "core/VXVectorTargets.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {
namespace vector_forms_bench {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Image {
    VXImage* image;
    explicit Image(int salt) : image(VXNewImage(kWidth, kHeight)) {
        // Shaded background, bars and a texture: about as many strong edges as a frame
        // with a symbol in it.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int shade = 40 + 120 * x / kWidth + 40 * y / kHeight;
                const int bars = (x / 5 + y / 40 + salt) % 3 == 0 ? 50 : 0;
                image->rows[y][x] = static_cast<uint8_t>(std::min(255, shade + bars + (x * 7 + y * 3) % 11));
            }
    }
    ~Image() { VXReleaseImage(image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

bool UseTarget(benchmark::State& state) { return vxbench::UseTargetArgument(state); }

void Finish(benchmark::State& state) {
    VXResetVectorTarget();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_VectorAnglesMagnitudes(benchmark::State& state) {
    Image src(0), angles(1), magnitudes(2);
    if (!UseTarget(state)) return;
    for (auto _ : state) {
        VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(src.image, angles.image, magnitudes.image, 1);
        benchmark::DoNotOptimize(angles.image->data);
    }
    Finish(state);
}

void BM_VectorIlluminationFix(benchmark::State& state) {
    Image src(0), blur(1);
    if (!UseTarget(state)) return;
    for (auto _ : state) {
        VXImage* out = VXImageProcessing_SW_SIMD::IlluminationFix(src.image, blur.image);
        benchmark::DoNotOptimize(out->data);
        VXReleaseImage(out);
    }
    Finish(state);
}

// A routine that returns a new image made from src (halving, doubling).
void BM_VectorResize(benchmark::State& state, VXImage* (*resize)(VXImage*)) {
    Image src(0);
    if (!UseTarget(state)) return;
    for (auto _ : state) {
        VXImage* out = resize(src.image);
        benchmark::DoNotOptimize(out->data);
        VXReleaseImage(out);
    }
    Finish(state);
}

// The whole preprocessing of a frame with five symbols in it, per target: how much of
// the road's first stage the vector forms save.
void BM_VectorPreprocessing(benchmark::State& state) {
    if (!UseTarget(state)) return;
    vxbench::PreprocessFiveSymbolFrame(state);
    VXResetVectorTarget();
}

void Targets(benchmark::internal::Benchmark* b) { vxbench::TargetArguments(b); }

BENCHMARK(BM_VectorPreprocessing)->Apply(Targets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAnglesMagnitudes)->Apply(Targets);
BENCHMARK(BM_VectorIlluminationFix)->Apply(Targets);
BENCHMARK_CAPTURE(BM_VectorResize, ScaleDown2x, &VXImageProcessing_SW_SIMD::ScaleDown2x)->Apply(Targets);
BENCHMARK_CAPTURE(BM_VectorResize, ScaleUp2x, &VXImageProcessing_SW_SIMD::ScaleUp2x)->Apply(Targets);

}  // namespace vector_forms_bench
}  // namespace
