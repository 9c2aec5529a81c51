#include "twod/VXCommon2D.h"

// Boundary growth is not built yet: nothing is found.

Boundary2DResult VXCommon2D::DetectBoundaries(NSVexilon::Config*, VXImage*, VXRegion*, float, int, int) {
    return Boundary2DResult();
}
