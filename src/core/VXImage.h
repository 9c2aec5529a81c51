// The 8-bit grey image record and the library's image copies.
#pragma once

#include <cstddef>
#include <cstdint>

// The part of an image that holds the caller's frame: columns [0, width) and rows
// [0, height); 0 on a side means every column or row of the image. The working image
// is the frame padded on the right and below to sides of multiples of 128 (so that the
// pyramid halves it exactly), the padding repeating the frame's last column and row.
// That padding is no image: whatever measures along a line (scan lines, runs, quiet
// zones) stops at the frame's last real pixel. Every image made from the working image
// (pyramid levels, the illumination-corrected, gradient and morphology images) carries
// the extent at its own scale.
struct VXFrameExtent {
    int width = 0;
    int height = 0;
};

struct VXImage {
    int ownsData = 0;            // 1: data is freed with the image
    uint8_t* data = nullptr;     // rows back to back, stride == width
    uint8_t** rows = nullptr;    // height entries; always owned by the image
    int width = 0;
    int height = 0;
    int size = 0;                // width * height
    int allocatedSize = 0;       // width * (height + 3) for an owned image, 0 for a view
    int reserved = 0;
    void* externalBuffer = nullptr;
    float roi[4] = {0.0f, 0.0f, 100.0f, 100.0f};  // left, top, width, height in percent
    int cropped = 0;
    int offsetX = 0;
    int offsetY = 0;
    VXFrameExtent frame;         // the caller's pixels inside this image

    // (threshold > v) XOR invert for the bilinear grey value v at (x, y), in pixel-index
    // coordinates; v is 0 (dark) outside [1, width - 2] x [1, height - 2].
    int GetPixelBilinearBinary_noCheck(float x, float y, float threshold, int invert) const;
};

// Columns and rows of the caller's frame in the image: the extent, or the whole image
// when the extent is unset, never more than the image holds.
int VXFrameWidth(const VXImage& image);
int VXFrameHeight(const VXImage& image);
// The extent of an image made from src at a scale of 2^power (power -1: half size,
// rounded up, since a pixel that averages the last real column with its repeat is
// real; 1: double size).
VXFrameExtent VXScaledFrameExtent(const VXImage& src, int power);

// Owned image with three spare rows below the last one (zeroed, like the pixels).
VXImage* VXNewImage(int width, int height);
// Owned image for a caller that writes every pixel before reading any: the pixels hold
// whatever the buffer held before, only the three spare rows are zeroed.
VXImage* VXNewImageForWriting(int width, int height);
// Bytes of released image buffers kept for reuse, and their release to the system
// (memory measurements start from an empty pool).
size_t VXImagePoolHeldBytes();
void VXImagePoolTrim();
// View over pixels owned elsewhere; only the row table belongs to the view.
VXImage* VXNewImageView(uint8_t* data, int width, int height);
// The one release rule: row table when there is data, pixels when owned, then the record.
void VXReleaseImage(VXImage* image);
// Rebuilds image->rows over image->data at image->width stride.
void VXBuildRows(VXImage* image);

void VXCopyImage(VXImage* src, VXImage* dst);
void VXExpandImage(VXImage* src, VXImage* dst);
// A new owned image of src's region of interest widened by `margin` percent on each
// side and cut to src, each side rounded up to a multiple of 128 (the rest is 0);
// cropped, with the window's corner as offset and the region re-expressed in it.
VXImage* VXGetExpandedAndROICroppedImage(VXImage* src, float margin);
