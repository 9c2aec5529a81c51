#include "core/VXSpacingModel.h"

#include <cmath>

#include "core/VXCurveFit.h"

namespace {
constexpr double kMinExponentialRate = 0.1;
}  // namespace

VXSpacingModel VXFitSpacingModel(std::vector<VXPoint>* pairs, bool requireValid) {
    VXSpacingModel model;
    // A rate below 0.1 hands the model to the parabola whatever the curve's other
    // terms are, so the curve is not finished for it.
    model.fit = VXExponentialLineFromPointsArray(pairs, kMinExponentialRate);
    model.exponential = !(static_cast<double>(model.fit.c2) < kMinExponentialRate) && (!requireValid || model.fit.valid);
    if (!model.exponential) model.fit = VXQuadraticLineFromPointsArray(pairs);
    return model;
}

VXPoint VXPointAlongDirection(const VXPoint& origin, float theta, float d) {
    VXPoint p;
    p.x = origin.x + std::cos(theta) * d;
    p.y = origin.y + std::sin(theta) * d;
    return p;
}
