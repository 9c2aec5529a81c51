#include "core/VXWalkSpan.h"

#include <algorithm>
#include <cmath>

namespace {

// Narrows [lo, hi] to the steps whose coordinate s + t d lies within [a0, a1].
void Clip(double s, double d, double a0, double a1, double& lo, double& hi) {
    if (d == 0.0) {
        if (!(s >= a0 && s <= a1)) hi = -1.0;
        return;
    }
    if (!std::isfinite(d)) {
        // Every step after the first leaves the plane: only the start can count.
        hi = std::min(hi, 0.0);
        if (!(s >= a0 && s <= a1)) hi = -1.0;
        return;
    }
    double t0 = (a0 - s) / d;
    double t1 = (a1 - s) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
}

}  // namespace

VXWalkSpan VXWalkSpanInRect(VXPoint start, float stepX, float stepY, long long count, float x0, float y0,
                            float x1, float y1) {
    VXWalkSpan span;
    if (count <= 0 || !std::isfinite(start.x) || !std::isfinite(start.y)) return span;
    // A zero step is no walk: every step would look at the start again, as many times as
    // the count allows. Only the first is taken.
    if (stepX == 0.0f && stepY == 0.0f) count = 1;
    constexpr double kSlackPixels = 1.0;
    double lo = 0.0;
    double hi = static_cast<double>(count - 1);
    Clip(start.x, stepX, x0 - kSlackPixels, x1 + kSlackPixels, lo, hi);
    Clip(start.y, stepY, y0 - kSlackPixels, y1 + kSlackPixels, lo, hi);
    if (!(lo <= hi)) return span;
    const double slackSteps = 2.0 + 1e-3 * (hi - lo);
    lo = std::max(0.0, std::floor(lo - slackSteps));
    hi = std::min(static_cast<double>(count - 1), std::ceil(hi + slackSteps));
    span.first = static_cast<long long>(lo);
    span.last = static_cast<long long>(hi);
    return span;
}

VXPoint VXWalkPosition(VXPoint start, float stepX, float stepY, long long first) {
    if (first == 0) return start;
    VXPoint p = start;
    p.x = static_cast<float>(start.x + static_cast<double>(first) * stepX);
    p.y = static_cast<float>(start.y + static_cast<double>(first) * stepY);
    return p;
}
