// How the distance of the k-th point of a row from the row's first point grows with
// k: exponential under perspective, else a parabola. Fitted on (index, distance)
// pairs; shared by the module-centre search and the point-run regularisation.
#pragma once

#include <vector>

#include "core/VXTypes.h"

struct VXSpacingModel {
    VXLine fit;
    bool exponential = false;

    // Modelled distance of index k from the first point.
    float Distance(int k) const;
};

// Tries y = c0 + c1 exp(c2 x) first and keeps it unless its c2 is below 0.1 (too flat
// to tell from a parabola) or, when requireValid is set, its inner fit failed.
VXSpacingModel VXFitSpacingModel(std::vector<VXPoint>* pairs, bool requireValid);

// origin + d (cos theta, sin theta); only x and y are set.
VXPoint VXPointAlongDirection(const VXPoint& origin, float theta, float d);
