// Per-pixel routines of preprocessing. Each is a portable scalar reference that
// defines every output value (roundings and row ends included); a vector version may
// replace one only if it is bit-identical.
#pragma once

#include <cstdint>

#include "core/VXImage.h"
#include "core/VXRegion.h"

class VXImageProcessing_SW_SIMD {
public:
    // Stretches src to 0..255 in place when its grey range is below threshold; dst is
    // only compared with src for size.
    static void AutoLevels(VXImage* src, VXImage* dst, uint8_t threshold);
    // offset and factor of the stretch AutoLevels would make; returns 1 when a stretch
    // is due, 0 when the range reaches the threshold or the image is too small to measure.
    static int GetAutoLevelsData(VXImage* image, uint8_t threshold, float* offset, float* factor);

    // New images of half and double size; roi and cropped are copied, offsets scaled.
    static VXImage* ScaleDown2x(VXImage* src);
    static VXImage* ScaleUp2x(VXImage* src);
    // ScaleUp2x written into dst, which must hold exactly twice src's width and height
    // with rows back to back; dst takes the placement ScaleUp2x gives its new image.
    static void ScaleUp2xInto(VXImage* src, VXImage* dst);

    // Separable 8-bit fixed-point blur of width x height bytes, rows then columns, with
    // the border pixels repeated. src and dst may be the same buffer. Returns 1, or -1
    // without writing when the kernel has no valid fixed-point form.
    static int ApplyKernelToBuffer(unsigned char* src, unsigned char* dst, float* kernel, int width, int height,
                                   int klen);
    // The same for kernels of at most 16 taps; -1 without writing for longer ones.
    static int ApplyKernelToBufferFast(unsigned char* src, unsigned char* dst, float* kernel, int width, int height,
                                       int klen);
    // One row of n bytes with taps in sixteenths; returns 0 when klen > 16, else 1.
    static int ApplyKernelToBuffer1D_int(unsigned char* src, unsigned char* dst, const float* kernel, int n, int klen);

    // New image: src - blur + 128, saturated to 0..255.
    static VXImage* IlluminationFix(VXImage* src, VXImage* blur);

    // Gradient-angle bins (0..35) and magnitudes of src into two images of its size.
    // Always returns 0.
    static int CreateAnglesMagnitudesImages_NEON(VXImage* src, VXImage* angles, VXImage* magnitudes, int nThreads);
    // Rows firstRow .. lastRow (1 <= firstRow, lastRow <= height - 2), columns 1 .. width - 2.
    static void CreateAnglesMagnitudesImages_NEON_MT(VXImage* src, VXImage* angles, VXImage* magnitudes, int firstRow,
                                                     int lastRow);

    // 3 x 3 cross maximum / minimum of src, over the region's box or the whole image.
    // The int argument is ignored.
    static void DilateImage(VXImage* src, VXImage* dst, int unused, VXRegion* region);
    static void ErodeImage(VXImage* src, VXImage* dst, int unused, VXRegion* region);
    static void DilateErodeImage(VXImage* src, VXImage* dilated, VXImage* eroded, VXRegion* region);

    // 32-bit R, G, B, A pixels (memory order) to grey; stride is the row length in
    // bytes. Returns 1, or 0 without writing when the sizes are not usable.
    static int VXARGBToGray(const uint8_t* pixels, uint8_t* grey, int width, int height, int stride, int unused);
};
