// Float-to-int truncation for coordinates that come from image data.
#pragma once

#include <cmath>

// Coordinates beyond this magnitude are not image positions; saturating there keeps
// differences of two truncated values inside int.
constexpr float kVXMaxIntCoordinate = 536870912.0f;  // 2^29

// Truncates toward zero like a cast, but a value out of int range saturates and
// NaN gives 0, where a plain cast would be undefined.
inline int VXTruncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= kVXMaxIntCoordinate) return static_cast<int>(kVXMaxIntCoordinate);
    if (v <= -kVXMaxIntCoordinate) return -static_cast<int>(kVXMaxIntCoordinate);
    return static_cast<int>(v);
}
