// Removal of the candidate regions that two pyramid levels found for one symbol.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"

// Of a region found on two levels (same direction within pi/32, corners within 10 % of
// the longest side) only the finer copy stays; it takes the better score when that is
// above 0.9. Regions of one level are never merged here. A 1D region whose coarser
// copy reaches the frame's edge where the finer one stops more than a block short of
// it keeps both copies; frame is the frame's extent in pixels of level 0 (0 x 0 when
// not known).
void VXRemoveRegionsFoundTwice(std::vector<VXRegion>& list, const VXFrameExtent& frame = VXFrameExtent());
