// How the distance of the k-th point of a row from the row's first point grows with
// k: exponential under perspective, else a parabola. Fitted on (index, distance)
// pairs; shared by the module-centre search and the point-run regularisation.
#pragma once

#include <cmath>
#include <vector>

#include "core/VXTypes.h"

struct VXSpacingModel {
    VXLine fit;
    bool exponential = false;

    // Modelled distance of index k from the first point. Inline: the module-centre
    // search places every point it adds along a row by it.
    float Distance(int k) const {
        if (exponential) return static_cast<float>(fit.c0 + fit.c1 * std::exp(static_cast<double>(fit.c2) * k));
        const float kf = static_cast<float>(k);
        return fit.c0 * kf * kf + fit.c1 * kf + fit.c2;
    }
};

// Tries y = c0 + c1 exp(c2 x) first and keeps it unless its c2 is below 0.1 (too flat
// to tell from a parabola) or, when requireValid is set, its inner fit failed.
VXSpacingModel VXFitSpacingModel(std::vector<VXPoint>* pairs, bool requireValid);

// origin + d (cos theta, sin theta); only x and y are set.
VXPoint VXPointAlongDirection(const VXPoint& origin, float theta, float d);
