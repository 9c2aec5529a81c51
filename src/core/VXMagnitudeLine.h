// Edge lines of the PDF417 column finder: the pixels traced along one column edge,
// and the straight line fitted through them. Both records travel by value.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXTypes.h"

struct VXMagnitudeLinePixel {
    VXPoint point;          // x and y of the pixel; weight and valid come from the trace's seed
    float score = 0.0f;     // gradient strength the pixel won its place with
    int32_t polarity = 0;   // 0 or 1: the sign of the grey step across the edge
};

struct VXMagnitudeLine {
    std::vector<VXMagnitudeLinePixel> pixels;  // emptied by the fit: only the geometry stays
    VXPoint start;                             // only x and y are meaningful
    VXPoint end;
    float angle = 0.0f;       // atan2 of end - start
    float length = 0.0f;      // distance from start to end
    float weight = 0.0f;      // each stage's own strength; 0 marks a dropped line
    float intercept = 0.0f;   // least-squares coefficients through the pixels
    float slope = 0.0f;
    float score = 0.0f;       // grouping score, 0 until the lines are grouped
    int32_t polarity = 0;     // that of the first pixel
    float startPosition = 0.0f;  // positions along the boundary lines; the ordering's sort key
    float endPosition = 0.0f;
    int32_t aligned = 0;      // 1 once the codeword filter has refitted the line
};
