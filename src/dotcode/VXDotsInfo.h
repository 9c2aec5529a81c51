// Dot-lattice analysis of an image block.
#pragma once

#include "core/VXImage.h"
#include "core/VXRegion.h"

struct VXDotsInfo {
    float angle1 = 0.0f;  // direction of the stronger spectrum peak, radians
    float angle2 = 0.0f;
    float strength1 = 0.0f;
    float strength2 = 0.0f;
    float angleDifference = 0.0f;
    float pitch1 = 0.0f;
    float pitch2 = 0.0f;
    int valid = 0;
};

// Analyses the square at the centre of the region's bounding box and writes
// -angle1 into the region's angle when the analysis ran.
VXDotsInfo VXGetRegionDotsInfo(VXRegion& region, VXImage& image);
