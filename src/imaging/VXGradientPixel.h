// One pixel of the gradient images: the scalar reference the vector forms reproduce.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/VXPi.h"

namespace VXGradientPixel {

constexpr int kStrongEnergy = 100;   // |Gx| + |Gy| must exceed this for an edge
constexpr int kMagnitudeScale = 51;  // E * 51 / 256 spans 20..255 for the edges kept
constexpr int kAngleBins = 36;

constexpr float kQuarterPi = kVXPiF / 4;
constexpr float kHalfPi = kVXPiF / 2;
constexpr float kBinsPerRadian = 11.459156f;  // 36 / pi
constexpr float kAtanC0 = 0.2447f;
constexpr float kAtanC1 = 0.0663f;

// Arc tangent on [-1, 1] by a polynomial; it picks the same 5-degree bins as the exact
// function except within a small fraction of a degree of a bin boundary.
inline float ApproxAtan(float u) {
    const float au = std::fabs(u);
    return kQuarterPi * u - u * (au - 1.0f) * (kAtanC0 + kAtanC1 * au);
}

// Bin 0..35 of the edge direction of a strong pixel, taken modulo 180 degrees.
inline uint8_t AngleBin(int gx, int gy) {
    const float t = static_cast<float>(gx) / static_cast<float>(gy);
    if (std::isnan(t)) return 0;
    float a = std::fabs(t) <= 1.0f ? ApproxAtan(t) : kHalfPi - ApproxAtan(1.0f / t);
    if (a < 0.0f) a += kVXPiF;
    const int bin = static_cast<int>(a * kBinsPerRadian + 0.5f);
    return static_cast<uint8_t>(bin >= kAngleBins ? 0 : bin);
}

// Horizontal and vertical Sobel sums at column x of three rows.
inline int GradientX(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int x) {
    return (up[x - 1] + 2 * mid[x - 1] + down[x - 1]) - (up[x + 1] + 2 * mid[x + 1] + down[x + 1]);
}
inline int GradientY(const uint8_t* up, const uint8_t* down, int x) {
    return (up[x - 1] + 2 * up[x] + up[x + 1]) - (down[x - 1] + 2 * down[x] + down[x + 1]);
}

// Magnitude of an edge: 0 for a weak pixel, else the scaled energy. Formed in 32 bits
// and saturated: the strongest diagonal edges stay the strongest instead of wrapping.
inline uint8_t Magnitude(int gx, int gy) {
    const int energy = std::abs(gx) + std::abs(gy);
    const int scaled = std::min(255, (energy * kMagnitudeScale) >> 8);
    return static_cast<uint8_t>(energy <= kStrongEnergy ? 0 : scaled);
}

}  // namespace VXGradientPixel
