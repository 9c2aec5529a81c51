// The 2D roads over the whole region of interest, for frames in which the localiser
// proposed no 2D region and nothing 2D was read.
#pragma once

#include <vector>

#include "core/VXRegion.h"
#include "engine/RegionDispatch.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"

// True when some 2D symbology is enabled, no region of the frame's list is a 2D or mixed
// region of the localiser (the whole region of interest and 1D regions do not count)
// and no result is of a 2D symbology.
bool VXWantsWholeFrameRoads(const NSVexilon::Config& config, const std::vector<VXRegion>& regions,
                            const std::vector<BaseResult>& results);

// The pyramid level the pass runs on: the finest whose region of interest holds at
// most 256 x 256 pixels (0 for small frames); -1 without level-0 images, or for a frame
// thinner than the smallest 2D symbol at a pixel a module (8 pixels): no pass.
int VXWholeFrameLevel(const VXImagesSet& images);

// The finder roads (the search with the Fast budget on a reduced level, the request's
// own on level 0; Aztec, QR, Micro QR, QR by boundary), the plain Data Matrix attempt
// and PDF417 pre-location with its decode (along the frame's dominant edge direction,
// on the speed's strip count made odd), once over the region of interest on that level;
// every symbol goes through result acceptance into `results`.
// With `finderRoadsOnly`, the finder roads alone.
void VXRunWholeFrameRoads(NSVexilon::Config* config, VXImagesSet* images, std::vector<BaseResult>* results,
                          bool finderRoadsOnly = false);

// True when QR is enabled, nothing at all was read and a region's finder search found
// a QR finder: the localiser can cut a symbol of small modules into regions that each
// hold one or two of its finders (or miss one in a region whose score keeps the 2D
// decoders out), and then no triplet forms anywhere. The finder roads over the whole
// region of interest see all three.
bool VXWantsWholeFrameFinderRoads(const NSVexilon::Config& config, const VXFinderSearches& searches,
                                  const std::vector<BaseResult>& results);
