// The first test of the pairwise clean-up loops over traced lines, for one line against
// a run of others at once: which of them still carry weight and run within a tolerance
// of its direction. Most pairs of a frame fail it, and the loops measure each pair that
// passes further. Four lines at a time where the target has SSE2, with the scalar
// test's operations lane by lane, so that the answer is the same for every line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pdf417/VXLineShortcuts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit k of `match` (bit k % 64 of word k / 64) becomes 1 when weights[k] != 0 and
// VXFoldedAnglesDifferencePi(folded, directions[k]) (as a double) is below `tolerance`,
// else 0, for k from `from` rounded down to a multiple of four up to `to`; the other
// bits stay as they are. `directions` are folded angles (VXFoldAnglePi).
inline void VXLinesDirectionMatch(const float* directions, const float* weights, size_t from, size_t to,
                                  float folded, double tolerance, uint64_t* match) {
    size_t k = from & ~static_cast<size_t>(3);
    auto put = [match](size_t at, uint64_t bits, uint64_t width) {
        const unsigned shift = static_cast<unsigned>(at % 64);
        const uint64_t mask = ((uint64_t{1} << width) - 1) << shift;
        match[at / 64] = (match[at / 64] & ~mask) | (bits << shift);
    };
#if defined(__SSE2__)
    const __m128 line = _mm_set1_ps(folded);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 period = _mm_set1_ps(static_cast<float>(kVXPi));
    const __m128 zero = _mm_setzero_ps();
    const __m128d limit = _mm_set1_pd(tolerance);
    // Groups of four start at multiples of four and never straddle two words.
    for (; k + 4 <= to; k += 4) {
        const __m128 d = _mm_andnot_ps(sign, _mm_sub_ps(line, _mm_loadu_ps(directions + k)));
        const __m128 rest = _mm_sub_ps(period, d);
        // d < rest ? d : rest, a lane at a time, not-a-number included.
        const __m128 a = _mm_min_ps(d, rest);
        const int low = _mm_movemask_pd(_mm_cmplt_pd(_mm_cvtps_pd(a), limit));
        const int high = _mm_movemask_pd(_mm_cmplt_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)), limit));
        const int weighted = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(weights + k), zero));
        put(k, static_cast<uint64_t>((low | (high << 2)) & weighted), 4);
    }
#endif
    for (; k < to; ++k) {
        const bool on = weights[k] != 0.0f &&
                        static_cast<double>(VXFoldedAnglesDifferencePi(folded, directions[k])) < tolerance;
        put(k, on ? 1 : 0, 1);
    }
}

// The first k from `from` below `to` whose bit is set in `match`; `to` when none is.
inline size_t VXLinesNextMatch(const uint64_t* match, size_t from, size_t to) {
    while (from < to) {
        const uint64_t rest = match[from / 64] >> (from % 64);
        if (rest != 0) {
            const size_t k = from + static_cast<size_t>(__builtin_ctzll(rest));
            return k < to ? k : to;
        }
        from = (from / 64 + 1) * 64;
    }
    return to;
}
