/*
 * Adapts the public pixel calls to the routines of VXImageProcessing_SW_SIMD. Most members pass
 * arguments and result straight through, so a new image or an error code reaches the caller as the
 * routine made it. A few add something first: a size check, neutral output values, a limit on the
 * kernel length or a fixed thread count.
 */
#include "imaging/VXImageProcessing_SW.h"

#include "imaging/VXImageProcessing_SW_SIMD.h"

// The public members forward to the reference routines; a platform build may route
// them to vector versions instead.

VXImage* VXImageProcessing_SW::IlluminationFix(VXImage* src, VXImage* blur) {
    return VXImageProcessing_SW_SIMD::IlluminationFix(src, blur);
}

void VXImageProcessing_SW::AutoLevels(VXImage* src, VXImage* dst, uint8_t threshold) {
    // On a size mismatch src stays unstretched too, although dst is only compared and never
    // receives pixels.
    if (src->width != dst->width || src->height != dst->height) return;
    VXImageProcessing_SW_SIMD::AutoLevels(src, dst, threshold);
}

// The outputs start as the identity stretch (offset 0, factor 1), so they are defined even if the
// measurement returns 0 without setting them.
int VXImageProcessing_SW::GetAutoLevelsData(VXImage* image, uint8_t threshold, float* offset, float* factor) {
    *offset = 0.0f;
    *factor = 1.0f;
    return VXImageProcessing_SW_SIMD::GetAutoLevelsData(image, threshold, offset, factor);
}

VXImage* VXImageProcessing_SW::ScaleDown2x(VXImage* src) { return VXImageProcessing_SW_SIMD::ScaleDown2x(src); }

VXImage* VXImageProcessing_SW::ScaleUp2x(VXImage* src) { return VXImageProcessing_SW_SIMD::ScaleUp2x(src); }

int VXImageProcessing_SW::ApplyKernelToBuffer(unsigned char* src, unsigned char* dst, float* kernel, int width,
                                              int height, int klen) {
    return VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(src, dst, kernel, width, height, klen);
}

int VXImageProcessing_SW::ApplyKernelToBufferFast(unsigned char* src, unsigned char* dst, float* kernel, int width,
                                                  int height, int klen) {
    // A kernel of more than 16 taps comes back as -1 with dst unwritten, so check the result
    // before using dst.
    return VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(src, dst, kernel, width, height, klen);
}

int VXImageProcessing_SW::ApplyKernelToBuffer1D_int(unsigned char* src, unsigned char* dst, const float* kernel,
                                                    int n, int klen) {
    // With 17 taps or more dst is left unwritten; past this check the routine's own result carries
    // no news and is dropped.
    if (klen > 16) return 0;
    VXImageProcessing_SW_SIMD::ApplyKernelToBuffer1D_int(src, dst, kernel, n, klen);
    return 1;
}

int VXImageProcessing_SW::CreateAnglesMagnitudesImages(VXImage* src, VXImage* angles, VXImage* magnitudes, float,
                                                       int, int) {
    // The last argument asks for one thread. The routine returns 0 in every case, so its result is
    // ignored and 1 is reported instead.
    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(src, angles, magnitudes, 1);
    return 1;
}

int VXImageProcessing_SW::VXARGBToGray(const uint8_t* pixels, uint8_t* grey, int width, int height, int stride,
                                       int unused) {
    return VXImageProcessing_SW_SIMD::VXARGBToGray(pixels, grey, width, height, stride, unused);
}
