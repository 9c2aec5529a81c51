// Vector forms of the inner loops of sampled lines, one set per instruction set. Each
// handles a leading part of its range and returns where it stopped; the caller
// finishes the rest with its scalar code, so every result equals the scalar one.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/VXImage.h"
#include "core/VXVectorTargets.h"

// The rows rowLo .. rowHi of an image, rowLo's first pixel at `base` and the others
// `stride` bytes apart, with the image's last column and row (maxX, maxY).
struct VXLineRows {
    const uint8_t* base = nullptr;
    int stride = 0;
    int rowLo = 0;
    int rowHi = -1;
    int maxX = 0;
    int maxY = 0;
};

// The image's rows rowLo .. rowHi (clipped to the image) as the vector forms address
// them, when each lies the same number of bytes after the one before (and the span is
// within reach of 32-bit offsets); rowHi < rowLo in the result when they do not.
VXLineRows VXEvenRows(const VXImage* image, int rowLo, int rowHi);

struct VXLineKernels {
    // Colour bits of samples[0 .. k - 1], k being n rounded up to a multiple of 16
    // (samples must be readable that far): bit i % 8 of bits[i / 8] is 1 when
    // samples[i] < threshold. Returns k.
    int (*colourBits)(const uint8_t* samples, int n, uint8_t threshold, uint8_t* bits);
    // The samples at (xs[i], ys[i]) for i = 0, 1, ... in whole vectors, bilinear
    // (sampleBilinear) or of the nearest pixel (sampleNearest), as the scalar form
    // computes them; stops before the first vector holding a position whose pixels
    // lie outside rows.rowLo .. rows.rowHi or too near the left edge for the vector
    // reads, and returns the count written.
    int (*sampleBilinear)(const float* xs, const float* ys, int n, const VXLineRows& rows, uint8_t* out);
    int (*sampleNearest)(const float* xs, const float* ys, int n, const VXLineRows& rows, uint8_t* out);
};

// Eight bytes of colour bits as one word, the first byte lowest: bit i is sample i.
// On a little-endian processor that is the bytes as they lie, in one load.
inline uint64_t VXColourBitsWord(const uint8_t* bytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
#else
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
    return word;
#endif
}

// The loops of target, or nullptr for Scalar and for targets not compiled in.
const VXLineKernels* VXLineKernelsFor(VXVectorTarget target);
// The loops of the active target (VXActiveVectorTarget), or nullptr for the scalar form.
inline const VXLineKernels* VXActiveLineKernels() { return VXLineKernelsFor(VXActiveVectorTarget()); }
