// 3 x 3 cross dilation and erosion for direct-part-marked symbols, whose dots or
// broken strokes the Data Matrix detector cannot join on the plain image.
#include "imaging/VXMorphology.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/VXRectangles.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"
#include "imaging/VXMorphologyBox.h"

namespace {

// Selects which outputs a sweep writes; the image of the output left out may be null, because its
// rows are never touched.
enum class Pass { Dilate, Erode, Both };

// Rows start y .. end y - 2 and columns start x .. end x - 1 of the box: every
// neighbour read stays inside the image.
void CrossFilter(const VXImage* src, VXImage* dilated, VXImage* eroded, const VXRegion* region, Pass pass) {
    // A 10 x 8 image without a region gives the box (1, 1) to (9, 7): columns 1..8 and rows 1..5
    // are written, and all other destination pixels keep what they held.
    const VXMorphologyBox box = VXMorphologyFilterBox(src->width, src->height, region);
    // Three rows without a region give startY 1 and endY 2, so nothing is written.
    if (box.startY >= box.endY - 1) return;
    // One plain loop per output row, which the compiler turns into vector code.
    for (int y = box.startY; y <= box.endY - 2; ++y) {
        // The neighbours are read from src while results go out row by row, so a destination must
        // not share src's pixels: row y + 1 would otherwise read filtered values.
        const uint8_t* up = src->rows[y - 1];
        const uint8_t* mid = src->rows[y];
        const uint8_t* down = src->rows[y + 1];
        if (pass != Pass::Erode) {
            uint8_t* out = dilated->rows[y];
            for (int x = box.startX; x < box.endX; ++x) {
                // Diagonal neighbours do not count. With 10, 20, 30 across, 90 above and 5 below,
                // across is 30 and the output 90.
                const uint8_t across = std::max(std::max(mid[x - 1], mid[x]), mid[x + 1]);
                out[x] = std::max(across, std::max(up[x], down[x]));
            }
        }
        if (pass != Pass::Dilate) {
            uint8_t* out = eroded->rows[y];
            for (int x = box.startX; x < box.endX; ++x) {
                // The same five pixels give 10 across and then 5, so dark areas grow by one pixel
                // along the rows and columns.
                const uint8_t across = std::min(std::min(mid[x - 1], mid[x]), mid[x + 1]);
                out[x] = std::min(across, std::min(up[x], down[x]));
            }
        }
    }
}

}  // namespace

void VXImageProcessing_SW_SIMD::DilateImage(VXImage* src, VXImage* dst, int, VXRegion* region) {
    CrossFilter(src, dst, nullptr, region, Pass::Dilate);
}

void VXImageProcessing_SW_SIMD::ErodeImage(VXImage* src, VXImage* dst, int, VXRegion* region) {
    CrossFilter(src, nullptr, dst, region, Pass::Erode);
}

// One sweep fills both images from the unfiltered src, giving the same pixels as separate dilation
// and erosion calls.
void VXImageProcessing_SW_SIMD::DilateErodeImage(VXImage* src, VXImage* dilated, VXImage* eroded, VXRegion* region) {
    CrossFilter(src, dilated, eroded, region, Pass::Both);
}

void VXImageProcessing_SW::DilateImage(VXImage* src, VXImage* dst, int unused, VXRegion* region) {
    VXImageProcessing_SW_SIMD::DilateImage(src, dst, unused, region);
}

void VXImageProcessing_SW::ErodeImage(VXImage* src, VXImage* dst, int unused, VXRegion* region) {
    VXImageProcessing_SW_SIMD::ErodeImage(src, dst, unused, region);
}

void VXImageProcessing_SW::DilateErodeImage(VXImage* src, VXImage* dilated, VXImage* eroded, VXRegion* region) {
    VXImageProcessing_SW_SIMD::DilateErodeImage(src, dilated, eroded, region);
}

// Only the frame is carried over; the placement stays that of a new image. The single block copy
// relies on the rows of both images lying back to back.
VXImage* VXNewMorphologyImage(VXImage* source) {
    VXImage* image = VXNewImageForWriting(source->width, source->height);
    image->frame = source->frame;
    if (source->width > 0 && source->height > 0)
        std::memcpy(image->data, source->data,
                    static_cast<size_t>(source->width) * static_cast<size_t>(source->height));
    return image;
}

VXImage* VXNewCombinedImage(VXImage* source) {
    VXImage* image = VXNewImageForWriting(source->width, source->height);
    image->frame = source->frame;
    // The check comes before the casts, since a negative side would turn into a huge size_t.
    if (source->width > 0 && source->height > 0)
        std::memset(image->data, 255, static_cast<size_t>(source->width) * static_cast<size_t>(source->height));
    return image;
}
