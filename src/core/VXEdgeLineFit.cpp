// Straight fit through the pixels traced along a PDF417 column edge.
#include <cmath>

#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "core/VXPi.h"

VXMagnitudeLine VXLineFromPointsArray(std::vector<VXMagnitudeLinePixel>* pixels) {
    VXMagnitudeLine line;
    if (pixels->empty()) return line;

    const VXMagnitudeLinePixel& first = pixels->front();
    const VXMagnitudeLinePixel& last = pixels->back();
    double sx = 0.0, sxx = 0.0, sy = 0.0, syy = 0.0, sxy = 0.0;
    float minX = first.point.x, maxX = minX, minY = first.point.y, maxY = minY;
    float magnitudes = 0.0f;
    for (const VXMagnitudeLinePixel& px : *pixels) {
        const float x = px.point.x;
        const float y = px.point.y;
        sx += x;
        sxx += x * x;
        sy += y;
        syy += y * y;
        sxy += x * y;
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
        magnitudes += px.score;
    }
    line.weight = magnitudes;

    const double n = static_cast<double>(pixels->size());
    const double cov = n * sxy - sx * sy;
    VXPoint fitStart;
    VXPoint fitEnd;
    // A zero variance along the wider axis means every pixel is the same point: slope
    // 0 keeps the coefficients finite, and the collapsed line gives (-1, -1) ends below.
    if (maxX - minX <= maxY - minY) {
        const double var = n * syy - sy * sy;
        line.slope = static_cast<float>(var != 0.0 ? cov / var : 0.0);
        line.intercept = static_cast<float>((sx - line.slope * sy) / n);
        fitStart.x = minY * line.slope + line.intercept;
        fitStart.y = minY;
        fitEnd.x = maxY * line.slope + line.intercept;
        fitEnd.y = maxY;
    } else {
        const double var = n * sxx - sx * sx;
        line.slope = static_cast<float>(var != 0.0 ? cov / var : 0.0);
        line.intercept = static_cast<float>((sy - line.slope * sx) / n);
        fitStart.x = minX;
        fitStart.y = minX * line.slope + line.intercept;
        fitEnd.x = maxX;
        fitEnd.y = maxX * line.slope + line.intercept;
    }

    // The ends are the feet of the perpendiculars from the first and the last pixel,
    // so the line keeps the trace's own direction.
    const float theta = std::atan2(fitEnd.y - fitStart.y, fitEnd.x - fitStart.x);
    const double across = static_cast<double>(theta) + kVXPi / 2.0;
    const float ax = static_cast<float>(std::cos(across));
    const float ay = static_cast<float>(std::sin(across));
    VXPoint firstFar = first.point;
    firstFar.x += ax;
    firstFar.y += ay;
    VXPoint lastFar = last.point;
    lastFar.x += ax;
    lastFar.y += ay;
    line.end = VXLineIntersection(fitStart, fitEnd, first.point, firstFar);
    line.start = VXLineIntersection(fitStart, fitEnd, last.point, lastFar);

    line.length = VXDistanceBetweenTwoPoints(line.start, line.end);
    line.angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
    line.polarity = first.polarity;
    return line;
}
