#include "core/VXSpacingModel.h"

#include <cmath>

#include "core/VXCurveFit.h"

VXSpacingModel VXFitSpacingModel(std::vector<VXPoint>* pairs, bool requireValid) {
    VXSpacingModel model;
    model.fit = VXExponentialLineFromPointsArray(pairs);
    model.exponential = !(static_cast<double>(model.fit.c2) < 0.1) && (!requireValid || model.fit.valid);
    if (!model.exponential) model.fit = VXQuadraticLineFromPointsArray(pairs);
    return model;
}

VXPoint VXPointAlongDirection(const VXPoint& origin, float theta, float d) {
    VXPoint p;
    p.x = origin.x + std::cos(theta) * d;
    p.y = origin.y + std::sin(theta) * d;
    return p;
}
