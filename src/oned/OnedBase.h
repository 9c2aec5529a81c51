// Shared services of the linear decoders.
#pragma once

#include <vector>

#include "core/VXTypes.h"

class OnedBase {
public:
    // Refits the four corners of a 1D result from the edge points its scan lines left;
    // 1 when the corners were replaced, 0 when there were too few points.
    static int CorrectLocation(VXPoint* location, std::vector<VXPoint>& edgePoints);
};
