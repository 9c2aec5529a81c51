// The run-window tests of the finder search: whether the runs around one index of a
// row (or of a column's counts) are proportioned as a bullseye's rings or as a QR
// finder's 1:1:3:1:1, and the module width they give.
//
// A pair of neighbouring runs is n modules wide when its width over the module, plus
// one half, rounds down to n. The plain version tests the pairs one at a time and
// stops at the first that fails; where SSE2 is there, four pairs are tested at a time
// by the same arithmetic (an int sum made a float, one division, one addition of a
// half, all rounded as the plain ones are), and "rounds down to n" is the comparison
// n <= v < n + 1, which holds exactly when the floor is n. Both give the same kinds
// and module for any runs.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "twod/VXFinder.h"

namespace vxfinderwindows {

// A sum of two runs in modules, rounded to the nearest integer, halves upwards.
inline int PairModules(int a, int b, float module) {
    return static_cast<int>(std::floor(static_cast<float>(a + b) / module + 0.5f));
}

// Runs from .. to added up; where the runs' first positions are given (each run
// starting where the one before it ends), their difference is the sum.
inline int Sum(const int* runs, const int* starts, int from, int to) {
    if (starts != nullptr) return starts[to + 1] - starts[from];
    int sum = 0;
    for (int i = from; i <= to; ++i) sum += runs[i];
    return sum;
}

// 2h + 1 runs around `index`, every neighbouring pair two modules wide.
inline bool BullseyeWindowPlain(const int* runs, const int* starts, int index, int h, float* module) {
    *module = static_cast<float>(Sum(runs, starts, index - h, index + h)) / static_cast<float>(2 * h + 1);
    for (int i = index - h; i < index + h; ++i)
        if (PairModules(runs[i], runs[i + 1], *module) != 2) return false;
    return true;
}

// 1:1:3:1:1 around `index`.
inline bool QRWindowPlain(const int* runs, const int* starts, int index, float* module) {
    *module = static_cast<float>(Sum(runs, starts, index - 2, index + 2)) / 7.0f;
    if (PairModules(runs[index - 2], runs[index - 1], *module) != 2) return false;
    if (PairModules(runs[index + 1], runs[index + 2], *module) != 2) return false;
    for (int i : {index - 1, index}) {
        const int inner = PairModules(runs[i], runs[i + 1], *module);
        if (inner < 3 || inner > 5) return false;
    }
    return true;
}

#if defined(__SSE2__)
// The four pairs of runs p[0..4], each width over the module plus one half.
inline __m128 PairQuotients(const int* p, __m128 module) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128 widths = _mm_cvtepi32_ps(_mm_add_epi32(a, b));
    return _mm_add_ps(_mm_div_ps(widths, module), _mm_set1_ps(0.5f));
}

// The lanes of v that lie in [lo, hi).
inline int Within(__m128 v, __m128 lo, __m128 hi) {
    return _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(v, lo), _mm_cmplt_ps(v, hi)));
}

inline bool TwoModules(const int* p, __m128 module) {
    return Within(PairQuotients(p, module), _mm_set1_ps(2.0f), _mm_set1_ps(3.0f)) == 0xF;
}

// Reads runs index - h .. index + h only.
inline bool BullseyeWindowVector(const int* runs, const int* starts, int index, int h, float* module) {
    *module = static_cast<float>(Sum(runs, starts, index - h, index + h)) / static_cast<float>(2 * h + 1);
    const __m128 m = _mm_set1_ps(*module);
    const int* p = runs + index - h;
    if (h == 5) return TwoModules(p, m) && TwoModules(p + 4, m) && TwoModules(p + 6, m);  // pairs 0-3, 4-7, 6-9
    if (h == 3) return TwoModules(p, m) && TwoModules(p + 2, m);                          // pairs 0-3, 2-5
    return BullseyeWindowPlain(runs, starts, index, h, module);
}

inline bool QRWindowVector(const int* runs, const int* starts, int index, float* module) {
    *module = static_cast<float>(Sum(runs, starts, index - 2, index + 2)) / 7.0f;
    // Outer pairs two modules, inner pairs three to five.
    return Within(PairQuotients(runs + index - 2, _mm_set1_ps(*module)), _mm_setr_ps(2.0f, 3.0f, 3.0f, 2.0f),
                  _mm_setr_ps(3.0f, 6.0f, 6.0f, 3.0f)) == 0xF;
}
#endif

template <bool Plain>
inline bool Bullseye(const int* runs, const int* starts, int index, int h, float* module) {
#if defined(__SSE2__)
    if constexpr (!Plain) return BullseyeWindowVector(runs, starts, index, h, module);
#endif
    return BullseyeWindowPlain(runs, starts, index, h, module);
}

template <bool Plain>
inline bool QR(const int* runs, const int* starts, int index, float* module) {
#if defined(__SSE2__)
    if constexpr (!Plain) return QRWindowVector(runs, starts, index, module);
#endif
    return QRWindowPlain(runs, starts, index, module);
}

template <bool Plain>
inline int CheckWindows(const int* runs, const int* starts, int index, float* moduleSize, int windowRuns, int runCount,
                        int kinds) {
    if (runs == nullptr || index < 0) return 0;
    int h = windowRuns / 2;
    while (h > index || index + h >= runCount) {
        if (windowRuns <= 5) return 0;
        windowRuns -= 2;
        h = windowRuns / 2;
    }
    int found = 0;
    float module = 0.0f;
    bool written = false;
    if ((kinds & FINDER_AZTEC) != 0 && windowRuns >= 11) {
        if (Bullseye<Plain>(runs, starts, index, 5, &module)) found |= FINDER_AZTEC;
        written = true;
    }
    if ((kinds & FINDER_AZTEC_COMPACT) != 0 && windowRuns >= 7) {
        if (Bullseye<Plain>(runs, starts, index, 3, &module)) found |= FINDER_AZTEC_COMPACT;
        written = true;
    }
    if ((kinds & FINDER_QR) != 0 && windowRuns >= 5) {
        float qrModule = 0.0f;
        if (QR<Plain>(runs, starts, index, &qrModule)) {
            found |= FINDER_QR;
            module = qrModule;
            written = true;
        }
    }
    if (written && moduleSize != nullptr) *moduleSize = module;
    return found;
}

}  // namespace vxfinderwindows

// The kinds whose window of at most `windowRuns` runs around `index` (runs below
// `runCount` only) matches, and the module width (see VXCommon2D::CheckFinderPattern).
// `starts`, when given, holds the first position of every run up to runCount, each
// where the run before it ends: a row's runs, whose sums are then differences.
inline int VXFinderWindows(const int* runs, int index, float* moduleSize, int windowRuns, int runCount, int kinds,
                           const int* starts = nullptr) {
    return vxfinderwindows::CheckWindows<false>(runs, starts, index, moduleSize, windowRuns, runCount, kinds);
}

// The same, pair by pair: the reference the other is held to.
inline int VXFinderWindowsPlain(const int* runs, int index, float* moduleSize, int windowRuns, int runCount,
                                int kinds) {
    return vxfinderwindows::CheckWindows<true>(runs, nullptr, index, moduleSize, windowRuns, runCount, kinds);
}
