#include "twod/VXCommon2D.h"

// QR triplets and boundary growth are not built yet: nothing is found.

Boundary2DResult VXCommon2D::DetectBoundaries(NSVexilon::Config*, VXImage*, VXRegion*, float, int, int) {
    return Boundary2DResult();
}
