// A candidate barcode region handed by the localiser to the decode engine.
#pragma once

#include "core/VXTypes.h"

enum RegionKind {
    RegionKind1D = 0,        // score >= 0.97, and the VIN bands
    RegionKind2D = 1,        // score <= 0.9
    RegionKindMixed = 2,     // provisional only
    RegionKindWholeROI = 3,  // whole region of interest (DotCode, direct part marking)
    RegionKindOther = 5,     // any other score, NaN included
};

struct VXRegion {
    VXPoint corners[4];
    int kind = 0;
    float angle = 0.0f;   // bar direction in [0, pi)
    float angle2 = 0.0f;
    float scale = 0.0f;   // pyramid factor the region was found on: 1, 2, 4 or 8
    int done = 0;
    int index = 0;
    VXPoint centre;
    float score = 0.0f;
    float sharpness = -1.0f;  // 0..100, or -1 when not measured
    int minY = 0;
    int minX = 0;
    int maxY = 0;
    int maxX = 0;
};
