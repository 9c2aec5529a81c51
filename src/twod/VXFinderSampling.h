// The frame-bounded, pixel-centred grey read (VXInsideFrameCentred, then
// VXFrameBilinearCentred) with the frame's bounds taken once, for the walks that read
// many positions of one image in a row: the finder's rays and edge walks. Every value
// is the one the plain reads give.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/VXBilinear.h"
#include "core/VXImage.h"

class VXFrameGrey {
public:
    explicit VXFrameGrey(const VXImage* image)
        : rows_(image->rows),
          lastColumn_(VXFrameColumns(image) - 1),
          lastRow_(VXFrameRows(image) - 1),
          columns_(static_cast<float>(VXFrameColumns(image))),
          height_(static_cast<float>(VXFrameRows(image))),
          right_(static_cast<float>(lastColumn_)),
          bottom_(static_cast<float>(lastRow_)) {}

    // On the frame's own pixels; false for NaN coordinates.
    bool Inside(float x, float y) const { return x >= 0.0f && y >= 0.0f && x < columns_ && y < height_; }

    // Inside for four positions at once: true when it accepts all four (the same
    // comparisons, side by side where SSE2 is there).
    bool InsideFour(const float* x, const float* y) const {
#if defined(__SSE2__)
        const __m128 vx = _mm_loadu_ps(x), vy = _mm_loadu_ps(y);
        const __m128 zero = _mm_setzero_ps();
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(vx, zero), _mm_cmpge_ps(vy, zero)),
                                     _mm_and_ps(_mm_cmplt_ps(vx, _mm_set1_ps(columns_)),
                                                _mm_cmplt_ps(vy, _mm_set1_ps(height_))));
        return _mm_movemask_ps(in) == 0xF;
#else
        for (int k = 0; k < 4; ++k)
            if (!Inside(x[k], y[k])) return false;
        return true;
#endif
    }

    // The grey at a position Inside accepts.
    float At(float x, float y) const {
        const float px = std::min(std::max(x - 0.5f, 0.0f), right_);
        const float py = std::min(std::max(y - 0.5f, 0.0f), bottom_);
        return VXBilinearOnPixels(rows_, lastColumn_, lastRow_, px, py);
    }

    // At for four positions Inside accepts, the same values: where SSE2 is there, the
    // arithmetic runs on the four side by side, in the same operations and order (no
    // contraction), so that every value is bit for bit the one At gives.
    void AtFour(const float* x, const float* y, float* out) const {
#if defined(__SSE2__)
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 zero = _mm_setzero_ps();
        // Clamped as At clamps: the positions are inside, so neither bound meets a NaN
        // or a negative zero.
        const __m128 px = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(x), half), zero), _mm_set1_ps(right_));
        const __m128 py = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_loadu_ps(y), half), zero), _mm_set1_ps(bottom_));
        const __m128i c0 = _mm_cvttps_epi32(px);
        const __m128i r0 = _mm_cvttps_epi32(py);
        // One more column and row, except on the last one.
        const __m128i c1 = _mm_sub_epi32(c0, _mm_cmplt_epi32(c0, _mm_set1_epi32(lastColumn_)));
        const __m128i r1 = _mm_sub_epi32(r0, _mm_cmplt_epi32(r0, _mm_set1_epi32(lastRow_)));
        const __m128 fx = _mm_sub_ps(px, _mm_cvtepi32_ps(c0));
        const __m128 fy = _mm_sub_ps(py, _mm_cvtepi32_ps(r0));
        alignas(16) int cc0[4], cc1[4], rr0[4], rr1[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cc0), c0);
        _mm_store_si128(reinterpret_cast<__m128i*>(cc1), c1);
        _mm_store_si128(reinterpret_cast<__m128i*>(rr0), r0);
        _mm_store_si128(reinterpret_cast<__m128i*>(rr1), r1);
        alignas(16) int p00[4], p01[4], p10[4], p11[4];
        for (int k = 0; k < 4; ++k) {
            const uint8_t* row = rows_[rr0[k]];
            const uint8_t* next = rows_[rr1[k]];
            p00[k] = row[cc0[k]];
            p01[k] = row[cc1[k]];
            p10[k] = next[cc0[k]];
            p11[k] = next[cc1[k]];
        }
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(p00));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(p01));
        const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(p10));
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(p11));
        const __m128 top = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), fx));
        const __m128 bottom = _mm_add_ps(_mm_cvtepi32_ps(c), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(d, c)), fx));
        _mm_storeu_ps(out, _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy)));
#else
        for (int k = 0; k < 4; ++k) out[k] = At(x[k], y[k]);
#endif
    }

private:
    uint8_t* const* rows_;
    int lastColumn_;
    int lastRow_;
    float columns_;
    float height_;
    float right_;
    float bottom_;
};
