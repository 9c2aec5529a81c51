// Direction across the bars that a scan segment crosses, from the grey-level
// gradients of the pixels along it. Angles are radians; a strength of 0 means "no
// direction" and the angle then carries nothing.
#pragma once

#include "core/VXImage.h"
#include "core/VXTypes.h"

struct VXAngleStrength {
    float angle = 0.0f;
    float strength = 0.0f;  // a gradient magnitude, or a sum of them
};

// Polynomial arctangent: atan(v) for v >= -1, atan(v) + pi below; so its angles are
// orientations in [-pi/4, 3pi/4), equal modulo pi.
float FastArcTangent(float v);

// Sobel gradient at the pixel nearest to (x, y): its orientation and magnitude, or
// (0, 0) on the image border and for magnitudes of 51 or less.
VXAngleStrength VXGetPixelAngle_noCheck(VXImage* image, float x, float y);

// Dominant gradient orientation in [0, pi) along p1-p2, on a 36-bin histogram
// weighted by magnitude; (0, 0) unless the peak is strong (> 100) and 15 times any
// rival at 15 degrees or more from it.
VXAngleStrength VXGetBarsAnglePi(VXImage* image, VXPoint p1, VXPoint p2);

// The same orientation turned by pi when that brings it nearer to reference on the
// full circle; the strength is unchanged.
VXAngleStrength VXGetBarsAngle2Pi(VXImage* image, VXPoint p1, VXPoint p2, float reference);
