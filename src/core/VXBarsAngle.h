// Direction across the bars that a scan segment crosses, from the grey-level
// gradients of the pixels along it. Angles are radians; a strength of 0 means "no
// direction" and the angle then carries nothing.
#pragma once

#include <cstdint>
#include <unordered_map>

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
// The turn VXGetBarsAngle2Pi gives an orientation of VXGetBarsAnglePi.
VXAngleStrength VXTurnBarsAngleTowards(VXAngleStrength orientation, float reference);

// Orientations of segments that lie along one image row or column, kept for walks that
// repeat. Such a walk reads only the pixel row (column) its fixed coordinate rounds to,
// so two segments with the same end points along it and the same rounded row (column)
// get the same orientation, whatever their fixed coordinates: the lines laid along a
// frame one pixel high (wide) measure the same bars again and again. Other segments are
// measured every time. Valid for one image whose pixels do not change while it is kept.
class VXBarsAngleMemo {
public:
    // VXGetBarsAnglePi(image, p1, p2), from the memo where it can be.
    VXAngleStrength Get(VXImage* image, VXPoint p1, VXPoint p2);
    // Whether Get keeps p1-p2 and q1-q2 under one key, and so gives both the same
    // orientation on one image.
    static bool SameKey(const VXImage* image, VXPoint p1, VXPoint p2, VXPoint q1, VXPoint q2);
    void Clear();

private:
    struct Key {
        uint32_t along0 = 0;  // bits of the end points' moving coordinates
        uint32_t along1 = 0;
        int32_t across = 0;   // the rounded row (column), -1 when outside the gradients
        int32_t column = 0;   // 1 along a column, 0 along a row

        bool operator==(const Key& o) const {
            return along0 == o.along0 && along1 == o.along1 && across == o.across && column == o.column;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // The key of p1-p2; false for a segment that is measured every time.
    static bool KeyOf(const VXImage* image, VXPoint p1, VXPoint p2, Key& key);
    const VXImage* image_ = nullptr;
    std::unordered_map<Key, VXAngleStrength, KeyHash> kept_;
};
