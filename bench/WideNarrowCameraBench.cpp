// The linear symbologies and DotCode decoded from the read-rate corpus's camera variant
// through the decode entry point with only that symbology enabled: the time per image
// and how many of them were read.
#include "CorpusCamera.h"

namespace {

using vxbench::DecodeCamera;

#define VX_CAMERA_BENCH(NAME)                                                                     \
    void BM_##NAME##Camera(benchmark::State& s) { DecodeCamera(s, #NAME, NSVexilon::NAME); } \
    BENCHMARK(BM_##NAME##Camera)->Unit(benchmark::kMillisecond);

VX_CAMERA_BENCH(Code39)
VX_CAMERA_BENCH(Code32)
VX_CAMERA_BENCH(Codabar)
VX_CAMERA_BENCH(Code93)
VX_CAMERA_BENCH(Code11)
VX_CAMERA_BENCH(Msi)
VX_CAMERA_BENCH(Code25)
VX_CAMERA_BENCH(IATA25)
VX_CAMERA_BENCH(Matrix25)
VX_CAMERA_BENCH(Datalogic25)
VX_CAMERA_BENCH(Interleaved25)
VX_CAMERA_BENCH(ITF14)
VX_CAMERA_BENCH(Telepen)
VX_CAMERA_BENCH(UpcA)
VX_CAMERA_BENCH(UpcE)
VX_CAMERA_BENCH(UpcE1)
VX_CAMERA_BENCH(Ean13)
VX_CAMERA_BENCH(Ean8)
VX_CAMERA_BENCH(Dotcode)

}  // namespace
