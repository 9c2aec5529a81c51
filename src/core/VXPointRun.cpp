/*
 * Rebuilds or smooths a run of points that are roughly evenly strung along a line. Expansion fits
 * distance from the first point against index, then places points by that model along one
 * direction; smoothing blends each point with a moving average. Both compute from unmodified
 * input, so a rewritten point never feeds into a later one.
 */
#include "core/VXPointRun.h"

#include <algorithm>
#include <cmath>

#include "core/VXGeometry.h"
#include "core/VXSpacingModel.h"

void VXExpandLinePoints(VXPoint* points, int n, int before, int after, int refitAll) {
    // Nothing to model without a point.
    if (points == nullptr || n < 1) return;
    const long long total = static_cast<long long>(n) + before + after;
    if (total <= 0) return;

    // The copy is needed because the output shifts: with before = 2, slot 2 receives given[0]
    // while points[2] held given[2].
    const std::vector<VXPoint> given(points, points + n);
    std::vector<VXPoint> pairs(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        pairs[i].x = static_cast<float>(i);
        pairs[i].y = VXDistanceBetweenTwoPoints(given[0], given[i]);
    }
    const VXSpacingModel model = VXFitSpacingModel(&pairs, false);
    // A single point gives atan2(0, 0) = 0, so the run then extends along x.
    const float theta = std::atan2(given[n - 1].y - given[0].y, given[n - 1].x - given[0].x);

    for (long long slot = 0; slot < total; ++slot) {
        // Index relative to the first given point: with before = 2, slot 0 asks the model for k =
        // -2.
        const long long k = slot - before;
        if (refitAll == 0 && k >= 0 && k < n) {
            points[slot] = given[static_cast<size_t>(k)];
            continue;
        }
        VXPoint p = VXPointAlongDirection(given[0], theta, model.Distance(static_cast<int>(k)));
        p.weight = 1.0f;
        p.valid = 1;
        points[slot] = p;
    }
}

std::vector<VXPoint> VXSmoothPoints(std::vector<VXPoint>& points, int window, float blend) {
    const long long count = static_cast<long long>(points.size());
    std::vector<VXPoint> smoothed(points);
    const double keep = 1.0 - static_cast<double>(blend);
    for (long long i = 0; i < count; ++i) {
        // The window is cut at the ends, so with window 2 the first mean covers three points.
        const long long lo = std::max(0LL, i - window);
        const long long hi = std::min(count - 1, i + window);
        double mx = 0.0, my = 0.0;
        for (long long j = lo; j <= hi; ++j) {
            mx += points[j].x;
            my += points[j].y;
        }
        const double m = static_cast<double>(hi - lo + 1);
        mx /= m;
        my /= m;
        smoothed[i].x = static_cast<float>(keep * points[i].x + blend * mx);
        smoothed[i].y = static_cast<float>(keep * points[i].y + blend * my);
    }
    // The ends keep their place: they anchor the run.
    for (long long i = 1; i + 1 < count; ++i) {
        points[i].x = smoothed[i].x;
        points[i].y = smoothed[i].y;
    }
    return smoothed;
}
