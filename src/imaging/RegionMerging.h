// Entries into which the localiser merges overlapping grown regions of like direction.
#pragma once

#include <map>
#include <vector>

#include "imaging/LocaliserTypes.h"

// One merged entry: the geometry enclosing every member's corners along the
// area-weighted mean direction(s).
struct VXdataForMerging {
    VXregionVerticesLines geometry;
    float angle = 0.0f;          // radians
    float angle2 = 0.0f;         // radians; 1-D entries keep the first member's direction
    float angleAreaSum = 0.0f;   // sum of direction (bins, unwrapped) x area
    float angle2AreaSum = 0.0f;
    float areaSum = 0.0f;
    int unwrapLow = 0;           // directions are unwrapped into [unwrapLow, unwrapHigh]
    int unwrapHigh = 0;
    std::vector<int> points;     // members' corners truncated to int, as y, x pairs
};

// Keyed by direction bin(s) and a running number. An ordered map so that entries
// leave in ascending key order on every standard library.
using VXMergeMap = std::map<int, VXdataForMerging>;
