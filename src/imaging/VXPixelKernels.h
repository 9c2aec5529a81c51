// Vector forms of the inner loops of the pixel routines, one set per instruction set.
// Each loop handles a leading part of its range and returns where it stopped; the
// routine finishes the rest with its scalar code, so ends and short rows always take
// the reference path and every byte equals the scalar result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/VXVectorTargets.h"

struct VXPixelKernels {
    // Gradient magnitudes and angle bins of columns 1 .. width - 2 of the middle row;
    // returns the first column not written.
    int (*anglesMagnitudesRow)(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* angle,
                               uint8_t* magnitude, int width);
    // d[i] = s[i] - b[i] + 128 saturated, from the start; returns the count written.
    size_t (*illuminationFix)(const uint8_t* s, const uint8_t* b, uint8_t* d, size_t n);
};

// The loops of target, or nullptr for Scalar and for targets not compiled in.
const VXPixelKernels* VXPixelKernelsFor(VXVectorTarget target);
// The loops of the active target (VXActiveVectorTarget), or nullptr for the scalar form.
inline const VXPixelKernels* VXActivePixelKernels() { return VXPixelKernelsFor(VXActiveVectorTarget()); }
