// Points with a weight and a found flag, for the fits and probes that read them.
#pragma once

#include "support/Points.h"

inline VXPoint P(float x, float y, float weight = 1.0f, int valid = 0) {
    VXPoint p = Pt(x, y);
    p.weight = weight;
    p.valid = valid;
    return p;
}
