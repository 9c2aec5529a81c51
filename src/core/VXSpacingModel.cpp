#include "core/VXSpacingModel.h"

#include <cmath>

#include "core/VXCurveFit.h"

float VXSpacingModel::Distance(int k) const {
    if (exponential)
        return static_cast<float>(fit.c0 + fit.c1 * std::exp(static_cast<double>(fit.c2) * k));
    const float kf = static_cast<float>(k);
    return fit.c0 * kf * kf + fit.c1 * kf + fit.c2;
}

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
