// The configuration calls that reach above the records: creation prepares the
// decoders' one-time tables, and the admission limit is set under the engine's
// admission lock.
#include <memory>

#include "dotcode/VXFFT.h"
#include "engine/Admission.h"
#include "oned/Templates.h"
#include "records/Config.h"
#include "records/ConfigRegistry.h"

namespace NSVexilon {

ConfigResponse CreateConfig() {
    Templates::InitTemplatesSets();
    VXFFTInitTables();
    // Made afresh for every creation: a starting configuration kept for copying would be
    // reachable by handle, and whatever a caller did to it (a decoder disabled, the
    // object deleted) would reach every later creation. It is complete before it is
    // registered, so no look-up can watch it change.
    std::unique_ptr<Config> made = Config::EveryDecoderEnabled();
    // Two handles per creation, as when each built a starting configuration of its own
    // first; the first of the two is never issued, so no look-up finds anything there.
    ConfigRegistry::Register(made.get(), 2);
    return ConfigResponse(ConfigResponse::Success, "OK", made.release());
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
