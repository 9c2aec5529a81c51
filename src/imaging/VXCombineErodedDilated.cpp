// Inverted morphological gradient of a direct-part-marked symbol, stretched around its
// Otsu threshold so that the dot edges span the grey range.
#include <algorithm>
#include <array>
#include <cstdint>

#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXMorphologyBox.h"

namespace {

constexpr int kMargin = 2;  // the combined image keeps clear of the box edges

// Otsu threshold over the working area's histogram. The pixel count is the whole box's
// (larger than the histogram's total) and ties go to the higher grey value; this is
// not the block threshold of the array utilities.
int ThresholdOf(const std::array<int64_t, 256>& histogram, int64_t boxPixels) {
    float total = 0.0f;
    for (int v = 0; v < 256; ++v) total += static_cast<float>(v * histogram[static_cast<size_t>(v)]);
    int threshold = 0;
    float best = 0.0f;
    int64_t weightBelow = 0;
    float sumBelow = 0.0f;
    for (int v = 0; v < 256; ++v) {
        weightBelow += histogram[static_cast<size_t>(v)];
        if (weightBelow == 0) continue;
        const float wB = static_cast<float>(weightBelow);
        const float wF = static_cast<float>(boxPixels - weightBelow);
        sumBelow += static_cast<float>(v * histogram[static_cast<size_t>(v)]);
        const float d = sumBelow / wB - (total - sumBelow) / wF;
        const float between = wF * wB * d * d;
        if (between >= best) {
            threshold = v;
            best = between;
        }
    }
    return threshold;
}

}  // namespace

void VXImageProcessing_SW::CombineErodedDilatedImage(VXImage* dilated, VXImage* eroded, VXImage* out,
                                                     VXRegion* region) {
    const VXMorphologyBox box = VXMorphologyCombineBox(dilated->width, dilated->height, region);
    const int sizeX = box.endX - box.startX + 1;
    const int sizeY = box.endY - box.startY + 1;
    const int x0 = box.startX + kMargin, x1 = box.startX + sizeX - 1 - kMargin;
    const int y0 = box.startY + kMargin, y1 = box.startY + sizeY - 1 - kMargin;
    if (y0 > y1 || x0 > x1) return;

    std::array<int64_t, 256> histogram{};
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* dil = dilated->rows[y];
        const uint8_t* ero = eroded->rows[y];
        uint8_t* dst = out->rows[y];
        for (int x = x0; x <= x1; ++x) {
            const int v = std::min(255 - dil[x] + ero[x], 255);
            dst[x] = static_cast<uint8_t>(v);
            ++histogram[static_cast<size_t>(v)];
        }
    }

    const int threshold = ThresholdOf(histogram, static_cast<int64_t>(sizeX) * sizeY);
    if (threshold == 255) return;

    // Linear map taking 2T - 255 to 0, T to the middle and 255 to 255.
    const float factor = 255.0f / static_cast<float>(510 - 2 * threshold);
    for (int y = y0; y <= y1; ++y) {
        uint8_t* dst = out->rows[y];
        for (int x = x0; x <= x1; ++x) {
            const int v = static_cast<int>(static_cast<float>(dst[x] + 255 - 2 * threshold) * factor);
            dst[x] = static_cast<uint8_t>(std::min(255, std::max(0, v)));
        }
    }
}
