// The outline contrast of the Data Matrix second look: the mean grey of a symbol's
// outline modules under one transform, as the corner search reads it hundreds of times
// per boundary (a vector at a time under the active target, two and four side by side
// without one, and mapped and read one position at a time as before).
// The whole second look runs in BM_DatamatrixOnOtherSymbols on the DotCode frames.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXImage.h"
#include "core/VXVectorTargets.h"
#include "twod/VXOutlineGrey.h"

namespace {

struct OutlineFrame {
    std::vector<uint8_t> pixels;
    VXImage* image = nullptr;
    std::vector<VXPoint> modules;
    TransformationMatrix m;

    // A 20 x 20 outline and the ring outside it over a 160 x 160 frame of stripes.
    OutlineFrame() : pixels(160 * 160) {
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) pixels[static_cast<size_t>(y * 160 + x)] = (x / 5 + y / 7) % 2 ? 200 : 40;
        image = VXNewImageView(pixels.data(), 160, 160);
        for (int c = -1; c <= 20; ++c) {
            modules.push_back(VXMakePoint(static_cast<float>(c), -1.0f));
            modules.push_back(VXMakePoint(static_cast<float>(c), 20.0f));
        }
        for (int r = 0; r < 20; ++r) {
            modules.push_back(VXMakePoint(-1.0f, static_cast<float>(r)));
            modules.push_back(VXMakePoint(20.0f, static_cast<float>(r)));
            modules.push_back(VXMakePoint(0.0f, static_cast<float>(r)));
        }
        m = quadrilateralToQuadrilateral(-0.5f, -0.5f, 19.5f, -0.5f, 19.5f, 19.5f, -0.5f, 19.5f, 30.2f, 28.7f, 131.0f,
                                         33.4f, 127.9f, 129.1f, 27.5f, 126.3f);
    }
    ~OutlineFrame() { VXReleaseImage(image); }
};

void BM_OutlineMeanGrey(benchmark::State& state) {
    OutlineFrame f;
    VXOutlineGrey outline(f.modules);
    for (auto _ : state) benchmark::DoNotOptimize(outline.Mean(f.m, f.image));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.modules.size()));
}
BENCHMARK(BM_OutlineMeanGrey);

// A symbol's dark and light outline modules read as one outline, each group's mean
// kept (the contrast the corner search reads once per set of corners).
void BM_OutlineMeansTwoGroups(benchmark::State& state) {
    OutlineFrame f;
    const size_t half = f.modules.size() / 3;
    const std::vector<VXPoint> dark(f.modules.begin(), f.modules.begin() + static_cast<std::ptrdiff_t>(half));
    const std::vector<VXPoint> light(f.modules.begin() + static_cast<std::ptrdiff_t>(half), f.modules.end());
    VXOutlineGrey outline(dark, light);
    for (auto _ : state) {
        float d = 0.0f, l = 0.0f;
        outline.Means(f.m, f.image, d, l);
        benchmark::DoNotOptimize(l - d);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.modules.size()));
}
BENCHMARK(BM_OutlineMeansTwoGroups);

// The same without the vector target: the form a processor without one runs.
void BM_OutlineMeanGreyNoVectorTarget(benchmark::State& state) {
    OutlineFrame f;
    VXOutlineGrey outline(f.modules);
    VXSelectVectorTarget(VXVectorTarget::Scalar);
    for (auto _ : state) benchmark::DoNotOptimize(outline.Mean(f.m, f.image));
    VXResetVectorTarget();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.modules.size()));
}
BENCHMARK(BM_OutlineMeanGreyNoVectorTarget);

void BM_OutlineMeanGreyOneAtATime(benchmark::State& state) {
    OutlineFrame f;
    std::vector<VXPoint> mapped;
    for (auto _ : state) {
        mapped = f.modules;
        transformPointsVX(mapped.data(), static_cast<int>(mapped.size()), f.m);
        float sum = 0.0f;
        for (const VXPoint& p : mapped) sum += VXInsideInset(f.image, p.x, p.y) ? VXBilinear(f.image, p.x, p.y) : 0.0f;
        benchmark::DoNotOptimize(sum / static_cast<float>(mapped.size()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.modules.size()));
}
BENCHMARK(BM_OutlineMeanGreyOneAtATime);

}  // namespace
