// The row scan of the dot search follows runs of one polarity: where a run ends, a run
// of dot length is a candidate. Following a run is most of the scan's own work on long
// runs (bars, margins, blank blocks), so it compares sixteen pixels at a time where the
// machine can, with the same answer as the pixel-by-pixel form.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first column in [from, end) where the run of polarity `kind` (1 darker than t,
// 0 not) stops: a pixel of the other polarity or a non-zero mark; `end` when none.
inline int VXDotRunEndScalar(const uint8_t* row, const uint8_t* marks, int from, int end, int t, int kind) {
    int next = from;
    while (next < end && marks[next] == 0 && (row[next] < t ? 1 : 0) == kind) ++next;
    return next;
}

inline int VXDotRunEnd(const uint8_t* row, const uint8_t* marks, int from, int end, int t, int kind) {
#if defined(__SSE2__)
    // Pixels darker than t are those at most t - 1: below 1 none is, above 256 all are,
    // which the scalar form handles.
    if (t >= 1 && t <= 256) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi8(static_cast<char>(t - 1));
        int next = from;
        for (; next + 16 <= end; next += 16) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + next));
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + next));
            const int dark = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(pixels, top), pixels));
            const int marked = _mm_movemask_epi8(_mm_cmpeq_epi8(m, zero)) ^ 0xFFFF;
            // A dark run stops on a light pixel and a light run on a dark one.
            const int stop = (kind == 1 ? dark ^ 0xFFFF : dark) | marked;
            if (stop != 0) return next + __builtin_ctz(static_cast<unsigned>(stop));
        }
        return VXDotRunEndScalar(row, marks, next, end, t, kind);
    }
#endif
    return VXDotRunEndScalar(row, marks, from, end, t, kind);
}
