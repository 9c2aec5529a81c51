// The AAMVA parser on synthetic documents: a 2016 licence read with the standard header, the
// same licence with a header that only the seventh 2016 variant reads (every structure
// before it is tried and rejected), and a 2006 vehicle document.
#include <benchmark/benchmark.h>

#include <string>

#include "parsers/ParserAAMVA.h"
#include "support/AAMVAPayloads.h"

namespace {

void ParsePayload(benchmark::State& state, const std::string& payload) {
    BaseResult result;
    result.binaryData.assign(payload.begin(), payload.end());
    for (auto _ : state) {
        BaseResult r = result;
        benchmark::DoNotOptimize(NSVexilon::ParserAAMVA::Parse(r));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}

void BM_AAMVALicence2016(benchmark::State& state) { ParsePayload(state, aamvatest::Licence2016()); }

void BM_AAMVALicence2016LateVariant(benchmark::State& state) {
    // No record separator and no version number.
    ParsePayload(state, aamvatest::Assemble("@\n\rANSI 6360140102", {{"DL", aamvatest::Licence2016Body()},
                                                                      {"ZC", "ZCAGOLD\nZCBX\r"}}));
}

void BM_AAMVAVehicle2006(benchmark::State& state) { ParsePayload(state, aamvatest::Vehicle2006()); }

}  // namespace

BENCHMARK(BM_AAMVALicence2016);
BENCHMARK(BM_AAMVALicence2016LateVariant);
BENCHMARK(BM_AAMVAVehicle2006);
