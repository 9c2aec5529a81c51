// The row routines with vector forms on a small frame of odd width, the size of a clean
// single-symbol image: there the columns past the last whole vector of a row are a large
// share of each row at every pyramid level, and how they are handled shows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "BenchTargets.h"
#include "core/VXImage.h"
#include "core/VXVectorTargets.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {
namespace row_ends_bench {

// One of the width classes of the clean corpus images (an EAN-13 is 363 x 198), and its
// halvings.
void Sizes(benchmark::internal::Benchmark* b) {
    for (VXVectorTarget t : {VXVectorTarget::Scalar, VXVectorTarget::SSE4, VXVectorTarget::AVX2,
                             VXVectorTarget::AVX512, VXVectorTarget::NEON})
        for (int width : {363, 181, 90}) b->Args({static_cast<int64_t>(t), width});
}

struct Image {
    VXImage* image;
    Image(int width, int height) : image(VXNewImage(width, height)) {
        // Bars over a shaded background: strong edges on most columns.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int bars = (x / 3) % 2 == 0 ? 150 : 0;
                image->rows[y][x] = static_cast<uint8_t>(std::min(255, 40 + bars + (x + 2 * y) % 13));
            }
    }
    ~Image() { VXReleaseImage(image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

int HeightFor(int width) { return std::max(8, width * 198 / 363); }

void Finish(benchmark::State& state, int width) {
    VXResetVectorTarget();
    state.SetItemsProcessed(state.iterations() * width * HeightFor(width));
}

void BM_RowEndsAnglesMagnitudes(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    Image src(width, HeightFor(width)), angles(width, HeightFor(width)), magnitudes(width, HeightFor(width));
    if (!vxbench::UseTargetArgument(state)) return;
    for (auto _ : state) {
        VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(src.image, angles.image, magnitudes.image, 1);
        benchmark::DoNotOptimize(angles.image->data);
    }
    Finish(state, width);
}

void BM_RowEndsResize(benchmark::State& state, VXImage* (*resize)(VXImage*)) {
    const int width = static_cast<int>(state.range(1));
    Image src(width, HeightFor(width));
    if (!vxbench::UseTargetArgument(state)) return;
    for (auto _ : state) {
        VXImage* out = resize(src.image);
        benchmark::DoNotOptimize(out->data);
        VXReleaseImage(out);
    }
    Finish(state, width);
}

BENCHMARK(BM_RowEndsAnglesMagnitudes)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RowEndsResize, ScaleDown2x, &VXImageProcessing_SW_SIMD::ScaleDown2x)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RowEndsResize, ScaleUp2x, &VXImageProcessing_SW_SIMD::ScaleUp2x)->Apply(Sizes);

}  // namespace row_ends_bench
}  // namespace
