// Sums behind the straight-line fits, shared by the straight and the exponential
// fits. Single precision, as the fits' callers were tuned with.
#pragma once

#include "core/VXTypes.h"

struct VXStraightSums {
    float n = 0.0f;  // number of points, or the sum of their weights
    float sx = 0.0f;
    float sy = 0.0f;
    float sxx = 0.0f;
    float syy = 0.0f;
    float sxy = 0.0f;
    // Extremes are never weighted.
    float minX = 1e9f;
    float maxX = -1e8f;
    float minY = 1e9f;
    float maxY = -1e8f;

    // Adds a point counted w times (w = 1 for an unweighted fit).
    void Add(float x, float y, float w) {
        n += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        syy += w * y * y;
        sxy += w * x * y;
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
};

// The unweighted straight fit's decision and solution over accumulated sums: y on x
// when x varies and (spans more, or forceYonX, or y is constant), else x on y;
// `valid` 0 when neither varies or the intercept is not a number.
VXLine VXSolveStraightFit(const VXStraightSums& s, int forceYonX);
