// Grey values between pixels, as the line probes and the matrix detectors read them:
// pixel (c, r) holds its value at the real position (c, r). The plain reads sample
// only positions of the image less its one-pixel border, so that all four neighbours
// exist; the frame-bounded ones read the caller's frame to its edge.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/VXImage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// VXBilinear at four positions VXInsideInset accepts, one to a lane, each in VXBilinear's
// operations and order (no contraction), so that every lane is the plain read's value.
// A position's two pixels of its row and the two of the next are read as 16-bit words
// (x86 is little-endian: the left pixel in the low byte), its four in one 32-bit lane.
inline __m128 VXBilinearFour(uint8_t* const* rows, __m128 x, __m128 y) {
    const __m128i c0 = _mm_cvttps_epi32(x), r0 = _mm_cvttps_epi32(y);
    const __m128 fx = _mm_sub_ps(x, _mm_cvtepi32_ps(c0)), fy = _mm_sub_ps(y, _mm_cvtepi32_ps(r0));
    alignas(16) int column[4], row[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(column), c0);
    _mm_store_si128(reinterpret_cast<__m128i*>(row), r0);
    alignas(16) uint32_t cell[4];
    for (int k = 0; k < 4; ++k) {
        uint16_t upper, lower;
        std::memcpy(&upper, rows[row[k]] + column[k], sizeof(upper));
        std::memcpy(&lower, rows[row[k] + 1] + column[k], sizeof(lower));
        cell[k] = static_cast<uint32_t>(upper) | static_cast<uint32_t>(lower) << 16;
    }
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(cell));
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i topLeft = _mm_and_si128(v, byte), topRight = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
    const __m128i bottomLeft = _mm_and_si128(_mm_srli_epi32(v, 16), byte), bottomRight = _mm_srli_epi32(v, 24);
    const __m128 top =
        _mm_add_ps(_mm_cvtepi32_ps(topLeft), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(topRight, topLeft)), fx));
    const __m128 bottom = _mm_add_ps(_mm_cvtepi32_ps(bottomLeft),
                                     _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(bottomRight, bottomLeft)), fx));
    return _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy));
}
#endif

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

// Reads bounded by the caller's frame (`VXImage::frame`) instead of the image: the
// working image's padding repeats the frame's last column and row and is no picture,
// and the frame's outermost pixels are read whole. A position beyond the frame reads
// as whatever the caller takes to lie there (a symbol's margin, for the matrix
// detectors).
inline int VXFrameColumns(const VXImage* image) {
    return image->frame.width > 0 && image->frame.width < image->width ? image->frame.width : image->width;
}

inline int VXFrameRows(const VXImage* image) {
    return image->frame.height > 0 && image->frame.height < image->height ? image->frame.height : image->height;
}

// The grey between the four pixels around (px, py), given in pixel-index space and
// already clamped to 0..lastColumn and 0..lastRow; on the last column or row that
// pixel stands for its neighbour beyond.
inline float VXBilinearOnPixels(uint8_t* const* rows, int lastColumn, int lastRow, float px, float py) {
    const int c0 = static_cast<int>(px);
    const int r0 = static_cast<int>(py);
    const int c1 = c0 < lastColumn ? c0 + 1 : c0;
    const int r1 = r0 < lastRow ? r0 + 1 : r0;
    const float fx = px - static_cast<float>(c0);
    const float fy = py - static_cast<float>(r0);
    const uint8_t* row = rows[r0];
    const uint8_t* next = rows[r1];
    const float top = row[c0] + (row[c1] - row[c0]) * fx;
    const float bottom = next[c0] + (next[c1] - next[c0]) * fx;
    return top + (bottom - top) * fy;
}

// The frame's bounds and pixels as VXInsideFrame and VXFrameBilinear read them,
// worked out once for the many positions of a walk.
struct VXFrameGreys {
    explicit VXFrameGreys(const VXImage* image)
        : rows(image->rows),
          lastColumn(VXFrameColumns(image) - 1),
          lastRow(VXFrameRows(image) - 1),
          right(static_cast<float>(VXFrameColumns(image)) - 0.5f),
          bottom(static_cast<float>(VXFrameRows(image)) - 0.5f) {}

    // True on the frame's own pixels, in pixel-index coordinates (pixel (c, r) covers
    // [c - 0.5, c + 0.5) x [r - 0.5, r + 0.5)); false for NaN coordinates.
    bool Inside(float x, float y) const { return x >= -0.5f && y >= -0.5f && x < right && y < bottom; }

    // The value at a position Inside accepts, interpolated from the four pixels around
    // it; within half a pixel of the frame's edge the edge pixels stand for the
    // neighbours beyond it.
    float Bilinear(float x, float y) const {
        const float px = std::min(std::max(x, 0.0f), static_cast<float>(lastColumn));
        const float py = std::min(std::max(y, 0.0f), static_cast<float>(lastRow));
        return VXBilinearOnPixels(rows, lastColumn, lastRow, px, py);
    }

    // Bilinear inside the frame, NaN beyond it.
    float At(float x, float y) const {
        return Inside(x, y) ? Bilinear(x, y) : std::numeric_limits<float>::quiet_NaN();
    }

    uint8_t* const* rows;
    int lastColumn;
    int lastRow;
    float right;
    float bottom;
};

// VXFrameGreys::Inside for one position.
inline bool VXInsideFrame(const VXImage* image, float x, float y) { return VXFrameGreys(image).Inside(x, y); }

// VXFrameGreys::Bilinear for one position: the same value as VXBilinear wherever that
// reads frame pixels only.
inline float VXFrameBilinear(const VXImage* image, float x, float y) { return VXFrameGreys(image).Bilinear(x, y); }

// The same in pixel-centre coordinates: the frame is [0, width) x [0, height).
inline bool VXInsideFrameCentred(const VXImage* image, float x, float y) {
    return x >= 0.0f && y >= 0.0f && x < static_cast<float>(VXFrameColumns(image)) &&
           y < static_cast<float>(VXFrameRows(image));
}

inline float VXFrameBilinearCentred(const VXImage* image, float x, float y) {
    return VXFrameBilinear(image, x - 0.5f, y - 0.5f);
}

// Below the threshold inside the frame; `beyond` for a position beyond it.
inline bool VXIsDarkInFrameCentred(const VXImage* image, float x, float y, float threshold, bool beyond) {
    if (!VXInsideFrameCentred(image, x, y)) return beyond;
    return VXFrameBilinearCentred(image, x, y) < threshold;
}
