// libFuzzer harness: one grey frame through the whole decode entry point, with every
// symbology enabled, at the speed and with the settings the header chooses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FrameInput.h"
#include "engine/Vexilon.h"
#include "records/Config.h"

namespace {

NSVexilon::Config* SharedConfig() {
    // Created once: configuration creation registers handles that live for the process.
    static NSVexilon::Config* config = [] {
        NSVexilon::ConfigResponse created = NSVexilon::Config::Initialize();
        if (created.GetConfig() == nullptr) std::abort();
        created.GetConfig()->maximumResultsCount = 10;
        return created.GetConfig();
    }();
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameInput in = ReadFrameInput(data, size);
    NSVexilon::Config* config = SharedConfig();
    config->decodingSpeed = in.speed;
    config->datamatrixConfig.dpmMode = in.dpmMode;
    config->enableMisshaped1D = in.misshaped1D;
    config->lineSharpening = in.lineSharpening;
    config->upcEanDeblur = in.upcEanDeblur;
    config->qrConfig.multiPartMerge = in.multiPartMerge;
    // The whole frame first: a region the configuration ignores must not leave the
    // previous input's in place, or an input would not replay alone.
    config->SetRegionOfInterest(0.0f, 0.0f, 100.0f, 100.0f);
    if (in.useRegion) config->SetRegionOfInterest(in.region[0], in.region[1], in.region[2], in.region[3]);
    Vexilon::DecodeImageMemory(config, in.pixels.data(), in.width, in.height);
    return 0;
}
