// Software preprocessing: the Gaussian blur driver, illumination correction and the
// public face of the pixel routines of VXImageProcessing_SW_SIMD.
#pragma once

#include <cstdint>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImageProcessing.h"
#include "imaging/VXImagesSet.h"

class VXImageProcessing_SW {
public:
    // The preprocessing pipeline: auto-levels the frame in place, builds its image set and
    // finds its candidate regions. Returns a new result owned by the caller.
    static VXImageProcessingResult* ProcessImage(VXImage* frame, const VXPreprocessingOptions& options);

    // Gaussian blur of src into dst (same size). Long kernels are applied to a reduced
    // copy (up to three halvings) that is enlarged back. Returns the length of the
    // kernel for sigma, or 0 without writing when sigma is not positive.
    static int ApplyGausToImage(VXImage* src, VXImage* dst, float sigma, float cutoff);
    // The same with the halvings lent by the caller: halves[i], when not null, holds the
    // pixels of src halved i + 1 times by ScaleDown2x (i < 3); it is read, never changed
    // or released, and spares the blur making it again.
    static int ApplyGausToImage(VXImage* src, VXImage* dst, float sigma, float cutoff, VXImage* const* halves);

    // New image src - blur + 128 saturated; blur has src's size.
    static VXImage* IlluminationFix(VXImage* src, VXImage* blur);

    // Does nothing unless src and dst have the same size.
    static void AutoLevels(VXImage* src, VXImage* dst, uint8_t threshold);
    static int GetAutoLevelsData(VXImage* image, uint8_t threshold, float* offset, float* factor);
    static VXImage* ScaleDown2x(VXImage* src);
    static VXImage* ScaleUp2x(VXImage* src);

    static int ApplyKernelToBuffer(unsigned char* src, unsigned char* dst, float* kernel, int width, int height,
                                   int klen);
    static int ApplyKernelToBufferFast(unsigned char* src, unsigned char* dst, float* kernel, int width, int height,
                                       int klen);
    // Returns 0 when klen > 16, else 1.
    static int ApplyKernelToBuffer1D_int(unsigned char* src, unsigned char* dst, const float* kernel, int n, int klen);

    // One-thread angle and magnitude images; the other arguments are ignored. Returns 1.
    static int CreateAnglesMagnitudesImages(VXImage* src, VXImage* angles, VXImage* magnitudes, float scale, int a,
                                            int b);

    static void DilateImage(VXImage* src, VXImage* dst, int unused, VXRegion* region);
    static void ErodeImage(VXImage* src, VXImage* dst, int unused, VXRegion* region);
    static void DilateErodeImage(VXImage* src, VXImage* dilated, VXImage* eroded, VXRegion* region);
    // Inverted morphological gradient, stretched around its Otsu threshold, into out.
    static void CombineErodedDilatedImage(VXImage* dilated, VXImage* eroded, VXImage* out, VXRegion* region);

    static int VXARGBToGray(const uint8_t* pixels, uint8_t* grey, int width, int height, int stride, int unused);

    // Members of the same family that the decode road does not use.

    // One row of n floats with the 256ths taps of the image blur and repeated ends; each
    // output is the truncated sum, limited to 0..65535, divided by 256. Returns 1, or 0
    // without writing when the kernel has no fixed-point form.
    static int ApplyKernelToBuffer1D_Float(float* src, float* dst, float* kernel, int n, int klen);
    // New image with src's placement; inside its region of interest the illumination fix
    // is blended with src by mask / 255 (the difference doubled); elsewhere 0.
    static VXImage* IlluminationFixWithContrastMask(VXImage* src, VXImage* blur, VXImage* mask);
    // dst = src + (src - blur) * amount, blur the Gaussian of sigma. Returns 1.
    static int UnsharpImage(VXImage* src, VXImage* dst, float sigma, float amount, float cutoff);
    // Contrast (max - min, 0 below 32) of the s x s blocks of src, doubled in size until
    // it reaches src's width or height. Null when s is below 1 or larger than src.
    static VXImage* GetContrastMaks(VXImage* src, int s);
    // Adds to each edge pixel the magnitudes of its like-angled neighbours across the
    // edge direction's class. Returns 1.
    static int AmplifySameAngles(VXImage* angles, VXImage* magnitudes);
};
