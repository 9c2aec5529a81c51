#include <benchmark/benchmark.h>

#include "PreprocessingRun.h"

namespace {

// The whole preprocessing of one working frame holding five symbols.
void BM_ProcessImage(benchmark::State& state) { vxbench::PreprocessFiveSymbolFrame(state); }
BENCHMARK(BM_ProcessImage)->Unit(benchmark::kMillisecond);

}  // namespace
