// Finder search, QR triplets and boundary growth shared by the matrix decoders.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXFinder.h"

class VXCommon2D {
public:
    static std::vector<VXFinder> SearchForFinderPatternsInRegion(VXRegion region, VXImage* image,
                                                                 std::vector<int> thresholds, int kinds,
                                                                 int rowStep);
    static std::vector<VXFindersQR> GetQRFinderTriplets(std::vector<VXFinder>* finders);
    static Boundary2DResult DetectBoundaries(NSVexilon::Config* config, VXImage* image, VXRegion* region,
                                             float sizePercent, int threshold, int polarity);
};
