// Axis-aligned boxes of points, quadrilaterals and regions; inside tests; a central
// block inside a quadrilateral and the clipping of a scan segment to one.
#pragma once

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "core/VXTypes.h"

// Start values of the box searches: coordinates lie well inside +-100000.
constexpr float kVXBoxSearchStart = 100000.0f;

// Strictly inside [margin, width - margin] x [margin, height - margin].
bool VXIsPointInsideImage(VXPoint p, VXImage* image, int margin);
// Inside the region's integer box scaled by `scale` about its centre, bounds included.
bool VXIsPointInsideRegion(VXPoint p, VXImage* image, VXRegion* region, float scale);
// Bounding box of the region's corners; valid stays 0.
VXQuad VXGetRegionRectangle(VXRegion& region);
// Writes the region's integer limits (truncated extreme corner coordinates).
VXRegion* VXUpdateRegionLimits(VXRegion* region);
// Origin is the scaled minimum corner; width and height hold the scaled MAXIMUM
// corner, not the extent, as its callers expect.
VXRect VXPointsToRectangle(VXPoint* points, int count, float scale);
VXRectInt& VXExpandRectInt(VXRectInt& rect, VXPointInt& point);
VXRect VXRectWithRectInt(VXRectInt& rect);
// A central axis-aligned block at `percent` % of the largest one that fits in the
// quadrilateral, sides rounded up to multiples of the step; valid stays 0.
VXQuad VXLargestBlockInQuad(VXQuad quad, int minSide, int percent);
// Not implemented: always "no quadrilateral" (valid 0, corners unset).
VXQuad VXExpandQuad(VXQuad quad, VXImage* image, int amount, float factor);
// Clips p1-p2 to the quadrilateral in place; -1 when it lies wholly outside, else 0.
int VXCropLineToRect(VXPoint& p1, VXPoint& p2, VXQuad quad);
