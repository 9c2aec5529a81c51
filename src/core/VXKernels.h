// One-dimensional convolution kernels (Gaussian, disc, lens blur) and their
// application to float arrays.
#pragma once

#include <cstdint>
#include <vector>

enum VXKernelType {
    VXKernelGaussian = 0,
    VXKernelDisc = 1,
    VXKernelLensBlur = 2,
};

// Longest Gaussian the table can hold: offsets -255 .. 255.
constexpr int VX_MAX_GAUSS_TAPS = 511;

// Writes an odd-length Gaussian (or, with sharpen != 0, an unsharp-mask kernel) into
// out, which must hold VX_MAX_GAUSS_TAPS floats, and returns its length (1 to 511).
// A cutoff no tap can meet gives the identity kernel. A sigma that is not positive
// makes no kernel: 0 is returned and out is not written.
int VXMmakeGaussMatrix_1d_bySigma(float* out, float sigma, float amount, int sharpen, float cutoff);

// The plain Gaussian of VXMmakeGaussMatrix_1d_bySigma(out, sigma, 1, 0, cutoff), the
// same values, taken from a process-wide cache: the frame blurs ask for the same few
// kernels on every frame, and each build evaluates 513 exponentials. Safe to call from
// any thread (the cache has its own lock).
int VXGaussKernelCached(float* out, float sigma, float cutoff);

// Gaussian of sigma = size, disc or lens blur of size taps (truncated); other types
// give an empty vector.
std::vector<float> VXMakeKernel(float size, VXKernelType type, float param, float cutoff);
std::vector<float> VXMakeDiscKernel(int n, float exponent);
std::vector<float> VXMakeLensBlurKernel(int n, float weight);

// Convolves n values in place; with pad > 0 the array is first surrounded by pad
// copies of padValue on each side.
void VXApplyKernel(std::vector<float> kernel, float* data, int n, int pad, float padValue);

// out[i] = sum over m of kernel[m] * v(i + klen/2 - m). Outside the array v repeats
// the end samples (fillMode 0) or takes the mid-range value (otherwise). in and out
// may be the same array. Returns in.
float* VXApplyGaus_1d_float(float* in, float* out, int n, const float* kernel, int klen, int fillMode);

// out = delta + amount * (in - delta), delta the unit impulse at n / 2.
void VXkernelAmplify_1d(const float* in, float* out, int n, float amount);

// One row of n bytes filtered with taps in sixteenths (the sharpening of a sampled
// line); src and dst may be the same row. Returns 0 without writing when klen > 16,
// else 1.
int VXApplyKernelToRowInt(uint8_t* src, uint8_t* dst, const float* kernel, int n, int klen);
