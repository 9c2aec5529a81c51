// Builders of 1D candidates and blocks for the framework tests.
#pragma once

#include "core/VXGeometry.h"
#include "oned/OnedBase.h"
#include "support/Points.h"

// A candidate on a horizontal scan line at y, from x0 to x1, read forwards.
inline VXOnedCharResult Cand(float x0, float x1, float y, int value = 104, int type = VXCharStart,
                             int threshold = 128, float score = 0.5f, int quietZone = 1) {
    VXOnedCharResult r;
    r.value = value;
    r.values = {value};
    r.type = type;
    r.direction = 1;
    r.startEdge = Pt(x0, y);
    r.endEdge = Pt(x1, y);
    r.width = VXDistanceBetweenTwoPoints(r.startEdge, r.endEdge);
    r.threshold = threshold;
    r.threshold2 = threshold;
    r.score = score;
    r.quietZone = quietZone;
    r.elements = 6;
    r.qualities = {OnedBase::MakeThresholdQuality(threshold, score, 1)};
    return r;
}

inline VXOnedCharResult WithAfterStart(VXOnedCharResult r, int valueAfterStart) {
    r.valueAfterStart = valueAfterStart;
    return r;
}

inline VXOnedCharResult Backwards(VXOnedCharResult r) {
    r.direction = -1;
    return r;
}

// A valid block spanning x0..x1 between the lines y0 (side 01) and y1 (side 23).
inline VXCharacterBlock Block(float x0, float x1, float y0, float y1, int value = 104, int type = VXCharStart) {
    VXCharacterBlock b;
    b.corners[0] = Pt(x0, y0);
    b.corners[1] = Pt(x1, y0);
    b.corners[2] = Pt(x0, y1);
    b.corners[3] = Pt(x1, y1);
    b.value = value;
    b.type = type;
    b.direction = 1;
    b.valid = 1;
    b.lines = 2;
    b.parent = kVXNoParent;
    b.qualities = {OnedBase::MakeThresholdQuality(128, 0.5f, 2)};
    return b;
}
