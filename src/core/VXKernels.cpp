#include "core/VXKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/VXFloatKeys.h"
#include "core/VXPi.h"

namespace {

constexpr float kSqrtTwoPi = 2.5066283f;
constexpr int kGaussHalfRange = 256;  // the table spans offsets -256 .. 256
constexpr int kMaxRowTaps = 16;

// Taps scaled so they sum to 1; a sum of 0 leaves them as they are.
void Normalise(std::vector<float>& taps) {
    float sum = 0.0f;
    for (float t : taps) sum += t;
    const float inv = 1.0f / sum;
    for (float& t : taps) t *= inv;
}

}  // namespace

int VXMmakeGaussMatrix_1d_bySigma(float* out, float sigma, float amount, int sharpen, float cutoff) {
    if (!(sigma > 0.0f)) return 0;  // also refuses NaN: such a kernel has no meaning

    float table[2 * kGaussHalfRange + 1];
    const float twoSigmaSq = (sigma + sigma) * sigma;
    const float norm = sigma * kSqrtTwoPi;
    for (int r = -kGaussHalfRange; r <= kGaussHalfRange; ++r)
        table[r + kGaussHalfRange] = std::exp(-static_cast<float>(r * r) / twoSigmaSq) / norm;

    // The first offset from the far left whose sample reaches the cutoff sets the radius.
    int radius = 0;
    for (int r = -kGaussHalfRange; r < 0; ++r) {
        if (table[r + kGaussHalfRange] >= cutoff) {
            radius = -r;
            break;
        }
    }
    // No sample reaches the cutoff, or even the farthest does: the table cannot hold
    // a meaningful kernel, so fall back to the identity.
    if (radius == 0 || radius == kGaussHalfRange) {
        out[0] = 1.0f;
        return 1;
    }

    const int length = 2 * radius + 1;
    std::memcpy(out, table + kGaussHalfRange - radius, sizeof(float) * static_cast<size_t>(length));
    float sum = 0.0f;
    for (int i = 0; i < length; ++i) sum += out[i];

    if (sharpen == 0) {
        const float inv = 1.0f / sum;
        for (int i = 0; i < length; ++i) out[i] *= inv;
        return length;
    }
    // Unsharp mask: centre 1 + amount, the surround the negated Gaussian scaled to -amount.
    const int centre = length / 2;
    const float surround = sum - table[kGaussHalfRange];
    out[centre] = -surround;
    const float scale = -amount / surround;
    for (int i = 0; i < length; ++i) out[i] *= scale;
    out[centre] += 1.0f;
    return length;
}

namespace {

// The kernels made so far, by the bits of their sigma and cutoff, in static storage:
// a request that fills an entry takes no heap for it. Callers pass a few constants, so
// the cache stays small; once its kMaxCachedKernels entries are taken, further kernels
// are built on each call.
struct CachedKernel {
    float sigma;
    float cutoff;
    int length;
    float taps[VX_MAX_GAUSS_TAPS];
};
constexpr int kMaxCachedKernels = 16;

struct KernelCache {
    std::mutex lock;
    int used = 0;
    CachedKernel entries[kMaxCachedKernels];
};

KernelCache& TheKernelCache() {
    static KernelCache cache;
    return cache;
}

}  // namespace

int VXGaussKernelCached(float* out, float sigma, float cutoff) {
    KernelCache& cache = TheKernelCache();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        for (int i = 0; i < cache.used; ++i) {
            const CachedKernel& k = cache.entries[i];
            if (!VXSameBits(k.sigma, sigma) || !VXSameBits(k.cutoff, cutoff)) continue;
            std::copy(k.taps, k.taps + k.length, out);
            return k.length;
        }
    }
    const int n = VXMmakeGaussMatrix_1d_bySigma(out, sigma, 1.0f, 0, cutoff);
    if (n <= 0) return n;
    std::lock_guard<std::mutex> hold(cache.lock);
    // Another thread may have added the same kernel meanwhile: a second copy is
    // harmless, the first one found answers.
    if (cache.used < kMaxCachedKernels) {
        CachedKernel& k = cache.entries[cache.used++];
        k.sigma = sigma;
        k.cutoff = cutoff;
        k.length = n;
        std::copy(out, out + n, k.taps);
    }
    return n;
}

std::vector<float> VXMakeDiscKernel(int n, float exponent) {
    if (n <= 0) return {};
    if (n == 1) return {1.0f};  // a half sine over one tap is undefined; one tap is the identity
    std::vector<float> taps(static_cast<size_t>(n));
    const float period = static_cast<float>(n - 1) / kVXPiF;
    const float power = std::fabs(exponent);
    for (int i = 0; i < n; ++i) {
        float s = std::sin(static_cast<float>(i) / period);
        if (s > 0.0f) s = std::pow(s, power);
        taps[static_cast<size_t>(i)] = exponent < 0.0f ? std::fabs(1.0f - s) : std::fabs(s);
    }
    Normalise(taps);
    return taps;
}

std::vector<float> VXMakeLensBlurKernel(int n, float weight) {
    if (n <= 0) return {};
    if (n == 1) return {1.0f};  // the cosine period is undefined over one tap
    std::vector<float> taps(static_cast<size_t>(n));
    const float d = static_cast<float>(n - 1) / kVXPiF * 0.5f;
    const int half = static_cast<int>(static_cast<unsigned>(n) / 2u);
    for (int i = 0; i < n; ++i) {
        const int k = i - half;
        // The second harmonic is evaluated in double, the sum rounded back to float.
        const double second = std::cos(static_cast<double>(static_cast<float>(2 * k) / d));
        taps[static_cast<size_t>(i)] =
            static_cast<float>(static_cast<double>(weight * std::cos(static_cast<float>(k) / d)) + second + 0.5);
    }
    Normalise(taps);
    return taps;
}

std::vector<float> VXMakeKernel(float size, VXKernelType type, float param, float cutoff) {
    switch (type) {
        case VXKernelGaussian: {
            float buffer[VX_MAX_GAUSS_TAPS];
            const int n = VXMmakeGaussMatrix_1d_bySigma(buffer, size, 1.0f, 0, cutoff);
            return std::vector<float>(buffer, buffer + n);
        }
        case VXKernelDisc:
            return VXMakeDiscKernel(static_cast<int>(size), param);
        case VXKernelLensBlur:
            return VXMakeLensBlurKernel(static_cast<int>(size), param);
    }
    return {};
}

float* VXApplyGaus_1d_float(float* in, float* out, int n, const float* kernel, int klen, int fillMode) {
    if (n <= 0) return in;
    if (klen < 0) klen = 0;

    float low = 1000.0f;
    float high = 0.0f;
    float mid = 500.0f;
    if (fillMode != 0) {
        for (int i = 0; i < n; ++i) {
            low = std::min(low, in[i]);
            high = std::max(high, in[i]);
        }
        mid = (low + high) * 0.5f;
    }
    auto sample = [&](int j) -> float {
        if (j < 0) return fillMode == 0 ? in[0] : mid;
        if (j >= n) return fillMode == 0 ? in[n - 1] : mid;
        return in[j];
    };

    // Results go to a scratch array so an in-place call still reads the original inputs.
    std::vector<float> result(static_cast<size_t>(n));
    const int half = klen / 2;
    for (int i = 0; i < n; ++i) {
        const int highest = i + half;
        const int lowest = highest - (klen - 1);
        float sum = 0.0f;
        if (lowest >= 0 && highest < n) {
            for (int m = 0; m < klen; ++m) sum += kernel[m] * in[highest - m];
        } else {
            for (int m = 0; m < klen; ++m) sum += kernel[m] * sample(highest - m);
        }
        result[static_cast<size_t>(i)] = sum;
    }
    std::copy(result.begin(), result.end(), out);
    return in;
}

void VXApplyKernel(std::vector<float> kernel, float* data, int n, int pad, float padValue) {
    if (n <= 0) return;
    const int klen = static_cast<int>(kernel.size());
    if (pad <= 0) {
        VXApplyGaus_1d_float(data, data, n, kernel.data(), klen, 0);
        return;
    }
    std::vector<float> padded(static_cast<size_t>(n) + 2 * static_cast<size_t>(pad), padValue);
    std::copy(data, data + n, padded.begin() + pad);
    VXApplyGaus_1d_float(padded.data(), padded.data(), static_cast<int>(padded.size()), kernel.data(), klen, 0);
    std::copy(padded.begin() + pad, padded.begin() + pad + n, data);
}

void VXkernelAmplify_1d(const float* in, float* out, int n, float amount) {
    if (n <= 0) return;
    std::copy(in, in + n, out);
    const int centre = n / 2;
    out[centre] -= 1.0f;
    for (int i = 0; i < n; ++i) out[i] *= amount;
    out[centre] += 1.0f;
}

namespace {

// dst[i] for the positions whose taps all lie on the row, i = half .. n - 1 - half; with
// the tap count fixed the loop is unrolled and vectorised.
template <int K>
void FilterRowMiddle(const uint8_t* row, uint8_t* dst, const int* taps, int n) {
    constexpr int half = K / 2;
    for (int i = half; i + half < n; ++i) {
        int acc = 0;
        for (int j = 0; j < K; ++j) acc += taps[j] * row[i - half + j];
        dst[i] = static_cast<uint8_t>(acc < 0 ? 0 : std::min(255, acc >> 4));
    }
}

}  // namespace

int VXApplyKernelToRowInt(uint8_t* src, uint8_t* dst, const float* kernel, int n, int klen) {
    if (klen > kMaxRowTaps) return 0;
    if (klen < 1 || n <= 0) return 1;
    // Taps in sixteenths, saturated to 16 bits; the centre takes the rounding so that
    // they sum to 16.
    int taps[kMaxRowTaps];
    int sum = 0;
    for (int j = 0; j < klen; ++j) {
        const int t = static_cast<int>(16.0f * kernel[j] + 0.5f);
        taps[j] = std::min(32767, std::max(-32768, t));
        sum += taps[j];
    }
    taps[klen / 2] += 16 - sum;

    // In-place calls read a copy of the original row.
    std::vector<uint8_t> copy;
    const uint8_t* row = src;
    if (src == dst) {
        copy.assign(src, src + n);
        row = copy.data();
    }
    const int half = klen / 2;
    // The sharpening kernels of sampled lines (3 and 7 taps) take a fixed-length loop.
    const bool fixedMiddle = klen == 3 || klen == 7;
    if (klen == 3) FilterRowMiddle<3>(row, dst, taps, n);
    if (klen == 7) FilterRowMiddle<7>(row, dst, taps, n);
    for (int i = 0; i < n; ++i) {
        // The middle, done above, is passed over in one step: the ends are left.
        if (fixedMiddle && i == half && half < n - half) i = n - half;
        int acc = 0;
        // Near the ends the row's first and last values stand for those beyond.
        for (int j = 0; j < klen; ++j) acc += taps[j] * row[std::min(std::max(i - half + j, 0), n - 1)];
        // Sharpening taps can make the sum negative; it clamps to black.
        dst[i] = static_cast<uint8_t>(acc < 0 ? 0 : std::min(255, acc >> 4));
    }
    return 1;
}
