// Candidate-region builders for localisation tests.
#pragma once

#include "core/VXRegion.h"
#include "support/Points.h"

// Axis-aligned region from (x0, y0) to (x1, y1), corners clockwise on the image.
inline VXRegion RegionBox(float x0, float y0, float x1, float y1, float scale, float score, float angle = 0.0f) {
    VXRegion r;
    r.corners[0] = Pt(x0, y0);
    r.corners[1] = Pt(x1, y0);
    r.corners[2] = Pt(x1, y1);
    r.corners[3] = Pt(x0, y1);
    r.scale = scale;
    r.score = score;
    r.angle = angle;
    return r;
}
