// The last step of both decode roads: one preprocessed frame becomes its result list.
#pragma once

#include <vector>

#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"

// Offers the regions in order at their scales, stops once a region gave
// maximumResultsCount results, merges the per-region lists, stamps time and centre,
// then runs the multi-frame cache (when on) and the Structured Append merge.
// Results the cache moves must stay within frameWidth x frameHeight (0: the size of
// the level-0 grey image).
std::vector<BaseResult> DecodeRegions(NSVexilon::Config* config, VXImageProcessingResult* processed,
                                      int frameWidth = 0, int frameHeight = 0);

// The pyramid factors a region is offered at: 1, 2, 4, and 8 for a large frame or the
// Data Matrix direct-part-marking mode.
std::vector<int> VXScaleList(const NSVexilon::Config& config, const VXImagesSet* images);
