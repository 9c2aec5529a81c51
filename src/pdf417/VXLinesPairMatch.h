// The first tests of the pairwise clean-up loops over traced lines, for one line against
// a run of others at once: which of them still carry weight, run within a tolerance of
// its direction and pass the first distance measure (the line's middle against the
// other line). Most pairs of a frame fail one of them: on a frame of parallel bars every
// direction matches and the distance refuses. Four lines at a time where the target has
// SSE2, with the scalar tests' operations lane by lane, so that the answer is the same
// for every line.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VXGeometry.h"
#include "pdf417/VXLineShortcuts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What the tests read of every line, a column per measure: its folded direction
// (VXFoldAnglePi), weight, and the terms of VXLineDistanceTerms; `hold` is 1 where
// those terms measure the distance (termsHold), else 0.
struct VXLinesPairColumns {
    std::vector<float> direction, weight, dy, dx, axby, aybx, inverseLength, hold;

    explicit VXLinesPairColumns(size_t n)
        : direction(n), weight(n), dy(n), dx(n), axby(n), aybx(n), inverseLength(n), hold(n) {}

    void Set(size_t k, float folded, float lineWeight, const VXLineDistanceTerms& t) {
        direction[k] = folded;
        weight[k] = lineWeight;
        dy[k] = t.dy;
        dx[k] = t.dx;
        axby[k] = t.axby;
        aybx[k] = t.aybx;
        inverseLength[k] = t.inverseLength;
        hold[k] = t.termsHold ? 1.0f : 0.0f;
    }
};

// The tests of one pair: line k carries weight, its direction lies within
// `angleTolerance` of `folded` (VXFoldedAnglesDifferencePi, as a double), and unless its
// terms do not hold, the distance of `middle` from it (VXLineDistanceTerms::From, as a
// double) is below `proximityTolerance`.
inline bool VXLinesPairPasses(const VXLinesPairColumns& c, size_t k, float folded, double angleTolerance,
                              VXPoint middle, double proximityTolerance) {
    if (!(c.weight[k] != 0.0f)) return false;
    if (!(static_cast<double>(VXFoldedAnglesDifferencePi(folded, c.direction[k])) < angleTolerance)) return false;
    if (c.hold[k] == 0.0f) return true;
    const float d = VXLineDistanceTerms::FromTerms(middle, c.dy[k], c.dx[k], c.axby[k], c.aybx[k], c.inverseLength[k]);
    return !(static_cast<double>(d) >= proximityTolerance);
}

// Bit k of `match` (bit k % 64 of word k / 64) becomes VXLinesPairPasses(k) for k from
// `from` rounded down to a multiple of four up to `to`; the other bits stay as they are.
inline void VXLinesPairMatch(const VXLinesPairColumns& c, size_t from, size_t to, float folded,
                             double angleTolerance, VXPoint middle, double proximityTolerance, uint64_t* match) {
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
    const __m128d angleLimit = _mm_set1_pd(angleTolerance);
    const __m128d proximityLimit = _mm_set1_pd(proximityTolerance);
    const __m128 mx = _mm_set1_ps(middle.x);
    const __m128 my = _mm_set1_ps(middle.y);
    // Both halves of four floats compared as doubles: a mask of four bits.
    auto below = [](__m128 v, __m128d limit) {
        return _mm_movemask_pd(_mm_cmplt_pd(_mm_cvtps_pd(v), limit)) |
               (_mm_movemask_pd(_mm_cmplt_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), limit)) << 2);
    };
    auto atLeast = [](__m128 v, __m128d limit) {
        return _mm_movemask_pd(_mm_cmpge_pd(_mm_cvtps_pd(v), limit)) |
               (_mm_movemask_pd(_mm_cmpge_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), limit)) << 2);
    };
    // Groups of four start at multiples of four and never straddle two words.
    for (; k + 4 <= to; k += 4) {
        const __m128 d = _mm_andnot_ps(sign, _mm_sub_ps(line, _mm_loadu_ps(&c.direction[k])));
        // d < rest ? d : rest, a lane at a time, not-a-number included.
        const __m128 angle = _mm_min_ps(d, _mm_sub_ps(period, d));
        const int weighted = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(&c.weight[k]), zero));
        int bits = below(angle, angleLimit) & weighted;
        if (bits != 0) {
            const __m128 sum = _mm_add_ps(_mm_mul_ps(mx, _mm_loadu_ps(&c.dy[k])), _mm_mul_ps(my, _mm_loadu_ps(&c.dx[k])));
            const __m128 v = _mm_sub_ps(_mm_add_ps(sum, _mm_loadu_ps(&c.axby[k])), _mm_loadu_ps(&c.aybx[k]));
            const __m128 distance = _mm_mul_ps(_mm_andnot_ps(sign, v), _mm_loadu_ps(&c.inverseLength[k]));
            const int held = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(&c.hold[k]), zero));
            bits &= ~(held & atLeast(distance, proximityLimit));
        }
        put(k, static_cast<uint64_t>(bits), 4);
    }
#endif
    for (; k < to; ++k)
        put(k, VXLinesPairPasses(c, k, folded, angleTolerance, middle, proximityTolerance) ? 1 : 0, 1);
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
