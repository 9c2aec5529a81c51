// Dot-lattice analysis of an image block.
#pragma once

#include "core/VXImage.h"
#include "core/VXRegion.h"

struct VXDotsInfo {
    float angle1 = 0.0f;  // direction of the stronger peak's frequency vector, radians
    float angle2 = 0.0f;  // the weaker peak's
    float strength1 = 0.0f;  // weighted, normalised peak amplitudes x 100; strength1 >= strength2
    float strength2 = 0.0f;
    float angleDifference = 0.0f;  // between the two directions, 0 to pi/2
    float pitch1 = 0.0f;  // lattice period along each peak's direction, pixels
    float pitch2 = 0.0f;
    int valid = 0;  // 1 when a first peak was found
};

// Analyses the square centred in the region's bounding box (a third of its shorter side,
// up to the next power of two, at most 128) and writes -angle1 into the region's angle
// when the analysis ran; a box too small for an 8-pixel square leaves the region alone.
VXDotsInfo VXGetRegionDotsInfo(VXRegion& region, VXImage& image);
