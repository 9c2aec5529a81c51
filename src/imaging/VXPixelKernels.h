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
    // out[x] = mean of the two rounded-down means of the pixel pairs 2x, 2x + 1 of top
    // and of bottom, rounded down, from x = 0 on; returns the count written (<= count).
    int (*halveRows)(const uint8_t* top, const uint8_t* bottom, uint8_t* out, int count);
    // The horizontally doubled row of the 2x enlargement: out[2x] = avg(avg(row[x - 1],
    // row[x]), row[x]), out[2x + 1] = avg(row[x], avg(row[x], row[x + 1])), all means
    // rounded down, for x = first, first + 1, ... (first >= 1, x < columns, row[columns]
    // readable); returns the first x not written.
    int (*doubleRow)(const uint8_t* row, int first, int columns, uint8_t* out);
    // The vertical step of the enlargement: even[k] = avg(p, avg(above[k], p)) and
    // odd[k] = avg(p, avg(below[k], p)) for p = current[k], means rounded down, from
    // k = 0 on; returns the count written (<= count).
    int (*blendRows)(const uint8_t* above, const uint8_t* current, const uint8_t* below, uint8_t* even, uint8_t* odd,
                     int count);
    // The contrast stretch p = ((p - low) * factor) >> 8 in place, from the start, for
    // pixels p >= low with (p - low) * factor < 65536; returns the count written.
    size_t (*stretchLevels)(uint8_t* pixels, size_t n, int low, int factor);
    // Lowers *least and raises *most to the smallest and largest of the leading pixels;
    // returns how many it read (<= n).
    size_t (*greyRange)(const uint8_t* pixels, size_t n, uint8_t* least, uint8_t* most);
    // out[x] = the largest of first[r * stride + x] for r = 0 .. rows - 1 (rows >= 1), from
    // x = 0 on; returns the count written (<= count).
    int (*columnMaxima)(const uint8_t* first, size_t stride, int rows, uint8_t* out, int count);
};

// The loops of target, or nullptr for Scalar and for targets not compiled in.
const VXPixelKernels* VXPixelKernelsFor(VXVectorTarget target);
// The loops of the active target (VXActiveVectorTarget), or nullptr for the scalar form.
inline const VXPixelKernels* VXActivePixelKernels() { return VXPixelKernelsFor(VXActiveVectorTarget()); }
