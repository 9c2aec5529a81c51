// Line tools on rendered modules: the bar angle along a 1D decoder's scan segment, the
// module centres of a Data Matrix clock track, and a boundary-growth probe.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/VXBarsAngle.h"
#include "core/VXCrossings.h"
#include "core/VXImage.h"
#include "core/VXLineProbes.h"
#include "support/Points.h"
#include "support/Rasterizer.h"

namespace {

// 40 alternating modules of 5 px, 30-degree rotation, light blur.
struct Track {
    GreyImage rendered;
    VXImage* image;
    VXPoint p1, p2;

    Track() {
        ModuleMatrix m;
        m.width = 40;
        m.height = 1;
        for (int i = 0; i < 40; ++i) m.modules.push_back(i % 2 == 0 ? 1 : 0);
        RenderOptions o;
        o.moduleSize = 5.0f;
        o.rotationDeg = 30.0f;
        o.blurSigma = 0.7f;
        o.barHeight = 20.0f;
        rendered = Render(m, o);
        image = VXNewImageView(rendered.pixels.data(), rendered.width, rendered.height);
        const VXPoint a = rendered.MapModule(0, 0.5f), b = rendered.MapModule(40, 0.5f);
        p1 = Pt(a.x - 0.5f, a.y - 0.5f);
        p2 = Pt(b.x - 0.5f, b.y - 0.5f);
    }
    ~Track() { VXReleaseImage(image); }
};

void BM_BarsAngle(benchmark::State& state) {
    Track t;
    for (auto _ : state) benchmark::DoNotOptimize(VXGetBarsAngle2Pi(t.image, t.p1, t.p2, 0.5f));
}
BENCHMARK(BM_BarsAngle);

void BM_CrossingsOnClockTrack(benchmark::State& state) {
    Track t;
    std::vector<VXPoint> crossings;
    for (auto _ : state)
        benchmark::DoNotOptimize(VXGetBWCrossingOnLine(t.p1, t.p2, 1.0f, 128, 0, 10.0f, t.image, &crossings, nullptr));
}
BENCHMARK(BM_CrossingsOnClockTrack);

// The count alone, as the boundary correction asks it at every shift of every side.
void BM_CrossingsCountOnClockTrack(benchmark::State& state) {
    Track t;
    VXCrossingScratch scratch;
    for (auto _ : state)
        benchmark::DoNotOptimize(VXGetBWCrossingOnLine(t.p1, t.p2, 1.0f, 128, 0, t.image, nullptr, scratch));
}
BENCHMARK(BM_CrossingsCountOnClockTrack);

void BM_LineHasBlacks(benchmark::State& state) {
    Track t;
    for (auto _ : state)
        benchmark::DoNotOptimize(VXLineHasBlacksInt(t.p1, t.p2, t.image, 128, 0.1f, 1, 0, nullptr, nullptr));
}
BENCHMARK(BM_LineHasBlacks);

}  // namespace
