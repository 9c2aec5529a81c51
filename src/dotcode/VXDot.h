// One dot of a dot-lattice symbol as the detector measured it.
#pragma once

#include "core/VXTypes.h"

struct VXDot {
    float x = 0.0f;  // centre in image pixels, sub-pixel
    float y = 0.0f;
    VXPoint stepA;   // local lattice steps at this dot; zero until the lattice search sets them
    VXPoint stepB;
    int kind = 0;    // 1: dark dot on a light ground, 0: light dot on a dark ground
    float size = 0.0f;     // diameter in pixels: mean of the horizontal and vertical extents
    float quality = 0.0f;  // roundness, 0 to 1
    int threshold = 0;     // binarisation threshold the dot was measured under
};
