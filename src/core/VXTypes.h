// Plain geometry records shared by every stage. They have no constructors with
// behaviour: owners fill them field by field. Default member initialisers keep
// a freshly declared record deterministic.
#pragma once

#include <cstdint>

struct VXPoint {
    float x = 0.0f;
    float y = 0.0f;
    float weight = 0.0f;  // read by the weighted line fits
    int valid = 0;        // 1 when a search found the point
};

struct VXPointInt {
    int x = 0;
    int y = 0;
};

struct VXQuad {
    VXPoint corners[4];
    int valid = 0;
};

// One builder stores the maximum corner in width/height; its callers read them so.
struct VXRect {
    VXPoint origin;
    float width = 0.0f;
    float height = 0.0f;
};

// Inclusive integer bounds: width == spanX == maxX - minX + 1.
struct VXRectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int minY = 0;
    int maxY = 0;
    int minX = 0;
    int maxX = 0;
    int spanX = 0;
    int spanY = 0;
};

// A fitted line or curve. Straight: c0 intercept, c1 slope, c2 exp(slope);
// quadratic: c0 x^2 + c1 x + c2; exponential: y = c0 + c1 exp(c2 x).
struct VXLine {
    VXPoint start;
    VXPoint end;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    int valid = 0;
};
