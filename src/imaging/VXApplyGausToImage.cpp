// Gaussian blur that works on a reduced image when the kernel is long: the heavy blur
// of the illumination correction costs one eighth of the full-size pass.
#include <algorithm>
#include <cstring>

#include "core/VXKernels.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

constexpr int kDirectTaps = 9;     // shorter kernels are applied at full size
constexpr int kCoarseTaps = 8;     // halving stops once the kernel is this short
constexpr int kMaxHalvings = 3;
constexpr int kMaxFastTaps = 16;

// Copies an enlarged blur into dst. When the pyramid dropped an odd last row or column
// the enlarged image is smaller than dst; its last row and column are repeated so
// that every pixel of dst keeps its place.
void CopyToSize(VXImage* blurred, VXImage* dst) {
    if (blurred->width == dst->width && blurred->height == dst->height) {
        VXCopyImage(blurred, dst);
        return;
    }
    for (int y = 0; y < dst->height; ++y) {
        const uint8_t* in = blurred->rows[std::min(y, blurred->height - 1)];
        uint8_t* out = dst->rows[y];
        const int shared = std::min(blurred->width, dst->width);
        std::memcpy(out, in, static_cast<size_t>(shared));
        std::fill(out + shared, out + dst->width, in[blurred->width - 1]);
    }
}

// A kernel with no fixed-point form blurs nothing: dst is black, never what its buffer
// held before.
void ClearImage(VXImage* dst) {
    if (dst->width > 0 && dst->height > 0)
        std::memset(dst->data, 0, static_cast<size_t>(dst->width) * static_cast<size_t>(dst->height));
}

// Whether image is one of the first count halvings the caller lent.
bool Borrowed(const VXImage* image, VXImage* const* halves, int count) {
    if (halves == nullptr) return false;
    for (int i = 0; i < count; ++i)
        if (halves[i] == image) return true;
    return false;
}

}  // namespace

int VXImageProcessing_SW::ApplyGausToImage(VXImage* src, VXImage* dst, float sigma, float cutoff) {
    return ApplyGausToImage(src, dst, sigma, cutoff, nullptr);
}

int VXImageProcessing_SW::ApplyGausToImage(VXImage* src, VXImage* dst, float sigma, float cutoff,
                                           VXImage* const* halves) {
    float kernel[VX_MAX_GAUSS_TAPS];
    const int taps = VXGaussKernelCached(kernel, sigma, cutoff);
    if (taps == 0) return 0;
    if (taps < kDirectTaps) {
        if (VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(src->data, dst->data, kernel, src->width, src->height,
                                                               taps) < 0)
            ClearImage(dst);
        return taps;
    }

    VXImage* current = src;
    int halvings = 0;
    int length = taps;
    // An image too small to halve again is blurred with the kernel it has.
    while (halvings < kMaxHalvings && length > kCoarseTaps && current->width >= 2 && current->height >= 2) {
        sigma *= 0.5f;
        VXImage* given = halves != nullptr ? halves[halvings] : nullptr;
        if (given != nullptr) {
            // The caller's copy of this halving: borrowed, never released here.
            current = given;
        } else {
            VXImage* half = VXImageProcessing_SW_SIMD::ScaleDown2x(current);
            if (current != src && !Borrowed(current, halves, halvings)) VXReleaseImage(current);
            current = half;
        }
        ++halvings;
        length = VXGaussKernelCached(kernel, sigma, cutoff);
    }
    // The blur below works in place: a borrowed halving is blurred in a copy.
    if (current != src && Borrowed(current, halves, halvings)) {
        VXImage* copy = VXNewImageForWriting(current->width, current->height);
        VXCopyImage(current, copy);
        current = copy;
    }
    if (current == src) {
        // Nothing was halved: blur at full size into dst.
        if (VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(src->data, dst->data, kernel, src->width, src->height,
                                                           length) < 0)
            ClearImage(dst);
        return taps;
    }

    if (length <= kMaxFastTaps)
        VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(current->data, current->data, kernel, current->width,
                                                           current->height, length);
    else
        VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(current->data, current->data, kernel, current->width,
                                                       current->height, length);
    for (int i = 0; i < halvings; ++i) {
        // The last doubling of an image of even sides lands on dst's size: it is written
        // into dst, as the copy below would leave it, without a full-size image between.
        if (i + 1 == halvings && dst->width == 2 * current->width && dst->height == 2 * current->height) {
            VXBuildRows(dst);
            VXImageProcessing_SW_SIMD::ScaleUp2xInto(current, dst);
            VXReleaseImage(current);
            return taps;
        }
        VXImage* doubled = VXImageProcessing_SW_SIMD::ScaleUp2x(current);
        VXReleaseImage(current);
        current = doubled;
    }
    CopyToSize(current, dst);
    VXReleaseImage(current);
    return taps;
}
