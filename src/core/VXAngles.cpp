// Angle differences folded on a half or a full turn, circular bin distances and the
// scan-line step by decoding speed.
#include <array>
#include <cmath>
#include <limits>

#include "core/VXGeometry.h"
#include "core/VXPi.h"

namespace {

// Angles are folded by repeated steps of the period, as the callers' angles (atan2
// results, region angles) lie within a few turns. Beyond this many periods a single
// remainder is taken first so that a stray huge value cannot stall the loop.
constexpr double kMaxFoldSteps = 64.0;

// Brings a into [0, period) by steps of the period, each sum rounded to float.
float Fold(float a, double period) {
    if (std::fabs(static_cast<double>(a)) > kMaxFoldSteps * period) {
        a = static_cast<float>(std::fmod(static_cast<double>(a), period));
    }
    while (a < 0.0f) a = static_cast<float>(a + period);
    while (static_cast<double>(a) >= period) a = static_cast<float>(a - period);
    return a;
}

float MinDifference(float a, float b, double period) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::numeric_limits<float>::quiet_NaN();
    a = Fold(a, period);
    b = Fold(b, period);
    float d = std::fabs(a - b);
    float rest = static_cast<float>(period) - d;
    return d < rest ? d : rest;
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
