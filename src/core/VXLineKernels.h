// Vector forms of the inner loops of sampled lines, one set per instruction set. Each
// handles a leading part of its range and returns where it stopped; the caller
// finishes the rest with its scalar code, so every result equals the scalar one.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/VXImage.h"
#include "core/VXTypes.h"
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
    // The number of j in [from, n) (from >= 1) for which samples[j] and samples[j - 1]
    // lie on different sides of the threshold (one below it, one not); samples must be
    // readable 15 bytes past n.
    int (*colourChanges)(const uint8_t* samples, int from, int n, uint8_t threshold);
    // The samples at (xs[i], ys[i]) for i = 0, 1, ... in whole vectors, bilinear
    // (sampleBilinear) or of the nearest pixel (sampleNearest), as the scalar form
    // computes them; stops before the first vector holding a position whose pixels
    // lie outside rows.rowLo .. rows.rowHi or too near the left edge for the vector
    // reads, and returns the count written.
    int (*sampleBilinear)(const float* xs, const float* ys, int n, const VXLineRows& rows, uint8_t* out);
    int (*sampleNearest)(const float* xs, const float* ys, int n, const VXLineRows& rows, uint8_t* out);
    // Runs of a split measured as the split's scalar walk measures them one after
    // another, in whole vectors: run i ends between samples ends[i] - 1 and ends[i]
    // (samples must be readable two bytes past the last end) after wholes[i] whole
    // samples, and starts with `start` of a sample (run 0) or the part of its first
    // sample the run before leaves. Writes widths[i] and edges[i] (x and y where the run
    // ends, weight and valid 0) and leaves in `start` what the last run measured leaves.
    // A grey distance of 0 counts as zeroDistance. The last vector may reach past n:
    // ends and wholes must hold 16 entries more (ends among the samples, no whole
    // samples), widths and edges room for them. Stops before the first vector holding a run with whole
    // samples that starts outside [0, 1) or has 2^22 of them or more; returns the count
    // measured.
    int (*measureRuns)(const uint8_t* samples, float threshold, float zeroDistance, const int* ends, const int* wholes,
                       int n, const VXPoint& origin, float dx, float dy, float& start, float* widths, VXPoint* edges);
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

// d + 1 + 1 + ... (m ones) in single precision, rounded after every addition as a loop
// of additions rounds it, for d in [0, 1) and 1 <= m < 2^22, in a fixed number of steps.
// The first addition leaves 1 + f, f a multiple of 2^-23 (F units, 0 <= F <= 2^23). The
// k-th sum k + f changes binade, and so rounds, only when k is a power of two p: there
// f becomes a multiple of p units, halfway cases going to the even multiple (p + f
// stays below 2p, and p is an even multiple of its own spacing). Rounding to 2, 4, ...,
// 2^L units in turn (2^L the largest power of two up to m) only ever meets halfway
// cases after the first step, and the carry it takes into bit i + 1 is the majority of
// bit i, the carry into bit i and bit i + 1: the carry of the sum F + (F >> 1). So the
// low L bits of F round up exactly when (F mod 2^L) + ((F >> 1) mod 2^L) reaches 2^L.
// Elsewhere every addition is exact, and the result is m + f.
inline float VXAddOnesToFraction(float d, int m) {
    const float first = d + 1.0f;
    uint32_t units;
    std::memcpy(&units, &first, sizeof units);
    units -= 0x3f800000u;  // F: first less the bits of 1, its fraction in 2^-23
    const uint32_t power = uint32_t{1} << (31 - __builtin_clz(static_cast<uint32_t>(m)));
    const uint32_t low = power - 1;
    units = (units & ~low) + (((units & low) + ((units >> 1) & low)) & power);
    units += 0x3f800000u;
    float onePlusF;
    std::memcpy(&onePlusF, &units, sizeof onePlusF);
    return static_cast<float>(m) + (onePlusF - 1.0f);
}

// The loops of target, or nullptr for Scalar and for targets not compiled in.
const VXLineKernels* VXLineKernelsFor(VXVectorTarget target);
// The loops of the active target (VXActiveVectorTarget), or nullptr for the scalar form.
inline const VXLineKernels* VXActiveLineKernels() { return VXLineKernelsFor(VXActiveVectorTarget()); }
