// Positions of column edges as a smooth function of their index across the symbol:
// exponential when the column width grows steadily (perspective), quadratic
// otherwise.
#pragma once

#include <cmath>
#include <vector>

#include "core/VXCurveFit.h"
#include "core/VXTypes.h"

struct VXPositionCurve {
    VXLine fit;
    bool exponential = false;

    float At(int k) const {
        const float x = static_cast<float>(k);
        if (exponential) return fit.c0 + fit.c1 * std::exp(fit.c2 * x);
        return fit.c0 * x * x + fit.c1 * x + fit.c2;
    }

    // Points are (index, position).
    static VXPositionCurve Fit(std::vector<VXPoint>& points) {
        VXPositionCurve curve;
        curve.fit = VXExponentialLineFromPointsArray(&points);
        curve.exponential = !(0.001 > static_cast<double>(curve.fit.c2));
        if (!curve.exponential) curve.fit = VXQuadraticLineFromPointsArray(&points);
        return curve;
    }
};
