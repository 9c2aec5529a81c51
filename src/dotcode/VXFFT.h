// Two-dimensional amplitude spectra of square image blocks.
//
// Spectrum layout (n x n floats, row-major, h = n / 2): element (r, c) holds the power
// |X(ky, kx)|^2 of the block's unnormalised 2D DFT at kx = h - c and ky = h - r (mod n),
// for rows 1 to n - 2 and columns 1 to h. The zero frequency sits at (h, h); rows 0 and
// n - 1 and the columns outside 1 to h hold 0. Pixels enter as grey values, without
// windowing or mean removal.
#pragma once

#include <cstdint>

#include "dotcode/VXFFTAdapter.h"

// The block sizes with process-wide setups: n = 32, 64, 96, 128 at index (n - 32) / 32.
constexpr int kVXFFTTableSizes = 4;
constexpr int kVXFFTMaxSize = 128;

// Builds the process-wide setups once; later and concurrent calls return when they exist.
void VXFFTInitTables();
// The real row setup and the complex column setup of block size n (built on first
// use); null for another size.
const VXFFTSetup* VXFFTRowSetup(int n);
const VXFFTSetup* VXFFTColumnSetup(int n);

// Forward 2D transform of n x n floats: `out` (n rows of n interleaved complex values)
// holds X(ky, kx) at row ky, column kx for kx = 0 to n / 2; the columns above hold 0.
// Both setups must be of size n; otherwise `out` is zeroed. With lastKx (0 to n / 2),
// only the columns up to it are transformed: those above it up to n / 2 hold the rows'
// transforms only, and are not to be read.
void fft2Dpffft(const float* in, float* out, int n, const VXFFTSetup* rowSetup, const VXFFTSetup* colSetup,
                int lastKx = -1);

// Spectrum of the n x n block at (x, y) of an image with row stride `width`, through
// fft2Dpffft with the given setups. A block outside the image gives all zeros. With
// lastKx, only the columns of kx = 0 to lastKx (h - lastKx to h) are filled, the others
// hold 0.
void VXFFTGetAmplitudesPffft(const uint8_t* data, int width, int height, int x, int y, int n, float* out,
                             const VXFFTSetup* rowSetup, const VXFFTSetup* colSetup, int lastKx = -1);
// The same spectrum with setups made for the call, for any even n up to 128.
void VXFFTGetAmplitudes(const uint8_t* data, int width, int height, int x, int y, int n, float* out,
                        int lastKx = -1);
