// Grey values between pixels, as the line probes and the matrix detectors read them:
// pixel (c, r) holds its value at the real position (c, r), and only positions of the
// image less its one-pixel border are sampled, so that all four neighbours exist.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/VXImage.h"

// The pixel nearest to (x, y), a position beyond the image reading the edge pixel
// nearest to it, as if the frame's edge pixels went on; -1 for NaN coordinates.
inline int VXNearestPixelClamped(const VXImage* image, float x, float y) {
    double rx = static_cast<double>(x) + 0.5;
    double ry = static_cast<double>(y) + 0.5;
    if (std::isnan(rx) || std::isnan(ry)) return -1;
    rx = rx < 0.0 ? 0.0 : rx > image->width - 0.5 ? image->width - 0.5 : rx;
    ry = ry < 0.0 ? 0.0 : ry > image->height - 0.5 ? image->height - 0.5 : ry;
    return image->rows[static_cast<int>(ry)][static_cast<int>(rx)];
}

// True inside [1, width - 2] x [1, height - 2]; false for NaN coordinates.
inline bool VXInsideInset(const VXImage* image, float x, float y) {
    return x >= 1.0f && x <= image->width - 2.0f && y >= 1.0f && y <= image->height - 2.0f;
}

// The value at a position VXInsideInset accepts, interpolated from its four
// neighbours and not rounded.
inline float VXBilinear(const VXImage* image, float x, float y) {
    const int c0 = static_cast<int>(x);
    const int r0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(c0);
    const float fy = y - static_cast<float>(r0);
    const uint8_t* row = image->rows[r0];
    const uint8_t* next = image->rows[r0 + 1];
    const float top = row[c0] + (row[c0 + 1] - row[c0]) * fx;
    const float bottom = next[c0] + (next[c0 + 1] - next[c0]) * fx;
    return top + (bottom - top) * fy;
}

// Dark when inside the inset and below the threshold; everything outside is light.
inline bool VXIsDarkAt(const VXImage* image, float x, float y, float threshold) {
    return VXInsideInset(image, x, y) && VXBilinear(image, x, y) < threshold;
}

// The same reads in pixel-centre coordinates, where pixel (c, r) covers the square
// [c, c + 1) x [r, r + 1) and holds its value at (c + 0.5, r + 0.5): the positions
// the matrix detectors measure and report. The inset test is on the position given.
inline float VXBilinearCentred(const VXImage* image, float x, float y) {
    return VXBilinear(image, x - 0.5f, y - 0.5f);
}

inline bool VXIsDarkAtCentred(const VXImage* image, float x, float y, float threshold) {
    return VXInsideInset(image, x, y) && VXBilinearCentred(image, x, y) < threshold;
}
