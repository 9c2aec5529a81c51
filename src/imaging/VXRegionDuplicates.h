// Removal of the candidate regions that two pyramid levels found for one symbol.
#pragma once

#include <vector>

#include "core/VXRegion.h"

// Of a region found on two levels (same direction within pi/32, corners within 10 % of
// the longest side) only the finer copy stays; it takes the better score when that is
// above 0.9. Regions of one level are never merged here.
void VXRemoveRegionsFoundTwice(std::vector<VXRegion>& list);
