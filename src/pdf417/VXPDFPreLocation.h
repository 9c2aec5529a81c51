// A PDF417 candidate found by column pre-location: the column edge lines of one
// polarity in order across the symbol, and the two boundary lines along their ends.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXMagnitudeLine.h"
#include "core/VXTypes.h"

// The two lines fitted through the ends of the column edge lines.
struct VXLinesBoundary {
    VXLine startBoundary;  // through the `start` points
    VXLine endBoundary;    // through the `end` points
    int32_t valid = 0;     // 1 when both were found; the lines are undefined otherwise
};

struct VXPDFPreLocation {
    // Column edges in order across the symbol; when the ordering found a regular run,
    // the outer two at each end are extrapolated.
    std::vector<VXMagnitudeLine> lines;
    VXLine startBoundary;
    VXLine endBoundary;
    int32_t boundaryValid = 0;
    int32_t valid = 0;  // 1 once the record has been made
    // Indices into `lines` of the first edge of each column the detector identifies;
    // -1 until it has found that column.
    int32_t startPatternLine = -1;
    int32_t stopPatternLine = -1;
    int32_t leftIndicatorLine = -1;
    int32_t rightIndicatorLine = -1;
    int32_t unusedIndex0 = -1;
    int32_t unusedIndex1 = -1;
};
