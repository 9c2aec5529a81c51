// The pixel box a direct-part-marking operation works on: a region's bounding box in
// the image's pixels, clamped to the image.
#pragma once

#include "core/VXRegion.h"

struct VXMorphologyBox {
    int startX = 0;
    int startY = 0;
    int endX = 0;
    int endY = 0;
};

// Dilation and erosion: starts one pixel inside the image, ends at most at the last
// column and row. Without a region: (1, 1) to (width - 1, height - 1).
VXMorphologyBox VXMorphologyFilterBox(int width, int height, const VXRegion* region);
// Combination: starts at the box corner itself. Without a region: (0, 0) to
// (width - 1, height - 1).
VXMorphologyBox VXMorphologyCombineBox(int width, int height, const VXRegion* region);
