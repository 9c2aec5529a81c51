// PDF417 pre-location: candidates from the long straight column edges of a region.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "pdf417/VXPDFPreLocation.h"

std::vector<VXPDFPreLocation> VXGetPDFColumns(VXImage* image, VXImage* angles, VXImage* magnitudes,
                                              VXRegion& region, float angle, int strips);
