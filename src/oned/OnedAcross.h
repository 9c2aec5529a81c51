// What the two element-matching families share when they measure a pattern: the bar
// direction between its edges, and the second reading of a start on a line laid across
// bars that the scan line crosses at a slant.
#pragma once

#include "core/ScanLine.h"
#include "oned/OnedBase.h"

// Past this angle between the line and a start's bars, radians, the start is read again.
constexpr float kVXRemeasureAngle = 0.2f;

// Bar direction between two edges, or the reference when the bars show none; measured
// through memo when one is given.
float VXBarsAngleOr(VXImage* image, const VXPoint& a, const VXPoint& b, float reference,
                    VXBarsAngleMemo* memo = nullptr);

// Lays `across` from the start's start edge to its end edge, each moved 2 pixels outward,
// sampled at the decoder's speed (sharpened as the region asks) and split at the mean of
// the start's two thresholds without artificial quiet zones. Returns the run count, 0
// when the edges coincide; length gets the edge distance in pixels, step the spacing.
int VXSplitAcross(const OnedBase& d, const VXOnedCharResult& start, ScanLine& across, float& length, float& step);
