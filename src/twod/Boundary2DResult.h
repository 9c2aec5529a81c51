// A located 2D symbol boundary, passed by value between the boundary detector, the
// grid analysis and the matrix decoders.
#pragma once

#include <vector>

#include "core/VXTypes.h"
#include "twod/VXFinder.h"

struct Boundary2DResult {
    VXQuad quad;
    int columns = 0;
    int rows = 0;
    int found = 0;
    int polarity = -1;  // -1 undetermined, 0 dark modules, 1 light modules
    int aligned = 0;
    std::vector<VXFindersQR> qrFinders;
    std::vector<VXFinder> microFinders;
};
