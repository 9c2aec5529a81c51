#include "twod/VXCommon2D.h"

// The matrix finders are not built yet: nothing is found.

std::vector<VXFinder> VXCommon2D::SearchForFinderPatternsInRegion(VXRegion, VXImage*, std::vector<int>, int, int) {
    return {};
}

Boundary2DResult VXCommon2D::DetectBoundaries(NSVexilon::Config*, VXImage*, VXRegion*, float, int, int) {
    return Boundary2DResult();
}
