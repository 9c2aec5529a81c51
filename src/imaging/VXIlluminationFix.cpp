// Removal of slow brightness changes: the frame minus its heavy blur, centred on 128.
#include <algorithm>
#include <cstddef>

#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "imaging/VXPixelKernels.h"

VXImage* VXImageProcessing_SW_SIMD::IlluminationFix(VXImage* src, VXImage* blur) {
    // A new image keeps the default region of interest and no offsets: the result is
    // a frame of its own, not a placed copy of the source. Its pixels end where the
    // source's do.
    VXImage* out = VXNewImageForWriting(src->width, src->height);
    out->frame = src->frame;
    if (src->width <= 0 || src->height <= 0) return out;
    const size_t n = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
    const uint8_t* s = src->data;
    const uint8_t* b = blur->data;
    uint8_t* d = out->data;
    const VXPixelKernels* vector = VXActivePixelKernels();
    for (size_t i = vector ? vector->illuminationFix(s, b, d, n) : 0; i < n; ++i)
        d[i] = static_cast<uint8_t>(std::min(255, std::max(0, s[i] - b[i] + 128)));
    return out;
}
