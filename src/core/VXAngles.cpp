// Angle differences folded on a half or a full turn, circular bin distances and the
// scan-line step by decoding speed.
#include <array>
#include <cmath>
#include <limits>

#include "core/VXGeometry.h"
#include "core/VXPi.h"

namespace {

float MinDifference(float a, float b, double period) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::numeric_limits<float>::quiet_NaN();
    return VXFoldedAnglesDifference(VXFoldAngle(a, period), VXFoldAngle(b, period), period);
}

// Scan-line step factor of the 1D decoders, by decoding speed.
constexpr std::array<float, 3> kLineStepBySpeed = {1.0f, 0.5f, 0.5f};

}  // namespace

float VXMinAnglesDifferencePi(float a, float b) { return MinDifference(a, b, kVXPi); }

float VXMinAnglesDifference2Pi(float a, float b) { return MinDifference(a, b, 2.0 * kVXPi); }

float VXGetLineStepForDecodingSpeed(NSVexilon::DecodingSpeed speed) {
    unsigned index = static_cast<unsigned>(speed);
    return index < kLineStepBySpeed.size() ? kLineStepBySpeed[index] : 0.5f;
}
