// The formatting dispatch as the engine runs it on every accepted result: a GS1 element string
// of five fields, and an AAMVA licence under GS1-then-AAMVA (the GS1 parser declines first).
#include <benchmark/benchmark.h>

#include <string>

#include "parsers/Parser.h"
#include "support/AAMVAPayloads.h"

namespace {

void Dispatch(benchmark::State& state, const std::string& payload, int isGS1) {
    NSVexilon::Config config;
    config.formattingType = NSVexilon::GS1ThenAAMVA;
    BaseResult result;
    result.barcodeType = NSVexilon::Datamatrix;
    result.isGS1 = isGS1;
    result.binaryData.assign(payload.begin(), payload.end());
    for (auto _ : state) {
        BaseResult r = result;
        benchmark::DoNotOptimize(NSVexilon::Parser::Parse(config, r));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}

void BM_FormatGS1FiveFields(benchmark::State& state) {
    Dispatch(state, "]d2" "0109501101530003" "17250101" "10AB-123\x1d" "21XYZ0001\x1d" "3103001250", 1);
}

void BM_FormatAAMVAAfterGS1(benchmark::State& state) { Dispatch(state, aamvatest::Licence2016(), 0); }

}  // namespace

BENCHMARK(BM_FormatGS1FiveFields);
BENCHMARK(BM_FormatAAMVAAfterGS1);
