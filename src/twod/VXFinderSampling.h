// The frame-bounded, pixel-centred grey read (VXInsideFrameCentred, then
// VXFrameBilinearCentred) with the frame's bounds taken once, for the walks that read
// many positions of one image in a row: the finder's rays and edge walks. Every value
// is the one the plain reads give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// The four-at-a-time forms below take the columns and rows out of a vector two to a
// 64-bit word.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
#define VX_FRAME_GREY_FOUR 1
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
#if defined(VX_FRAME_GREY_FOUR)
        return InsideFour(_mm_loadu_ps(x), _mm_loadu_ps(y));
#else
        for (int k = 0; k < 4; ++k)
            if (!Inside(x[k], y[k])) return false;
        return true;
#endif
    }

#if defined(VX_FRAME_GREY_FOUR)
    bool InsideFour(__m128 x, __m128 y) const {
        const __m128 zero = _mm_setzero_ps();
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x, zero), _mm_cmpge_ps(y, zero)),
                                     _mm_and_ps(_mm_cmplt_ps(x, _mm_set1_ps(columns_)),
                                                _mm_cmplt_ps(y, _mm_set1_ps(height_))));
        return _mm_movemask_ps(in) == 0xF;
    }
#endif

    // The grey at a position Inside accepts.
    float At(float x, float y) const {
        const float px = std::min(std::max(x - 0.5f, 0.0f), right_);
        const float py = std::min(std::max(y - 0.5f, 0.0f), bottom_);
        return VXBilinearOnPixels(rows_, lastColumn_, lastRow_, px, py);
    }

    // At for four positions Inside accepts, the same values: where SSE2 is there, the
    // arithmetic runs on the four side by side, in the same operations and order (no
    // contraction), so that every value is bit for bit the one At gives. The two
    // pixels of a row that a position reads lie side by side and are read as one pair;
    // on the last column, which has no right neighbour, the pair ends there and its
    // right pixel stands for both, as the plain read takes that pixel twice.
    void AtFour(const float* x, const float* y, float* out) const {
#if defined(VX_FRAME_GREY_FOUR)
        AtFour(_mm_loadu_ps(x), _mm_loadu_ps(y), out);
#else
        for (int k = 0; k < 4; ++k) out[k] = At(x[k], y[k]);
#endif
    }

#if defined(VX_FRAME_GREY_FOUR)
    void AtFour(__m128 x, __m128 y, float* out) const {
        if (lastColumn_ < 1) {
            alignas(16) float xs[4], ys[4];
            _mm_store_ps(xs, x);
            _mm_store_ps(ys, y);
            for (int k = 0; k < 4; ++k) out[k] = At(xs[k], ys[k]);
            return;
        }
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 zero = _mm_setzero_ps();
        // Clamped as At clamps: the positions are inside, so neither bound meets a NaN
        // or a negative zero.
        const __m128 px = _mm_min_ps(_mm_max_ps(_mm_sub_ps(x, half), zero), _mm_set1_ps(right_));
        const __m128 py = _mm_min_ps(_mm_max_ps(_mm_sub_ps(y, half), zero), _mm_set1_ps(bottom_));
        const __m128i c0 = _mm_cvttps_epi32(px);
        const __m128i r0 = _mm_cvttps_epi32(py);
        const __m128 fx = _mm_sub_ps(px, _mm_cvtepi32_ps(c0));
        const __m128 fy = _mm_sub_ps(py, _mm_cvtepi32_ps(r0));
        // All ones on the last column (c0 is never beyond it): the pair starts one
        // column before.
        const __m128i last = _mm_cmpeq_epi32(c0, _mm_set1_epi32(lastColumn_));
        // Each position's first column and row side by side in one 64-bit word, both
        // never negative.
        const __m128i starts = _mm_add_epi32(c0, last);
        const __m128i low = _mm_unpacklo_epi32(starts, r0), high = _mm_unpackhi_epi32(starts, r0);
        const uint64_t where[4] = {static_cast<uint64_t>(_mm_cvtsi128_si64(low)),
                                   static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(low, low))),
                                   static_cast<uint64_t>(_mm_cvtsi128_si64(high)),
                                   static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(high, high)))};
        // Each position's pair of pixels in its row in the low half, in the next row
        // (the same row on the last one) in the high half.
        const auto pairs = [&](int k) {
            const uint32_t column = static_cast<uint32_t>(where[k]);
            const int row = static_cast<int>(where[k] >> 32);
            uint16_t top, next;
            std::memcpy(&top, rows_[row] + column, 2);
            std::memcpy(&next, rows_[row < lastRow_ ? row + 1 : row] + column, 2);
            return _mm_cvtsi32_si128(static_cast<int>(top | static_cast<uint32_t>(next) << 16));
        };
        const __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(pairs(0), pairs(1)),
                                             _mm_unpacklo_epi32(pairs(2), pairs(3)));
        const __m128i byte = _mm_set1_epi32(0xFF);
        const __m128i left = _mm_and_si128(v, byte);
        const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
        const __m128i nextLeft = _mm_and_si128(_mm_srli_epi32(v, 16), byte);
        const __m128i d = _mm_srli_epi32(v, 24);
        const __m128i a = _mm_or_si128(_mm_and_si128(last, b), _mm_andnot_si128(last, left));
        const __m128i c = _mm_or_si128(_mm_and_si128(last, d), _mm_andnot_si128(last, nextLeft));
        const __m128 top = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(b, a)), fx));
        const __m128 bottom = _mm_add_ps(_mm_cvtepi32_ps(c), _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(d, c)), fx));
        _mm_storeu_ps(out, _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy)));
    }
#endif

private:
    uint8_t* const* rows_;
    int lastColumn_;
    int lastRow_;
    float columns_;
    float height_;
    float right_;
    float bottom_;
};
