// The synchronous decode road: admission, working image, preprocessing, region
// dispatch, all on the caller's thread.
#include "engine/Vexilon.h"

#include <new>

#include "engine/Admission.h"
#include "engine/DecoderFamilies.h"
#include "engine/FrameDispatch.h"
#include "engine/FrameInput.h"
#include "engine/VexilonResult.h"
#include "records/ConfigRegistry.h"

namespace Vexilon {

std::vector<BaseResult> DecodeImageMemory(NSVexilon::Config* config, uint8_t* pixels, int width, int height) {
    if (config == nullptr || !VXFrameIsAcceptable(pixels, width, height)) return {};
    try {
        // The request's own settings: the caller may change its configuration while
        // this frame decodes.
        const std::unique_ptr<NSVexilon::Config> own = NSVexilon::Config::Snapshot(*config);
        VXAdmissionPlace place;
        // On a thread that already holds a place (a result callback's, or one taken for a
        // forced submission) the decode runs on it: waiting for a free one could mean
        // waiting for itself.
        if (!VXThreadHoldsPlace()) {
            VXWaitAndAddCPUTask();
            place.Take();
        }

        VXImagePtr working;
        {
            VXImagePtr view = VXMakeFrameView(pixels, width, height, *own);
            working = VXMakeWorkingImage(view.get());
        }
        VXProcessingPtr processed(VXFamilies().Preprocess(working.get(), useGPUImageProcessing.load(), own.get()));
        std::vector<BaseResult> results = DecodeRegions(own.get(), processed.get(), width, height);
        VexilonResult::correctOffsets(results, *working);
        return results;
    } catch (const std::bad_array_new_length&) {
        return {};
    } catch (const std::bad_alloc&) {
        // Memory exhaustion is the caller's to handle; the admission place and the
        // images have been released by their owners above.
        throw;
    } catch (...) {
        // A failure outside the decoders (a decoder's own failure ends only its attempt,
        // VXAttempt): the frame yields nothing.
        return {};
    }
}

}  // namespace Vexilon
