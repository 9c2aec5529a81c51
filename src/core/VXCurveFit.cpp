#include "core/VXCurveFit.h"

#include <cmath>

#include "core/VXStraightSums.h"

namespace {

// One point of an exponential fit, counted `count` times.
struct CountedPoint {
    float x;
    float y;
    float count;
};

// y = a + b exp(c x) by the integral-equation method: with S the running trapezoid
// integral of y, y - y0 = -a c (x - x0) + c S, so c is the S coefficient of the
// regression of dy on (dx, S) without a constant term. Counts weight every sum
// exactly as repeating the point would (a repeat adds a zero-width trapezoid).
// A rate c below minRate ends the fit there: c2 holds it, c0, c1 and `valid` stay 0.
template <typename Point, typename CountOf>
VXLine FitExponential(const std::vector<Point>& pts, bool capInfinite, double minRate, CountOf countOf) {
    VXLine line;
    if (pts.empty()) return line;

    const float x0 = pts[0].x;
    const float y0 = pts[0].y;
    float integral = 0.0f;
    float sxx = 0.0f, sxs = 0.0f, sys = 0.0f, sxy = 0.0f, sss = 0.0f;
    for (size_t i = 1; i < pts.size(); ++i) {
        integral = integral + (pts[i].x - pts[i - 1].x) * (pts[i].y + pts[i - 1].y) * 0.5f;
        const float dx = pts[i].x - x0;
        const float dy = pts[i].y - y0;
        const float k = countOf(pts[i]);
        sxx += k * (dx * dx);
        sxs += k * (dx * integral);
        sys += k * (dy * integral);
        sxy += k * (dx * dy);
        sss += k * (integral * integral);
    }
    float det = sss * sxx - sxs * sxs;
    if (det == 0.0f) det = 1.0f;  // gives c = 0 for a single point
    const float c = (sys * sxx - sxy * sxs) / det;
    if (static_cast<double>(c) < minRate) {
        line.c2 = c;
        return line;
    }

    VXStraightSums s;
    for (const Point& p : pts) {
        float e = static_cast<float>(std::exp(static_cast<double>(c) * static_cast<double>(p.x)));
        if (capInfinite && std::isinf(e)) e = 100.0f;
        s.Add(e, p.y, countOf(p));
    }
    const VXLine straight = VXSolveStraightFit(s, 1);
    line.c0 = straight.c0;
    line.c1 = straight.c1;
    line.c2 = c;
    line.valid = straight.valid;
    return line;
}

// y = A x^2 + B x + C from the centred normal equations; w is 1 for the plain fit.
template <typename WeightOf>
VXLine FitQuadratic(const std::vector<VXPoint>& points, WeightOf weightOf) {
    double sx = 0.0, sx2 = 0.0, sx3 = 0.0, sx4 = 0.0, sy = 0.0, sxy = 0.0, sx2y = 0.0;
    float total = 0.0f;
    for (const VXPoint& p : points) {
        const float w = weightOf(p);
        const float wx = w * p.x;
        const float wx2 = wx * p.x;
        sx += wx;
        sx2 += wx2;
        sx3 += wx2 * p.x;
        sx4 += wx2 * p.x * p.x;
        sy += w * p.y;
        sxy += wx * p.y;
        sx2y += wx2 * p.y;
        total += w;
    }
    VXLine line;
    if (total == 0.0f) return line;  // nothing to fit: coefficients 0
    const double n = total;
    const double cxx = sx2 - sx * sx / n;
    const double cxy = sxy - sx * sy / n;
    const double cxx2 = sx3 - sx * sx2 / n;
    const double cx2y = sx2y - sx2 * sy / n;
    const double cx2x2 = sx4 - sx2 * sx2 / n;
    const double det = cxx * cx2x2 - cxx2 * cxx2;
    if (det == 0.0) return line;
    const double a = (cx2y * cxx - cxy * cxx2) / det;
    const double b = (cxy * cx2x2 - cx2y * cxx2) / det;
    const double c = sy / n - b * sx / n - a * sx2 / n;
    line.c0 = static_cast<float>(a);
    line.c1 = static_cast<float>(b);
    line.c2 = static_cast<float>(c);
    line.valid = std::isfinite(line.c0) && std::isfinite(line.c1) && std::isfinite(line.c2) ? 1 : 0;
    return line;
}

}  // namespace

// Every point counted once: a count of 1 leaves each product as it is, so the sums
// are the ones a list of counted copies would give, without the copies.
VXLine VXExponentialLineFromPointsArray(std::vector<VXPoint>* points) {
    return VXExponentialLineFromPointsArray(points, -HUGE_VAL);
}

VXLine VXExponentialLineFromPointsArray(std::vector<VXPoint>* points, double minRate) {
    return FitExponential(*points, true, minRate, [](const VXPoint&) { return 1.0f; });
}

VXLine VXExponentialLineFromPointsArrayWeight(std::vector<VXPoint>* points) {
    // Weights are edge strengths: counting a point k times through the sums, instead
    // of copying it k times, keeps the memory independent of them.
    std::vector<CountedPoint> pts;
    pts.reserve(points->size());
    for (const VXPoint& p : *points) {
        const double count = std::trunc(static_cast<double>(p.weight) + 0.6);
        if (!(count >= 1.0)) continue;  // weights below 0.4 (and NaN) drop the point
        pts.push_back({p.x, p.y, static_cast<float>(count)});
    }
    return FitExponential(pts, false, -HUGE_VAL, [](const CountedPoint& p) { return p.count; });
}

VXLine VXQuadraticLineFromPointsArray(std::vector<VXPoint>* points) {
    return FitQuadratic(*points, [](const VXPoint&) { return 1.0f; });
}

VXLine VXQuadraticLineFromPointsArrayWeight(std::vector<VXPoint>* points) {
    return FitQuadratic(*points, [](const VXPoint& p) { return p.weight; });
}

std::vector<double> VXFitFourthDegreePolynomial(const std::vector<VXPoint>& points) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0;
    for (const VXPoint& p : points) {
        const double x = p.x;
        const double y = p.y;
        s0 += 1.0;
        s1 += x;
        s2 += x * x;
        s3 += x * x * x;
        s4 += x * x * x * x;
        t0 += y;
        t1 += x * y;
        t2 += x * x * y;
    }
    const double det = s0 * (s4 * s4 - s3 * s3) - s1 * s3 * (s4 - s1) + s2 * (s3 * s3 - s1 * s4);
    // A singular system is a failed fit, reported as an empty result.
    if (!(std::fabs(det) >= 0.000001)) return {};
    return {
        ((s4 * s4 - s3 * s3) * t0 - s3 * (s4 - s1) * t1 + (s3 * s3 - s1 * s4) * t2) / det,
        (s2 * (s3 * t0 - s4 * t1) + s0 * (s4 * t1 - s3 * t2) - s1 * (s4 * t0 - s1 * t2)) / det,
        (s2 * (s3 * t1 - s4 * t0) + s0 * (s4 * t2 - s3 * t1) - s1 * s3 * (t2 - t0)) / det,
        (s2 * s3 * (t2 - t1) + s0 * (s1 * t1 - s4 * t2) - s3 * (s1 - s2) * t0) / det,
        (s3 * (s1 - s2) * t0 + s0 * (s4 * t1 - s1 * t0) - s1 * s3 * (t1 - t0)) / det,
    };
}
