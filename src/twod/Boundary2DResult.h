// A located 2D symbol boundary, passed by value between the boundary detector, the
// grid analysis and the matrix decoders. Copies are deep: each owns its vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXTypes.h"
#include "twod/VXFinder.h"

// A row of the Data Matrix size table; defined with the Data Matrix decoder.
struct DMVersion;

struct Boundary2DResult {
    VXQuad quad;            // the symbol's corners; valid only on the aligned road
    int32_t columns = 0;    // modules along corner 0 -> corner 1, once counted
    int32_t rows = 0;       // modules along corner 0 -> corner 3, once counted
    int32_t found = 0;
    int32_t polarity = -1;  // -1 undetermined, 0 dark modules, 1 light modules
    int32_t aligned = 0;    // 1 when every side was fitted to the symbol's edge
    std::vector<VXFindersQR> qrFinders;  // QR candidates of the grid analysis
    std::vector<VXFinder> microFinders;  // Micro QR candidates of the grid analysis
    // Module-to-image transform of each proposed QR or Micro QR candidate, in order.
    std::vector<TransformationMatrix> qrTransforms;
    const DMVersion* dmVersion = nullptr;  // the Data Matrix size chosen; null when none
    std::vector<TransformationMatrix> dmTransforms;  // at most one
    // 1 when the Data Matrix transform spans the counted columns x rows grid, 0 when
    // it spans the chosen size.
    int32_t countedGrid = 0;
};
