// The mean grey of a fixed set of module centres read through one perspective transform
// after another: the outline contrast of a symbol whose corners are being searched for
// reads the same module positions under hundreds of transforms.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXImage.h"
#include "core/VXTypes.h"

class VXOutlineGrey {
public:
    // The module-space positions, in the order their greys are summed.
    explicit VXOutlineGrey(const std::vector<VXPoint>& modules);
    // Two groups of positions read through the same transforms (a symbol's dark and
    // light outline modules): each transform maps and reads both in one go, and each
    // group's mean is its own sum, in its own order, as if it were read alone.
    VXOutlineGrey(const std::vector<VXPoint>& first, const std::vector<VXPoint>& second);

    // The mean over the positions of the grey at each one mapped through `m`: VXBilinear
    // where VXInsideInset accepts the mapped position, 0 elsewhere, summed in the
    // positions' order. Bit for bit the value of mapping every position with
    // transformPointsVX and reading it with VXBilinear one at a time. The active vector
    // target maps a whole vector of positions at once, then loads every position's
    // pixels (addressed from one base, where the image's rows lie evenly apart), then
    // interpolates a whole vector at once; without one, SSE2 maps
    // two positions and reads four side by side. Every form runs the same operations in
    // the same order (no contraction); only the sum runs one position at a time.
    // With two groups, the first group's mean.
    float Mean(const TransformationMatrix& m, const VXImage* image);
    // Each group's mean as Mean gives it for a group read alone.
    void Means(const TransformationMatrix& m, const VXImage* image, float& first, float& second);
    // The grey at every position (the first group's, then the second's) as Mean reads
    // them, before they are summed: one a position, held until the next read.
    const float* Greys(const TransformationMatrix& m, const VXImage* image);

private:
    // The grey of every position (the padding included) into grey_.
    void Read(const TransformationMatrix& m, const VXImage* image);
    // The mean of the greys of positions from..to - 1, summed in order.
    float MeanOf(int from, int to) const;
    // The distance in bytes between the image's rows when every row lies that far after
    // the one before (and all of them within reach of 32-bit offsets), else 0; worked out
    // once per image read.
    int EvenRowStride(const VXImage* image);
    // The greys of the padded positions without the vector target: SSE2 where it is
    // there, else one position at a time.
    void ReadOneByOne(const TransformationMatrix& m, const VXImage* image, int padded);

    int count_ = 0;
    int firstCount_ = 0;  // positions of the first group; the second follows them
    // Positions widened to double once, padded to a multiple of sixteen (the widest
    // vector of floats) with copies of the first (their greys are read and never summed).
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<float> grey_;
    // Room for the vector form's passes: each position's fractions, and its pixel
    // offset, whether it lies inside and its two rows' bytes; and for each vector of
    // positions whether any lies inside.
    std::vector<float> fractions_;
    std::vector<int32_t> pixelWork_;
    std::vector<uint8_t> vectorReads_;
    // The image EvenRowStride last looked at, its row table, first row and size, and the
    // answer.
    const VXImage* strideImage_ = nullptr;
    uint8_t* const* strideRows_ = nullptr;
    const uint8_t* strideBase_ = nullptr;
    int strideHeight_ = 0;
    int strideWidth_ = 0;
    int stride_ = 0;
};
