// The pair of greys the edge tracer reads across an edge at every step: the grey one
// pixel behind a point and one pixel ahead of it, each interpolated between its four
// neighbours. The tracer reads a pair per step, and on frames of bars it takes
// thousands of steps; both greys are worked out side by side in one vector register
// where the target has SSE2, with the very operations of the scalar form, lane by lane,
// so that every value is the same to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One grey interpolated at (x, y): the scalar reference. (x, y) must lie in [0, width - 1)
// x [0, height - 1) of the image, whose rows are `width` bytes apart.
inline float VXLinesGreyAt(const uint8_t* data, size_t width, float x, float y) {
    const int c0 = static_cast<int>(x);
    const int r0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(c0);
    const float fy = y - static_cast<float>(r0);
    const uint8_t* row = data + static_cast<size_t>(r0) * width + static_cast<size_t>(c0);
    const float p00 = row[0], p10 = row[1];
    const float p01 = row[width], p11 = row[width + 1];
    const float top = p00 + (p10 - p00) * fx;
    const float bottom = p01 + (p11 - p01) * fx;
    return top + (bottom - top) * fy;
}

// The greys at (x - ax, y - ay) (`behind`) and (x + ax, y + ay) (`ahead`), each as
// VXLinesGreyAt gives it. Both points must lie where VXLinesGreyAt may read.
inline void VXLinesGreyPair(const uint8_t* data, size_t width, float x, float y, float ax, float ay, float& behind,
                            float& ahead) {
#if defined(__SSE2__)
    // Lanes: behind x, behind y, ahead x, ahead y. x + (-a) rounds as x - a does.
    const __m128 at = _mm_add_ps(_mm_setr_ps(x, y, x, y), _mm_setr_ps(-ax, -ay, ax, ay));
    // Truncation toward zero, as the scalar conversion to int (the points are not negative).
    const __m128i whole = _mm_cvttps_epi32(at);
    const __m128 f = _mm_sub_ps(at, _mm_cvtepi32_ps(whole));
    alignas(16) int32_t w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), whole);
    const uint8_t* rowB = data + static_cast<size_t>(w[1]) * width + static_cast<size_t>(w[0]);
    const uint8_t* rowA = data + static_cast<size_t>(w[3]) * width + static_cast<size_t>(w[2]);
    // Two neighbours of a row in one 16-bit word each: the left one in the low byte.
    auto pair = [](const uint8_t* p) { return static_cast<int>(p[0]) | (static_cast<int>(p[1]) << 8); };
    const __m128i words = _mm_setr_epi32(pair(rowB), pair(rowB + width), pair(rowA), pair(rowA + width));
    // Lanes: behind top, behind bottom, ahead top, ahead bottom.
    const __m128 left = _mm_cvtepi32_ps(_mm_and_si128(words, _mm_set1_epi32(0xFF)));
    const __m128 right = _mm_cvtepi32_ps(_mm_srli_epi32(words, 8));
    const __m128 fx = _mm_shuffle_ps(f, f, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 rows = _mm_add_ps(left, _mm_mul_ps(_mm_sub_ps(right, left), fx));
    // Lanes 0 and 1 now: behind, ahead.
    const __m128 top = _mm_shuffle_ps(rows, rows, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 bottom = _mm_shuffle_ps(rows, rows, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 fy = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 grey = _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), fy));
    behind = _mm_cvtss_f32(grey);
    ahead = _mm_cvtss_f32(_mm_shuffle_ps(grey, grey, _MM_SHUFFLE(1, 1, 1, 1)));
#else
    behind = VXLinesGreyAt(data, width, x - ax, y - ay);
    ahead = VXLinesGreyAt(data, width, x + ax, y + ay);
#endif
}
