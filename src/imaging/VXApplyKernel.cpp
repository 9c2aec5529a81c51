// Separable fixed-point blur of 8-bit images.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VXKernels.h"
#include "imaging/VXFixedKernel.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

constexpr int kMaxTaps = 255;
constexpr int kMaxFastTaps = 16;  // one 16-byte vector of taps

// The taps of VXFixedPointTaps lie in 0 .. 256 and sum to exactly 256, so every partial
// sum of taps times bytes is at most 256 * 255 = 65280: 16-bit sums hold them exactly,
// and twice as many fit in a vector register as 32-bit ones.
using TapSum = uint16_t;

// One pass along rows: out[y][k] = floor(sum_j taps[j] * in[y][clamp(k - half + j)] / 256).
// Each row is first laid into a buffer with its end pixels repeated half a kernel
// beyond both ends, which is what the clamped reads give; every column is then summed
// a tap at a time over the whole row (integer sums: the order changes nothing), which
// the compiler turns into vector code.
void FilterRows(const uint8_t* in, uint8_t* out, int width, int height, const std::vector<int>& taps) {
    const int klen = static_cast<int>(taps.size());
    const int half = klen / 2;
    const size_t n = static_cast<size_t>(width);
    std::vector<uint8_t> padded(n + static_cast<size_t>(klen) - 1);
    std::vector<TapSum> sums(n);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in + static_cast<size_t>(y) * n;
        uint8_t* dst = out + static_cast<size_t>(y) * n;
        std::fill(padded.begin(), padded.begin() + half, row[0]);
        std::copy(row, row + n, padded.begin() + half);
        std::fill(padded.begin() + half + static_cast<std::ptrdiff_t>(n), padded.end(), row[n - 1]);
        TapSum* acc = sums.data();
        std::fill(acc, acc + n, TapSum{0});
        for (int j = 0; j < klen; ++j) {
            const TapSum tap = static_cast<TapSum>(taps[static_cast<size_t>(j)]);
            const uint8_t* from = padded.data() + j;  // column k reads from[k]
            for (size_t i = 0; i < n; ++i) acc[i] = static_cast<TapSum>(acc[i] + tap * from[i]);
        }
        for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(acc[i] >> 8);
    }
}

// The same along columns, accumulated a whole row at a time.
void FilterColumns(const uint8_t* in, uint8_t* out, int width, int height, const std::vector<int>& taps) {
    const int klen = static_cast<int>(taps.size());
    const int half = klen / 2;
    std::vector<TapSum> sums(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), TapSum{0});
        TapSum* acc = sums.data();
        for (int j = 0; j < klen; ++j) {
            const int source = std::min(std::max(y - half + j, 0), height - 1);
            const uint8_t* row = in + static_cast<size_t>(source) * static_cast<size_t>(width);
            const TapSum tap = static_cast<TapSum>(taps[static_cast<size_t>(j)]);
            for (int x = 0; x < width; ++x) acc[x] = static_cast<TapSum>(acc[x] + tap * row[x]);
        }
        uint8_t* dst = out + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) dst[x] = static_cast<uint8_t>(sums[static_cast<size_t>(x)] >> 8);
    }
}

int SeparableBlur(const uint8_t* src, uint8_t* dst, const float* kernel, int width, int height, int klen) {
    const std::vector<int> taps = VXFixedPointTaps(kernel, klen);
    if (taps.empty()) return -1;
    if (width <= 0 || height <= 0) return 1;
    // Across a side of one pixel every tap reads that pixel: taps summing to 256 give
    // it back unchanged, and only the pass along the other side is left. A column is
    // then filtered as the one row its bytes also form, in one pass rather than a row
    // pass and a sum per pixel (the coarsest blur level of a frame one pixel wide).
    int sum = 0;
    for (int t : taps) sum += t;
    if (sum == 256 && (width == 1 || height == 1)) {
        FilterRows(src, dst, width * height, 1, taps);
        return 1;
    }
    // The row pass reads all of src before anything is written to dst, so the two may
    // be one buffer.
    std::vector<uint8_t> across(static_cast<size_t>(width) * static_cast<size_t>(height));
    FilterRows(src, across.data(), width, height, taps);
    FilterColumns(across.data(), dst, width, height, taps);
    return 1;
}

}  // namespace

std::vector<int> VXFixedPointTaps(const float* kernel, int klen) {
    if (klen < 1 || klen > kMaxTaps) return {};
    std::vector<int> taps(static_cast<size_t>(klen));
    int sum = 0;
    for (int j = 0; j < klen; ++j) {
        taps[static_cast<size_t>(j)] = static_cast<int>(256.0 * static_cast<double>(kernel[j]) + 0.5);
        sum += taps[static_cast<size_t>(j)];
    }
    const size_t centre = static_cast<size_t>(klen / 2);
    const size_t last = static_cast<size_t>(klen - 1);
    if (sum > 256) {
        int excess = sum - 256;
        if (sum % 2 != 0) {
            taps[centre] -= 1;
            excess = sum - 257;
        }
        taps[0] -= excess / 2;
        taps[last] -= excess / 2;
    } else if (sum < 256) {
        int shortfall = 256 - sum;
        if (sum % 2 != 0) {
            taps[centre] += 1;
            shortfall = 255 - sum;
        }
        taps[0] += shortfall / 2;
        taps[last] += shortfall / 2;
    }
    for (int t : taps)
        if (t < 0 || t > 256) return {};
    return taps;
}

int VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(unsigned char* src, unsigned char* dst, float* kernel, int width,
                                                   int height, int klen) {
    return SeparableBlur(src, dst, kernel, width, height, klen);
}

int VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(unsigned char* src, unsigned char* dst, float* kernel,
                                                       int width, int height, int klen) {
    if (klen > kMaxFastTaps) return -1;
    return SeparableBlur(src, dst, kernel, width, height, klen);
}

int VXImageProcessing_SW_SIMD::ApplyKernelToBuffer1D_int(unsigned char* src, unsigned char* dst, const float* kernel,
                                                         int n, int klen) {
    return VXApplyKernelToRowInt(src, dst, kernel, n, klen);
}
