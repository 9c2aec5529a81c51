// Candidate grouping at its largest: patterns found on the most scan lines (18) at
// the most thresholds (9), with a few strays. The scan driver groups the starts of a
// whole region without stray removal; following groups the candidates of one next
// character with it.
#include <benchmark/benchmark.h>

#include <vector>

#include "oned/OnedBase.h"

namespace {

std::vector<VXOnedCharResult> BusyCache(int starts) {
    std::vector<VXOnedCharResult> cache;
    for (int s = 0; s < starts; ++s) {
        for (int line = 0; line < 18; ++line) {
            for (int t = 0; t < 9; ++t) {
                VXOnedCharResult r;
                r.value = 103 + s % 3;
                r.values = {r.value};
                r.type = VXCharStart;
                r.direction = s % 2 ? -1 : 1;
                const float stray = (line * 7 + t) % 23 == 0 ? 6.0f : 0.0f;
                const float x = 40.0f + 120.0f * s + 0.1f * t + stray;
                r.startEdge.x = x;
                r.startEdge.y = 8.0f * line;
                r.endEdge.x = x + 33.0f;
                r.endEdge.y = 8.0f * line;
                r.width = 33.0f;
                r.threshold = 96 + 16 * (t / 2);
                r.score = 0.1f * t;
                r.quietZone = 1;
                r.qualities = {OnedBase::MakeThresholdQuality(r.threshold, r.score, 1)};
                cache.push_back(r);
            }
        }
    }
    return cache;
}

void Group(benchmark::State& state, int starts, int mode) {
    const std::vector<VXOnedCharResult> cache = BusyCache(starts);
    for (auto _ : state) {
        OnedBase d(nullptr, nullptr, nullptr);
        d.candidates = cache;
        d.GroupCharacterCache(VXCharStart, mode);
        d.MergeBlocks(0);
        d.CleanupBlocks(5.0f);
        benchmark::DoNotOptimize(d.groups.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cache.size()));
}

void BM_GroupRegionStarts(benchmark::State& state) { Group(state, static_cast<int>(state.range(0)), 0); }
BENCHMARK(BM_GroupRegionStarts)->Arg(1)->Arg(4)->Arg(12);

void BM_GroupNextCharacterWithStrays(benchmark::State& state) { Group(state, 1, 1); }
BENCHMARK(BM_GroupNextCharacterWithStrays);

}  // namespace
