// Terse point and quadrilateral builders for geometry tests.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/VXTypes.h"

inline VXPoint Pt(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

inline VXQuad Quad(VXPoint c0, VXPoint c1, VXPoint c2, VXPoint c3) {
    VXQuad q;
    q.corners[0] = c0;
    q.corners[1] = c1;
    q.corners[2] = c2;
    q.corners[3] = c3;
    return q;
}

// Axis-aligned square with its top-left corner at (x, y), corners clockwise on the image.
inline VXQuad Square(float x, float y, float side) {
    return Quad(Pt(x, y), Pt(x + side, y), Pt(x + side, y + side), Pt(x, y + side));
}

// How far `p` lies from the nearest of four corners: a decoded symbol's corner may
// come in any order round the symbol.
inline float DistanceToNearestCorner(VXPoint p, const VXPoint* corners) {
    float nearest = std::hypot(p.x - corners[0].x, p.y - corners[0].y);
    for (int k = 1; k < 4; ++k) nearest = std::min(nearest, std::hypot(p.x - corners[k].x, p.y - corners[k].y));
    return nearest;
}
