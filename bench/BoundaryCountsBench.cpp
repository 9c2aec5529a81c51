// What the Data Matrix boundary correction and the grid analysis count on frames that
// hold no Data Matrix: module counts along lines over irregular runs (whose spacing
// model often runs away from the segment) and valley counts of grid profiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/VXArrayUtils.h"
#include "core/VXCrossings.h"
#include "core/VXImage.h"
#include "support/Points.h"

namespace {

// Vertical runs of 2 to 9 pixels over a 400 x 24 frame, dark and light in turn.
struct IrregularRuns {
    std::vector<uint8_t> pixels;
    VXImage* image;

    IrregularRuns() : pixels(400 * 24, 230) {
        uint32_t state = 7;
        bool dark = true;
        for (int x = 4; x < 396;) {
            state = state * 1664525u + 1013904223u;
            const int w = 2 + static_cast<int>((state >> 8) % 8);
            for (int c = x; c < std::min(x + w, 396); ++c)
                for (int y = 0; y < 24; ++y) pixels[static_cast<size_t>(y) * 400 + c] = dark ? 40 : 210;
            x += w;
            dark = !dark;
        }
        image = VXNewImageView(pixels.data(), 400, 24);
    }
    ~IrregularRuns() { VXReleaseImage(image); }
};

// 256 lines across the runs, the count alone of each.
void BM_CrossingCountsOverIrregularRuns(benchmark::State& state) {
    IrregularRuns runs;
    VXCrossingScratch scratch;
    for (auto _ : state) {
        int total = 0;
        for (int a = 0; a < 16; ++a)
            for (int b = 0; b < 16; ++b)
                total += VXGetBWCrossingOnLine(Pt(1.0f + 7.0f * a, 3.0f + 0.9f * (a % 7)),
                                               Pt(399.0f - 9.0f * b, 20.0f - 1.1f * (b % 5)), 1.0f, 128, 0,
                                               runs.image, nullptr, scratch);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CrossingCountsOverIrregularRuns);

// A grid profile of 200 samples: 40 modules with noise.
void BM_ValleyCount(benchmark::State& state) {
    std::vector<float> profile(200);
    uint32_t seed = 3;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1664525u + 1013904223u;
        profile[i] = 100.0f + 60.0f * std::cos(2.0f * 3.14159265f * static_cast<float>(i) / 5.0f) +
                     static_cast<float>((seed >> 8) % 40);
    }
    std::vector<float> values;
    for (auto _ : state) {
        values = profile;
        benchmark::DoNotOptimize(VXCountValleysInArray(values.data(), 200, 0.0f, 0));
    }
}
BENCHMARK(BM_ValleyCount);

}  // namespace
