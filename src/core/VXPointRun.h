// Regularising a run of points that lie roughly along a line, one after the other
// (module centres, tracking points, location points).
#pragma once

#include <vector>

#include "core/VXTypes.h"

// Rewrites points[0 .. n + before + after) in place: `before` modelled points ahead of
// the n given ones, then the given points (re-placed on the spacing model when
// refitAll is set), then `after` modelled points. Modelled points carry weight 1 and
// valid 1. The array must hold n + before + after points; n < 1 writes nothing.
void VXExpandLinePoints(VXPoint* points, int n, int before, int after, int refitAll);

// Each point blended with the mean of its neighbours within `window`:
// (1 - blend) p + blend mean. Returns all smoothed points; with 3 or more points the
// inner ones are also written back (x and y only), the two ends never.
std::vector<VXPoint> VXSmoothPoints(std::vector<VXPoint>& points, int window, float blend);
