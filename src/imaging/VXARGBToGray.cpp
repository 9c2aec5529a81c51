// Colour bitmaps to grey: fixed-point BT.601 luma in 256ths.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

// Weights of red, green and blue; they sum to 256 so white stays 255.
constexpr int kRedWeight = 77;
constexpr int kGreenWeight = 151;
constexpr int kBlueWeight = 28;
constexpr int64_t kBytesPerPixel = 4;

}  // namespace

int VXImageProcessing_SW_SIMD::VXARGBToGray(const uint8_t* pixels, uint8_t* grey, int width, int height, int stride,
                                            int) {
    if (pixels == nullptr || grey == nullptr || width <= 0 || height <= 0) return 0;
    // Sizes are checked in 64 bits: a row shorter than its pixels, or a bitmap larger
    // than this process can address, is refused rather than read past its end.
    const int64_t rowBytes = kBytesPerPixel * width;
    if (stride < rowBytes) return 0;
    const int64_t inputBytes = static_cast<int64_t>(height - 1) * stride + rowBytes;
    const int64_t outputBytes = static_cast<int64_t>(width) * height;
    constexpr auto kAddressable = static_cast<int64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    if (inputBytes > kAddressable || outputBytes > kAddressable) return 0;

    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        uint8_t* out = grey + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = in + kBytesPerPixel * x;
            out[x] = static_cast<uint8_t>((kRedWeight * p[0] + kGreenWeight * p[1] + kBlueWeight * p[2]) >> 8);
        }
    }
    return 1;
}
