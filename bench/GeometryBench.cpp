// Geometry helpers on the sizes they meet in decoding: the payload hash under the
// duplicate filter's lock, point transforms over the largest module grid, and the
// overlap test run for every pair of results.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXHash.h"
#include "core/VXQuadOverlap.h"

namespace {

void BM_Hash8(benchmark::State& state) {
    std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 131 + 7);
    for (auto _ : state) benchmark::DoNotOptimize(VXHash_8(payload.data(), static_cast<int>(payload.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Hash8)->Arg(64)->Arg(10000);

void BM_TransformGrid(benchmark::State& state) {
    const int modules = static_cast<int>(state.range(0));
    const float n = static_cast<float>(modules);
    TransformationMatrix m =
        quadrilateralToQuadrilateral(0, 0, n, 0, n, n, 0, n, 105, 40, 900, 62, 880, 850, 90, 830);
    std::vector<float> grid;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            grid.push_back(x + 0.5f);
            grid.push_back(y + 0.5f);
        }
    }
    std::vector<float> work(grid.size());
    for (auto _ : state) {
        work = grid;
        transformPoints(work.data(), static_cast<int>(work.size()), m);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * modules * modules);
}
BENCHMARK(BM_TransformGrid)->Arg(21)->Arg(177);

void BM_QuadsOverlap(benchmark::State& state) {
    // Disjoint quadrilaterals: every corner test and all 16 side pairs run.
    VXPoint a[4], b[4];
    const float ax[4][2] = {{0, 0}, {100, 5}, {95, 100}, {-5, 95}};
    for (int i = 0; i < 4; ++i) {
        a[i].x = ax[i][0], a[i].y = ax[i][1];
        b[i].x = ax[i][0] + 300, b[i].y = ax[i][1] + 40;
    }
    for (auto _ : state) benchmark::DoNotOptimize(VXQuadsOverlap(a, b));
}
BENCHMARK(BM_QuadsOverlap);

}  // namespace
