// Contrast stretch of a low-contrast frame to the full grey range.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "imaging/VXPixelKernels.h"

namespace {

constexpr size_t kLevelsBlock = 128;  // GetAutoLevelsData measures nothing below one block
// The range is tested once per this many pixels: a frame of full contrast stops early,
// and a vector form reads long stretches between tests.
constexpr size_t kRangeTestEvery = 4096;

size_t PixelCount(const VXImage* image) {
    if (image->width <= 0 || image->height <= 0) return 0;
    return static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
}

// Smallest and largest grey value; stops once the range reaches threshold, when the
// frame is known to stay as it is (low and high then say only that much). Below the
// threshold they are the frame's own extremes.
void GreyRange(const uint8_t* pixels, size_t n, int threshold, int& low, int& high) {
    uint8_t least = 255;
    uint8_t most = 0;
    low = least;
    high = most;
    const VXPixelKernels* vector = VXActivePixelKernels();
    for (size_t start = 0; start < n; start += kRangeTestEvery) {
        const size_t end = std::min(n, start + kRangeTestEvery);
        size_t i = start + (vector ? vector->greyRange(pixels + start, end - start, &least, &most) : 0);
        for (; i < end; ++i) {
            least = std::min(least, pixels[i]);
            most = std::max(most, pixels[i]);
        }
        low = least;
        high = most;
        if (high - low >= threshold) return;
    }
}

}  // namespace

void VXImageProcessing_SW_SIMD::AutoLevels(VXImage* src, VXImage* dst, uint8_t threshold) {
    if (src->width != dst->width || src->height != dst->height) return;
    const size_t n = PixelCount(src);
    if (n == 0) return;
    int low, high;
    GreyRange(src->data, n, threshold, low, high);
    if (high - low >= threshold) return;

    uint8_t* pixels = src->data;
    if (high == low) {
        // One grey value: no stretch factor exists; the frame carries no contrast and
        // maps to 0.
        std::fill(pixels, pixels + n, uint8_t{0});
        return;
    }
    // 8.8 fixed-point factor; (p - low) * k stays below 65536 for p inside the range.
    const int k = static_cast<int>(255.0f / static_cast<float>(high - low) * 256.0f);
    const VXPixelKernels* vector = VXActivePixelKernels();
    for (size_t i = vector ? vector->stretchLevels(pixels, n, low, k) : 0; i < n; ++i)
        pixels[i] = static_cast<uint8_t>(((pixels[i] - low) * k) >> 8);
}

int VXImageProcessing_SW_SIMD::GetAutoLevelsData(VXImage* image, uint8_t threshold, float* offset, float* factor) {
    *offset = 0.0f;
    *factor = 1.0f;
    const size_t n = PixelCount(image);
    if (n < kLevelsBlock) {
        *offset = 255.0f;
        *factor = -1.0f;
        return 0;
    }
    int low, high;
    GreyRange(image->data, n, threshold, low, high);
    if (high - low >= threshold) return 0;
    *offset = static_cast<float>(low);
    // A single grey value maps to 0, as AutoLevels does.
    *factor = high == low ? 0.0f : 255.0f / static_cast<float>(high - low);
    return 1;
}
