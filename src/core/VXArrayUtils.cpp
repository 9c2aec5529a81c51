/*
 * Rescales arrays, reads them between samples, sums grey slopes, searches a circular histogram for
 * its peak and blurs a box of an image, on memory the caller owns and with no state kept between
 * calls. Both rescaling functions measure the input first and leave the output untouched when it
 * has no spread. The two decimal-position readers share one template that trusts the caller's
 * position, while the peak search wraps positions around the array itself.
 */
#include "core/VXArrayUtils.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// min and max of n values; false when the range is empty (n <= 0 or all equal).
bool ValueRange(const float* src, int n, float& lo, float& hi) {
    // The limits start crossed over, so an empty input ends with hi below lo and is refused. NaN
    // values fail both comparisons and are passed over.
    lo = FLT_MAX;
    hi = -FLT_MAX;
    for (int i = 0; i < n; ++i) {
        if (src[i] < lo) lo = src[i];
        if (src[i] > hi) hi = src[i];
    }
    return hi > lo;
}

template <typename T>
float ValueAtDecimalPosition(const T* a, float pos) {
    // pos must not be negative, and a fractional pos needs an element after it. For {10, 20} and
    // pos 0.25 the result is 10 + 10 * 0.25 = 12.5.
    const int i = static_cast<int>(pos);
    const float frac = pos - static_cast<float>(i);
    const float base = static_cast<float>(a[i]);
    // An integral position needs no right neighbour: the last element can be asked for.
    if (frac == 0.0f) return base;
    return base + (static_cast<float>(a[i + 1]) - base) * frac;
}

}  // namespace

void VXNormalizeToRangeFloat(float* src, float* dst, int n, float lo, float hi) {
    float mn, mx;
    if (!ValueRange(src, n, mn, mx)) return;
    // ValueRange has made sure that mx - mn is above 0. {2, 4, 6} to 0..1 has factor 0.25 and
    // gives 0, 0.5, 1.
    const float factor = (hi - lo) / (mx - mn);
    for (int i = 0; i < n; ++i) dst[i] = (src[i] - mn) * factor + lo;
}

void VXNormalizeToRangeFloatInt8(float* src, signed char* dst, int n, float lo, float hi) {
    float mn, mx;
    if (!ValueRange(src, n, mn, mx)) return;
    const float factor = (hi - lo) / (mx - mn);
    // The fraction is cut off, not rounded: 63.5 becomes 63. lo and hi must fit a signed char.
    for (int i = 0; i < n; ++i) dst[i] = static_cast<signed char>(static_cast<int>((src[i] - mn) * factor + lo));
}

float VXGetSlopeLevel(unsigned char* row, int len, int pos, int step, int n) {
    float sum = 0.0f;
    for (int k = 0; k < n; ++k, pos += step) {
        // The neighbour test also keeps steps other than +-1 inside the row.
        if (pos <= 0 || pos > len - 2 || pos + step < 0 || pos + step > len - 1) break;
        // The differences telescope to the last grey reached minus the first, positive when the
        // row brightens along the walk: 10, 40, 90 gives 30 + 50 = 80.
        sum += static_cast<float>(row[pos + step] - row[pos]);
    }
    return sum;
}

unsigned long long VXNextPowerOf2(unsigned long long v) {
    // Zero would pass the bit test below and come back as 0, which is no power of two.
    if (v == 0) return 1;
    if ((v & (v - 1)) == 0) return v;
    // Doubling in 64 bits ends at 2^63; above that no power of two fits, reported as 0.
    constexpr unsigned long long kTop = 1ULL << 63;
    // Without this return p would be shifted out to 0 and the loop would never end.
    if (v > kTop) return 0;
    unsigned long long p = 1;
    while (p < v) p <<= 1;
    return p;
}

float VXLinearInterpolation(float x0, float x1, float y0, float y1, float x) {
    // x0 and x1 must differ; an x outside them extrapolates along the same line.
    return (y1 - y0) * (x - x0) / (x1 - x0) + y0;
}

float VXArrayValueFromDecimalPosition(float* a, float pos) { return ValueAtDecimalPosition(a, pos); }

float VXIntArrayValueFromDecimalPosition(int* a, float pos) { return ValueAtDecimalPosition(a, pos); }

VXPeak VXGetPeakFromIntArrayCircular(int* a, int n, float from, float to, float step, float sideWeight) {
    VXPeak best;
    if (n <= 0 || !(step > 0.0f) || !std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step)) return best;
    const float period = static_cast<float>(n);
    // Linear interpolation of the circular array: past the last element comes the first.
    auto at = [&](float x) {
        x = std::fmod(x, period);
        if (x < 0.0f) x += period;
        // A tiny negative x plus period can round to period itself, which is position 0 again.
        if (x >= period) x = 0.0f;
        int i = static_cast<int>(x);
        if (i >= n) i = n - 1;
        const float frac = x - static_cast<float>(i);
        const float v0 = static_cast<float>(a[i]);
        const float v1 = static_cast<float>(a[(i + 1) % n]);
        return v0 + (v1 - v0) * frac;
    };
    for (float w = from; w <= to;) {
        // Neighbours one element away add their share: in {0, 4, 8, 4} with sideWeight 0.5,
        // position 2 scores 8 + 0.5 * (4 + 4) = 12.
        const float value = at(w) + sideWeight * (at(w - 1.0f) + at(w + 1.0f));
        // Ties keep the earliest position, and a score must exceed 0 to count. The position is
        // stored unwrapped, so it can be negative or beyond n.
        if (value > best.value) {
            best.value = value;
            best.position = w;
        }
        const float next = w + step;
        if (next == w) break;  // the step vanished against w: no further position exists
        w = next;
    }
    return best;
}

void VXSimpleBlurFloat(float* img, int width, int height, int x0, int y0, int x1, int y1) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > width) x1 = width;
    if (y1 > height) y1 = height;
    if (x0 >= x1 || y0 >= y1) return;
    constexpr float kSide = 0.16666667f;
    constexpr float kCentre = 0.6666667f;
    std::vector<float> tmp(static_cast<size_t>(width) * static_cast<size_t>(height));
    auto idx = [width](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(width) + x; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // At the box edge the edge pixel stands in for its missing neighbour, so nothing
            // outside the box is read.
            const int l = x > x0 ? x - 1 : x0;
            const int r = x + 1 < x1 ? x + 1 : x1 - 1;
            tmp[idx(x, y)] = kSide * img[idx(l, y)] + kCentre * img[idx(x, y)] + kSide * img[idx(r, y)];
        }
    // The vertical pass reads only tmp, so writing img in place cannot feed blurred values back.
    // Away from the edges a lone 36 becomes 16, with 4 beside it and 1 diagonally.
    for (int y = y0; y < y1; ++y) {
        const int u = y > y0 ? y - 1 : y0;
        const int d = y + 1 < y1 ? y + 1 : y1 - 1;
        for (int x = x0; x < x1; ++x)
            img[idx(x, y)] = kSide * tmp[idx(x, u)] + kCentre * tmp[idx(x, y)] + kSide * tmp[idx(x, d)];
    }
}
