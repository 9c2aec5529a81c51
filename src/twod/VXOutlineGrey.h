// The mean grey of a fixed set of module centres read through one perspective transform
// after another: the outline contrast of a symbol whose corners are being searched for
// reads the same module positions under hundreds of transforms.
#pragma once

#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXImage.h"
#include "core/VXTypes.h"

class VXOutlineGrey {
public:
    // The module-space positions, in the order their greys are summed.
    explicit VXOutlineGrey(const std::vector<VXPoint>& modules);

    // The mean over the positions of the grey at each one mapped through `m`: VXBilinear
    // where VXInsideInset accepts the mapped position, 0 elsewhere, summed in the
    // positions' order. Bit for bit the value of mapping every position with
    // transformPointsVX and reading it with VXBilinear one at a time; the mapping runs
    // two positions and the reads four positions side by side where SSE2 is there, in
    // the same operations and order (no contraction).
    float Mean(const TransformationMatrix& m, const VXImage* image);

private:
    int count_ = 0;
    // Positions widened to double once, padded to a multiple of four with copies of the
    // first (their greys are read and never summed).
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<float> grey_;
};
