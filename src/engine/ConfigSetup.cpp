// The configuration calls that reach above the records: creation prepares the
// decoders' one-time tables, and the admission limit is set under the engine's
// admission lock.
#include "dotcode/VXFFT.h"
#include "engine/Admission.h"
#include "oned/Templates.h"
#include "records/Config.h"
#include "records/ConfigRegistry.h"

namespace NSVexilon {

ConfigResponse CreateConfig() {
    Templates::InitTemplatesSets();
    VXFFTInitTables();
    // The first configuration is kept registered but never handed out; the caller
    // gets a copy whose top-level settings are at their defaults. It is enabled before
    // it is registered, so no look-up can watch it change.
    Config* first = new Config(Config::Unregistered{});
    std::vector<DecoderType> all;
    for (int t = 0; t < kDecoderTypeCount; ++t) all.push_back(static_cast<DecoderType>(t));
    first->SetEnabledDecoders(all);
    ConfigRegistry::Register(first);
    Config* second = new Config(*first);
    return ConfigResponse(ConfigResponse::Success, "OK", second);
}

ConfigResponse Config::Initialize() { return CreateConfig(); }

int Config::SetGlobalOption(VXGlobalOption option, int value) {
    switch (option) {
        case MaxImageProcessingTasks:
            if (value < 1 || value > 64) return -1;
            VXSetMaxImageProcessingTasks(value);
            return 0;
        case UseGPUImageProcessing:
            return -1;
        case UseMulticodeCaching:
            if (value != 0 && value != 1) return -1;
            useMulticodeCaching = value;
            return 0;
        case MulticodeCachingTimeMs:
            if (value < 0) return -1;
            multicodeCachingTimeMs = value;
            return 0;
    }
    return -1;  // an unknown option is a refusal, not a success
}

}  // namespace NSVexilon
