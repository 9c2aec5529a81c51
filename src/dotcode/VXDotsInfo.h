// Dot-lattice analysis of an image block.
#pragma once

#include <cstdint>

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

// Lattice analysis of the n x n block centred at (cx, cy) (n capped at 128), from its
// spectrum (layout in VXFFT.h). A given spectrum is used, and changed, in place; without
// one it is computed with VXFFTGetAmplitudes. centreWeight scales the spectrum's centre
// row and column, where a block's edges and stripes put their energy.
VXDotsInfo VXFFTGetDotsInfo(const uint8_t* data, int width, int height, int cx, int cy, int n, float* amplitudes,
                            float centreWeight);

// Analyses the square centred in the region's bounding box (a third of its shorter side,
// up to the next power of two, at most 128) and writes -angle1 into the region's angle
// when the analysis ran; a box too small for an 8-pixel square leaves the region alone.
VXDotsInfo VXGetRegionDotsInfo(VXRegion& region, VXImage& image);
