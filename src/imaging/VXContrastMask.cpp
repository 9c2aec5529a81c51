// Local contrast mask and the illumination fix weighted by it: flat areas keep their
// own grey, textured ones get the corrected, contrast-doubled value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

constexpr int kMinContrast = 32;  // weaker blocks count as flat

// Index range [first, last) of a percentage window over length pixels, truncated and
// kept inside the image whatever the percentages hold.
void PercentRange(float start, float extent, int length, int& first, int& last) {
    const auto bound = [length](float v) {
        if (std::isnan(v)) return 0;
        return static_cast<int>(std::max(0.0f, std::min(static_cast<float>(length), v)));
    };
    first = bound(static_cast<float>(length) * start / 100.0f);
    last = bound(static_cast<float>(length) * (start + extent) / 100.0f);
}

}  // namespace

VXImage* VXImageProcessing_SW::IlluminationFixWithContrastMask(VXImage* src, VXImage* blur, VXImage* mask) {
    VXImage* out = VXNewImageForWriting(src->width, src->height);
    std::copy(src->roi, src->roi + 4, out->roi);
    out->cropped = src->cropped;
    out->offsetX = src->offsetX;
    out->offsetY = src->offsetY;
    out->frame = src->frame;

    int row0, row1, col0, col1;
    PercentRange(src->roi[1], src->roi[3], src->height, row0, row1);
    PercentRange(src->roi[0], src->roi[2], src->width, col0, col1);
    // Outside the window the result is black: those rows and the columns beside the
    // window are cleared, the window itself is written.
    const size_t width = static_cast<size_t>(std::max(0, src->width));
    for (int y = 0; y < src->height; ++y) {
        if (y < row0 || y >= row1) {
            std::memset(out->rows[y], 0, width);
            continue;
        }
        std::memset(out->rows[y], 0, static_cast<size_t>(col0));
        std::memset(out->rows[y] + col1, 0, width - static_cast<size_t>(col1));
    }
    for (int y = row0; y < row1; ++y)
        for (int x = col0; x < col1; ++x) {
            const int s = src->rows[y][x];
            const float l = static_cast<float>(mask->rows[y][x]) / 255.0f;
            const float fixed = static_cast<float>((s - blur->rows[y][x]) * 2 + 128);
            const int v = static_cast<int>(fixed * l + (1.0f - l) * static_cast<float>(s));
            out->rows[y][x] = static_cast<uint8_t>(std::min(255, std::max(0, v)));
        }
    return out;
}

VXImage* VXImageProcessing_SW::GetContrastMaks(VXImage* src, int s) {
    if (s < 1) return nullptr;
    const int w = src->width / s;
    const int h = src->height / s;
    if (w < 1 || h < 1) return nullptr;  // no whole block: nothing could grow to size

    VXImage* current = VXNewImageForWriting(w, h);
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx) {
            int low = 255, high = 0;
            for (int y = by * s; y < (by + 1) * s; ++y)
                for (int x = bx * s; x < (bx + 1) * s; ++x) {
                    low = std::min<int>(low, src->rows[y][x]);
                    high = std::max<int>(high, src->rows[y][x]);
                }
            const int contrast = high - low;
            current->rows[by][bx] = static_cast<uint8_t>(contrast < kMinContrast ? 0 : contrast);
        }

    // At least two doublings, then as many as it takes to reach the source's size.
    for (int doublings = 1;; ++doublings) {
        VXImage* doubled = VXImageProcessing_SW_SIMD::ScaleUp2x(current);
        VXReleaseImage(current);
        current = doubled;
        if (doublings >= 2 && (current->width >= src->width || current->height >= src->height)) return current;
    }
}
