// Candidate-region builders for localisation tests.
#pragma once

#include <algorithm>

#include "core/VXRectangles.h"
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

// The region a localiser gives around a rendered symbol: the box of its four corners
// widened by 5 % of the box's width on every side, at `angle` (the angle of its sides),
// with its limits worked out.
inline VXRegion RegionAroundCorners(const VXPoint (&corners)[4], float angle) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const VXPoint& c : corners) {
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    }
    const float margin = 0.05f * (x1 - x0);
    VXRegion r = RegionBox(x0 - margin, y0 - margin, x1 + margin, y1 + margin, 1, 0.1f, angle);
    VXUpdateRegionLimits(&r);
    return r;
}
