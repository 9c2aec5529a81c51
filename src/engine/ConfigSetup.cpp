// The configuration calls that reach above the records: creation prepares the
// decoders' one-time tables, and the admission limit is set under the engine's
// admission lock.
#include <memory>
#include <vector>

#include "dotcode/VXFFT.h"
#include "engine/Admission.h"
#include "oned/Templates.h"
#include "records/Config.h"
#include "records/ConfigRegistry.h"

namespace NSVexilon {

ConfigResponse CreateConfig() {
    Templates::InitTemplatesSets();
    VXFFTInitTables();
    // The first configuration, every decoder enabled, is made once per process and
    // kept registered (it serves DefaultConfig); it is never handed out. Each creation
    // hands out a copy of it whose top-level settings are at their defaults. It is
    // enabled before it is registered, so no look-up can watch it change.
    bool madeNow = false;
    static Config* const first = [&madeNow] {
        std::unique_ptr<Config> made(new Config(Config::Unregistered{}));
        std::vector<DecoderType> all;
        for (int t = 0; t < kDecoderTypeCount; ++t) all.push_back(static_cast<DecoderType>(t));
        made->SetEnabledDecoders(all);
        ConfigRegistry::Register(made.get());
        madeNow = true;
        return made.release();
    }();
    std::unique_ptr<Config> copy = Config::UnregisteredCopy(*first);
    // Every creation uses two handles, as when each built a first configuration of its
    // own: after the first creation the handle before the copy's is left unissued.
    ConfigRegistry::Register(copy.get(), madeNow ? 1 : 2);
    return ConfigResponse(ConfigResponse::Success, "OK", copy.release());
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
