// Compact point literals for the core tests.
#pragma once

#include "core/VXTypes.h"

inline VXPoint P(float x, float y, float weight = 1.0f, int valid = 0) {
    VXPoint p;
    p.x = x;
    p.y = y;
    p.weight = weight;
    p.valid = valid;
    return p;
}
