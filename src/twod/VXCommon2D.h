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

    // QR finders (kind FINDER_QR) grouped into right-angled triplets {corner, B, C},
    // in the order found; B and C are ordered so that the corner finder sits top-left,
    // B top-right and C bottom-left in the symbol's own frame.
    static std::vector<VXFindersQR> GetQRFinderTriplets(std::vector<VXFinder>* finders);
    // 1 when (a, b, c) form a triplet with a at the right angle. Every other finder of
    // the list (any kind) inside the symbol or near its sides vetoes it.
    static int IsQRTriplet(VXFinder a, VXFinder b, VXFinder c, std::vector<VXFinder>* finders);

    static Boundary2DResult DetectBoundaries(NSVexilon::Config* config, VXImage* image, VXRegion* region,
                                             float sizePercent, int threshold, int polarity);
};
