// Hand-made column edge lines for the line-stage tests.
#pragma once

#include <cmath>
#include <vector>

#include "core/VXGeometry.h"
#include "core/VXMagnitudeLine.h"
#include "pdf417/VXPDFPreLocation.h"

// A fitted line from (x0, y0) to (x1, y1); its weight is its length unless given.
inline VXMagnitudeLine EdgeLine(float x0, float y0, float x1, float y1, int polarity = 1, float weight = -1.0f) {
    VXMagnitudeLine line;
    line.start = VXMakePoint(x0, y0);
    line.end = VXMakePoint(x1, y1);
    line.angle = std::atan2(y1 - y0, x1 - x0);
    line.length = VXDistanceBetweenTwoPoints(line.start, line.end);
    line.weight = weight < 0.0f ? line.length : weight;
    line.polarity = polarity;
    return line;
}

// Vertical edges at the given x, all from y0 to y1.
inline std::vector<VXMagnitudeLine> VerticalEdges(const std::vector<float>& xs, float y0, float y1, int polarity = 1) {
    std::vector<VXMagnitudeLine> lines;
    for (float x : xs) lines.push_back(EdgeLine(x, y0, x, y1, polarity));
    return lines;
}

inline VXLine Segment(float x0, float y0, float x1, float y1) {
    VXLine line;
    line.start = VXMakePoint(x0, y0);
    line.end = VXMakePoint(x1, y1);
    line.valid = 1;
    return line;
}

// The band between two horizontal boundary lines at y0 and y1, from x0 to x1.
inline VXLinesBoundary HorizontalBand(float x0, float x1, float y0, float y1) {
    VXLinesBoundary b;
    b.startBoundary = Segment(x0, y0, x1, y0);
    b.endBoundary = Segment(x0, y1, x1, y1);
    b.valid = 1;
    return b;
}

// x of the line's middle.
inline float MiddleX(const VXMagnitudeLine& line) { return (line.start.x + line.end.x) * 0.5f; }
