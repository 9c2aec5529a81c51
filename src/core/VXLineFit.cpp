#include "core/VXLineFit.h"

#include <cmath>

#include "core/VXGeometry.h"
#include "core/VXStraightSums.h"

namespace {

struct Regression {
    float slope;
    float intercept;
};

// Regresses y on x (yOnX) or x on y, and puts the line's ends at the extremes of the
// regressor.
Regression Regress(VXLine& line, const VXStraightSums& s, bool yOnX, float vx, float vy) {
    const float cov = s.n * s.sxy - s.sx * s.sy;
    Regression r;
    if (yOnX) {
        r.slope = cov / vx;
        r.intercept = (s.sy - s.sx * r.slope) / s.n;
        line.start.x = s.minX;
        line.start.y = s.minX * r.slope + r.intercept;
        line.end.x = s.maxX;
        line.end.y = s.maxX * r.slope + r.intercept;
    } else {
        r.slope = cov / vy;
        r.intercept = (s.sx - s.sy * r.slope) / s.n;
        line.start.x = s.minY * r.slope + r.intercept;
        line.start.y = s.minY;
        line.end.x = s.maxY * r.slope + r.intercept;
        line.end.y = s.maxY;
    }
    return r;
}

void SetCoefficients(VXLine& line, const Regression& r) {
    line.c0 = r.intercept;
    line.c1 = r.slope;
    line.c2 = std::exp(r.slope);
    line.valid = 1;
}

// Distances of points from the line through a and b: the values VXPointDistanceFromLine
// gives, in the same operations, with the terms that depend on the line alone worked
// out once for the many points measured against it.
class LineDistance {
public:
    LineDistance(VXPoint a, VXPoint b) : a_(a), b_(b) {
        dy_ = a.y - b.y;
        dx_ = b.x - a.x;
        const float s = dx_ * dx_ + dy_ * dy_;
        // A line too short to give a direction is measured as its first point, by the
        // general routine.
        full_ = static_cast<double>(s) > kMinLineLengthSquared;
        if (!full_) return;
        ab_ = a.x * b.y;
        ba_ = a.y * b.x;
        inverseLength_ = VXFastInverseSqrt(s);
    }

    float operator()(VXPoint p) const {
        if (!full_) return VXPointDistanceFromLine(p, a_, b_);
        return std::fabs(p.x * dy_ + p.y * dx_ + ab_ - ba_) * inverseLength_;
    }

private:
    static constexpr double kMinLineLengthSquared = 0.1;  // as VXPointDistanceFromLine's
    VXPoint a_, b_;
    float dx_ = 0.0f, dy_ = 0.0f, ab_ = 0.0f, ba_ = 0.0f, inverseLength_ = 0.0f;
    bool full_ = false;
};

}  // namespace

VXLine VXSolveStraightFit(const VXStraightSums& s, int forceYonX) {
    VXLine line;
    const float vx = s.n * s.sxx - s.sx * s.sx;
    const float vy = s.n * s.syy - s.sy * s.sy;
    if (vx == 0.0f && vy == 0.0f) return line;

    const bool yOnX = vx != 0.0f && (s.maxX - s.minX > s.maxY - s.minY || forceYonX != 0 || vy == 0.0f);
    const Regression r = Regress(line, s, yOnX, vx, vy);
    if (std::isnan(r.intercept)) return line;  // coefficients stay 0, valid 0
    SetCoefficients(line, r);
    return line;
}

VXLine VXLineFromPointsArray(std::vector<VXPoint>* points, int forceYonX) {
    VXStraightSums s;
    for (const VXPoint& p : *points) s.Add(p.x, p.y, 1.0f);
    return VXSolveStraightFit(s, forceYonX);
}

VXLine VXLineFromPointsArrayWeight(std::vector<VXPoint>* points, int forceYonX) {
    VXStraightSums s;
    for (const VXPoint& p : *points) s.Add(p.x, p.y, p.weight);

    VXLine line;
    const float vx = s.n * s.sxx - s.sx * s.sx;
    // Unlike the plain fit, a vertical row is refused rather than regressed x on y.
    if (vx == 0.0f) return line;
    const float vy = s.n * s.syy - s.sy * s.sy;
    const bool yOnX = vy == 0.0f || forceYonX != 0 || s.maxX - s.minX > s.maxY - s.minY;
    SetCoefficients(line, Regress(line, s, yOnX, vx, vy));
    return line;
}

VXLine VXLineFromPointsArrayWithCorrection(std::vector<VXPoint>* points, int forceYonX,
                                           int minPoints, float maxDistance) {
    const VXLine failed;
    if (static_cast<long long>(points->size()) < minPoints) return failed;
    // Every pass either returns or erases one point, so the loop ends.
    for (;;) {
        VXLine fit = VXLineFromPointsArrayWeight(points, forceYonX);
        if (!fit.valid) return failed;

        const LineDistance distance(fit.start, fit.end);
        float farthest = -1.0f;
        size_t farthestIndex = points->size();
        for (size_t i = 0; i < points->size(); ++i) {
            const float d = distance((*points)[i]);
            if (d > farthest) {
                farthest = d;
                farthestIndex = i;
            }
        }
        if (farthestIndex == points->size() || !(farthest > maxDistance)) return fit;

        points->erase(points->begin() + static_cast<std::ptrdiff_t>(farthestIndex));
        if (static_cast<long long>(points->size()) < minPoints) return failed;
    }
}
