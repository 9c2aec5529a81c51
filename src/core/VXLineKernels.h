// Vector forms of the inner loops of sampled lines, one set per instruction set. Each
// handles a leading part of its range and returns where it stopped; the caller
// finishes the rest with its scalar code, so every result equals the scalar one.
#pragma once

#include <cstdint>

#include "core/VXVectorTargets.h"

struct VXLineKernels {
    // Colour bits of samples[0 .. k - 1], k being n rounded down to whole 64-sample
    // words: bit i % 8 of bits[i / 8] is 1 when samples[i] < threshold. Returns k.
    int (*colourBits)(const uint8_t* samples, int n, uint8_t threshold, uint8_t* bits);
};

// The loops of target, or nullptr for Scalar and for targets not compiled in.
const VXLineKernels* VXLineKernelsFor(VXVectorTarget target);
// The loops of the active target (VXActiveVectorTarget), or nullptr for the scalar form.
inline const VXLineKernels* VXActiveLineKernels() { return VXLineKernelsFor(VXActiveVectorTarget()); }
