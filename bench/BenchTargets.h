// Benchmarks run once per vector target: the target is the benchmark's first argument.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/VXVectorTargets.h"

namespace vxbench {

// Selects the target of the benchmark's first argument for its run and names it in the
// label; false (and the benchmark is skipped) when this build or processor has no such
// form. VXResetVectorTarget goes back to the default choice afterwards.
inline bool UseTargetArgument(benchmark::State& state) {
    const auto target = static_cast<VXVectorTarget>(state.range(0));
    state.SetLabel(VXVectorTargetName(target));
    if (!VXSelectVectorTarget(target)) {
        state.SkipWithError("target not available");
        return false;
    }
    return true;
}

// One run per target, scalar first; with `second`, one per target and value of it.
inline void TargetArguments(benchmark::internal::Benchmark* b, const std::vector<int64_t>& second = {}) {
    for (VXVectorTarget t : {VXVectorTarget::Scalar, VXVectorTarget::SSE4, VXVectorTarget::AVX2,
                             VXVectorTarget::AVX512, VXVectorTarget::NEON}) {
        if (second.empty()) b->Arg(static_cast<int64_t>(t));
        for (int64_t s : second) b->Args({static_cast<int64_t>(t), s});
    }
}

}  // namespace vxbench
