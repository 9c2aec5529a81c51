#include <algorithm>
#include <vector>

#include "core/VXArrayUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr float kUndefinedRatio = 100000.0f;
constexpr float kMaxInnerRatio = 3.0f;   // a valley 3x wider than its neighbour breaks the rhythm

float WidthRatio(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    if (lo <= 0) return kUndefinedRatio;
    return static_cast<float>(hi) / static_cast<float>(lo);
}

// The profile smoothed by [1 2 1] / 4 inside its two ends, written back into values.
std::vector<float> Smoothed(float* values, int n) {
    std::vector<float> s(values, values + n);
    for (int i = 1; i + 1 < n; ++i)
        s[i] = static_cast<float>(0.25 * values[i - 1] + 0.5 * values[i] + 0.25 * values[i + 1]);
    std::copy(s.begin(), s.end(), values);
    return s;
}

// The score of one rate's valleys (the sum of neighbouring width ratios; lower is more
// regular), false when an inner valley breaks the rhythm.
bool Score(const int* widths, int nw, float* score) {
    float u = 0.0f;
    bool rejected = false;
    if (nw >= 2) {
        for (int j = 1; j <= nw - 1; ++j) {
            const float r = WidthRatio(widths[j - 1], widths[j]);
            if (j >= 2 && j <= nw - 2 && r > kMaxInnerRatio) rejected = true;
            u += r;
        }
    }
    *score = u;
    return !rejected;
}

// The count of the rate whose valleys score lowest (the first of equals), each rate
// on its own: a running mean of the profile at that rate; a valley opens where the
// profile drops below the mean and closes where it comes back to it.
int CountOneRateAtATime(const std::vector<float>& s, int n) {
    float bestScore = 1000000.0f;
    int result = 0;
    std::vector<int> widths;
    for (float alpha = 0.4f; alpha <= 0.96f; alpha = static_cast<float>(static_cast<double>(alpha) + 0.05)) {
        float m = 0.0f;
        bool above = s[0] > 0.0f;
        int k = -1;
        int c = 0;
        widths.clear();
        for (int i = 0; i < n; ++i) {
            m = alpha * m + (1.0f - alpha) * s[i];
            if (s[i] < m && above) {
                above = false;
                k = i;
            } else if (s[i] >= m && !above) {
                above = true;
                if (k >= 0) {
                    ++c;
                    widths.push_back(i - k);
                    k = -1;
                }
            }
        }
        float u = 0.0f;
        if (!Score(widths.data(), static_cast<int>(widths.size()), &u)) continue;
        if (u < bestScore) {
            bestScore = u;
            result = c;
        }
    }
    return result;
}

#if defined(__SSE2__)
// The smoothing rates tried: from 0.4 by steps of 0.05 (each sum rounded to float)
// while at most 0.96, which makes twelve of them.
constexpr int kRates = 12;
struct Rates {
    float alpha[kRates];
    float rest[kRates];  // 1 - alpha
};

const Rates& SmoothingRates() {
    static const Rates rates = [] {
        Rates r{};
        int count = 0;
        for (float alpha = 0.4f; alpha <= 0.96f && count < kRates;
             alpha = static_cast<float>(static_cast<double>(alpha) + 0.05)) {
            r.alpha[count] = alpha;
            r.rest[count] = 1.0f - alpha;
            ++count;
        }
        return r;
    }();
    return rates;
}

// The same count with the twelve rates side by side, four to a vector: each lane's
// mean takes the same two products and sum as the scalar one, and the lanes whose
// side of their mean changes at a sample (rare) are handled one by one.
int CountRatesTogether(const std::vector<float>& s, int n) {
    static_assert(kRates % 4 == 0, "whole vectors of rates");
    constexpr int kVectors = kRates / 4;
    const Rates& rates = SmoothingRates();
    __m128 alpha[kVectors], rest[kVectors], mean[kVectors], above[kVectors];
    const __m128 startAbove = _mm_castsi128_ps(_mm_set1_epi32(s[0] > 0.0f ? -1 : 0));
    for (int v = 0; v < kVectors; ++v) {
        alpha[v] = _mm_loadu_ps(rates.alpha + 4 * v);
        rest[v] = _mm_loadu_ps(rates.rest + 4 * v);
        mean[v] = _mm_setzero_ps();
        above[v] = startAbove;
    }
    // Each rate's valleys, scored as they close: the sum of the ratios of neighbouring
    // widths, in order, and whether an inner ratio (neither the first nor the last)
    // breaks the rhythm; the latest ratio waits until a later one makes it inner.
    int opened[kRates];
    int counts[kRates];
    int lastWidth[kRates];
    float sums[kRates];
    float latest[kRates];
    bool rejected[kRates];
    for (int r = 0; r < kRates; ++r) {
        opened[r] = -1;
        counts[r] = 0;
        lastWidth[r] = 0;
        sums[r] = 0.0f;
        latest[r] = 0.0f;
        rejected[r] = false;
    }
    for (int i = 0; i < n; ++i) {
        const __m128 si = _mm_set1_ps(s[i]);
        int flips = 0;
        int wasAbove = 0;
        for (int v = 0; v < kVectors; ++v) {
            mean[v] = _mm_add_ps(_mm_mul_ps(alpha[v], mean[v]), _mm_mul_ps(rest[v], si));
            // Above its mean a lane turns at a sample below it; below, at one not below.
            const __m128 flip = _mm_or_ps(_mm_and_ps(above[v], _mm_cmplt_ps(si, mean[v])),
                                          _mm_andnot_ps(above[v], _mm_cmpge_ps(si, mean[v])));
            flips |= _mm_movemask_ps(flip) << (4 * v);
            wasAbove |= _mm_movemask_ps(above[v]) << (4 * v);
            above[v] = _mm_xor_ps(above[v], flip);
        }
        while (flips != 0) {
            const int r = __builtin_ctz(static_cast<unsigned>(flips));
            flips &= flips - 1;
            if ((wasAbove >> r) & 1) {
                opened[r] = i;
            } else if (opened[r] >= 0) {
                const int width = i - opened[r];
                opened[r] = -1;
                const int ratio = counts[r]++;  // the index of the ratio this width ends
                if (ratio >= 1) {
                    if (ratio - 1 >= 2 && latest[r] > kMaxInnerRatio) rejected[r] = true;
                    latest[r] = WidthRatio(lastWidth[r], width);
                    sums[r] += latest[r];
                }
                lastWidth[r] = width;
            }
        }
    }
    float bestScore = 1000000.0f;
    int result = 0;
    for (int r = 0; r < kRates; ++r) {
        if (rejected[r]) continue;
        if (sums[r] < bestScore) {
            bestScore = sums[r];
            result = counts[r];
        }
    }
    return result;
}
#endif

}  // namespace

// The repair pass (editing irregular widths before scoring) is not provided: nothing
// enables it, and the plain count is what the grid analysis relies on.
int VXCountValleysInArray(float* values, int n, float, int) {
    if (n <= 0) return 0;
    const std::vector<float> s = Smoothed(values, n);
#if defined(__SSE2__)
    return CountRatesTogether(s, n);
#else
    return CountOneRateAtATime(s, n);
#endif
}

int VXCountValleysInArrayOneRateAtATime(float* values, int n) {
    if (n <= 0) return 0;
    return CountOneRateAtATime(Smoothed(values, n), n);
}

int VXCountPeaksInArray(float* values, int n, float) {
    if (n <= 0) return 0;
    float a = 0.0f;
    bool open = values[0] > 0.0f;
    bool counted = !open;  // a peak the array starts inside has no start and is never counted
    int peaks = 0;
    for (int i = 0; i < n; ++i) {
        a = 0.9f * a + 0.10000002f * values[i];
        if (!open && values[i] > a) {
            open = true;
            counted = true;
        } else if (open && values[i] <= a) {
            if (counted) ++peaks;
            open = false;
        }
    }
    return peaks;
}
