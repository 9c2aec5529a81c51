/*
 * Turns the regions of a preprocessed frame into one result list. Each region fills a list of its
 * own, while a work record shared by the regions collects postponed fallbacks and finder searches.
 * Those fallbacks run after the region loop, and the whole-frame roads follow only while there is
 * room for results. The lists are then joined in region order up to the configured maximum, and
 * the joined results are stamped, passed through the multi-frame cache and merged as multi-part
 * symbols.
 */
#include "engine/FrameDispatch.h"

#include <algorithm>

#include "core/VXGeometry.h"
#include "engine/MultiFrameCache.h"
#include "engine/RegionDispatch.h"
#include "engine/VXClock.h"
#include "engine/VexilonResult.h"
#include "engine/WholeFrameRoads.h"
#include "records/ConfigRegistry.h"

namespace {

constexpr int kLargeFrameSide = 999;  // a side above this adds the coarsest level

// The result count is compared as unsigned: 0 stops after the first region, a
// negative count never stops.
bool Enough(size_t count, int maximum) { return count >= static_cast<size_t>(static_cast<unsigned>(maximum)); }

}  // namespace

std::vector<int> VXScaleList(const NSVexilon::Config& config, const VXImagesSet* images) {
    std::vector<int> scales = {1, 2, 4};
    // Without a level-0 grey image the frame counts as not large. The longer side decides: 1000 x
    // 400 gets factor 8, 999 x 999 only if the Data Matrix mode asks for it.
    const VXImage* grey = images != nullptr ? images->grey[0] : nullptr;
    const bool large = grey != nullptr && std::max(grey->width, grey->height) > kLargeFrameSide;
    if (large || (config.datamatrixConfig.enabled && config.datamatrixConfig.dpmMode != 0)) scales.push_back(8);
    return scales;
}

std::vector<BaseResult> DecodeRegions(NSVexilon::Config* config, VXImageProcessingResult* processed,
                                      int frameWidth, int frameHeight) {
    std::vector<BaseResult> output;
    if (config == nullptr) return output;
    VXImagesSet* images = processed != nullptr ? processed->set : nullptr;
    if (processed != nullptr && images != nullptr) {
        std::vector<VXRegion>& regions = processed->regions;
        std::vector<std::vector<BaseResult>> perRegion(regions.size());
        VXFrameWork work;
        for (size_t i = 0; i < regions.size(); ++i) {
            regions[i].index = static_cast<int>(i);
            DecodeRegion(config, regions[i], images, VXScaleList(*config, images), &perRegion[i], &work);
            if (Enough(perRegion[i].size(), config->maximumResultsCount)) break;
        }
        // Held fallbacks keep pointers to the lists in perRegion, so they must run before the
        // emplace_back calls below, which may move those lists.
        VXRunHeldFallbacks(config, images, work.held, &work.searches);
        // A frame the localiser gave no 2D region, and that still has room for a
        // result, gets one pass of the 2D roads over its whole region of interest.
        std::vector<BaseResult> found;
        for (const std::vector<BaseResult>& list : perRegion) found.insert(found.end(), list.begin(), list.end());
        if (!Enough(found.size(), config->maximumResultsCount)) {
            if (VXWantsWholeFrameRoads(*config, regions, found)) {
                perRegion.emplace_back();
                VXRunWholeFrameRoads(config, images, &perRegion.back());
            } else if (VXWantsWholeFrameFinderRoads(*config, work.searches, found)) {
                // QR finders without a triplet: their symbol may span regions.
                perRegion.emplace_back();
                VXRunWholeFrameRoads(config, images, &perRegion.back(), true);
            }
        }
        for (const std::vector<BaseResult>& list : perRegion) {
            bool full = false;
            for (const BaseResult& r : list) {
                VexilonResult::addResult(r, &output, 1, nullptr, config, 1);
                if ((full = Enough(output.size(), config->maximumResultsCount))) break;
            }
            if (full) break;
        }
    }

    const int64_t now = VXNowMs();
    for (BaseResult& r : output) {
        r.timestampMs = now;
        r.locationCenter = VXGetLocationCenter(r.location);
        // Later frames pair only with cache entries whose mark is 0, and the cache measures
        // movement from locationCenter, so both are set before it runs.
        r.cachedCopy = 0;
    }

    if (useMulticodeCaching.load() != 0) {
        if (frameWidth <= 0 && images != nullptr && images->grey[0] != nullptr) {
            frameWidth = images->grey[0]->width;
            frameHeight = images->grey[0]->height;
        }
        VXApplyMultiFrameCache(output, frameWidth, frameHeight);
    }
    // Runs after the cache step, so parts carried over from earlier frames can take part in the
    // merge, while the cache itself keeps the unmerged results.
    VexilonResult::mergeMultiPartResults(output, *config);
    return output;
}
