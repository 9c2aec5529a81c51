// The linear symbologies, DotCode, PDF417 and MicroPDF417 decoded from the read-rate
// corpus's camera variant
// through the decode entry point with only that symbology enabled: the time per image
// and how many of them were read. The UPC/EAN types are also timed with the template
// reader of blurred symbols after the element decoders (Deblur) and instead of them
// (TemplatesOnly).
#include "CorpusCamera.h"
#include "oned/Templates.h"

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
VX_CAMERA_BENCH(PDF417)
VX_CAMERA_BENCH(PDF417Micro)

// A configuration made here, not through the registry: the template sets are built as
// the registry's creation would. With UPC/EAN left to the template reader no 1D scan
// runs unless another linear type is asked for: Code 128, which reads nothing in these
// frames, opens it.
void DecodeCameraDeblur(benchmark::State& state, const std::string& symbology, NSVexilon::DecoderType type,
                        int upcEanDeblur) {
    Templates::InitTemplatesSets();
    DecodeCamera(state, symbology, type, [upcEanDeblur](NSVexilon::Config& config) {
        config.upcEanDeblur = upcEanDeblur;
        if (upcEanDeblur == 2) config.Enable(NSVexilon::Code128);
    });
}

#define VX_TEMPLATE_CAMERA_BENCH(NAME)                                                                          \
    void BM_##NAME##CameraDeblur(benchmark::State& s) { DecodeCameraDeblur(s, #NAME, NSVexilon::NAME, 1); }    \
    void BM_##NAME##CameraTemplatesOnly(benchmark::State& s) { DecodeCameraDeblur(s, #NAME, NSVexilon::NAME, 2); } \
    BENCHMARK(BM_##NAME##CameraDeblur)->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK(BM_##NAME##CameraTemplatesOnly)->Unit(benchmark::kMillisecond);

VX_TEMPLATE_CAMERA_BENCH(UpcA)
VX_TEMPLATE_CAMERA_BENCH(UpcE)
VX_TEMPLATE_CAMERA_BENCH(UpcE1)
VX_TEMPLATE_CAMERA_BENCH(Ean13)
VX_TEMPLATE_CAMERA_BENCH(Ean8)

}  // namespace
