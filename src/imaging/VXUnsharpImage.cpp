// Unsharp masking: the image plus a multiple of its difference from its blur.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "imaging/VXImageProcessing_SW.h"

int VXImageProcessing_SW::UnsharpImage(VXImage* src, VXImage* dst, float sigma, float amount, float cutoff) {
    std::unique_ptr<VXImage, void (*)(VXImage*)> blur(VXNewImageForWriting(src->width, src->height),
                                                         VXReleaseImage);
    // The blur writes every pixel. A sigma with no kernel leaves no blur to subtract:
    // the image is copied.
    if (ApplyGausToImage(src, blur.get(), sigma, cutoff) == 0) VXCopyImage(src, blur.get());
    if (src->width <= 0 || src->height <= 0) return 1;
    const size_t n = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
    for (size_t i = 0; i < n; ++i) {
        const int detail = static_cast<int>(static_cast<float>(src->data[i] - blur->data[i]) * amount);
        dst->data[i] = static_cast<uint8_t>(std::min(255, std::max(0, src->data[i] + detail)));
    }
    return 1;
}
