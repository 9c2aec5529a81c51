// The frame-bounded, pixel-centred grey read (VXInsideFrameCentred, then
// VXFrameBilinearCentred) with the frame's bounds taken once, for the walks that read
// many positions of one image in a row: the finder's rays and edge walks. Every value
// is the one the plain reads give.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/VXBilinear.h"
#include "core/VXImage.h"

class VXFrameGrey {
public:
    explicit VXFrameGrey(const VXImage* image)
        : rows_(image->rows),
          lastColumn_(VXFrameColumns(image) - 1),
          lastRow_(VXFrameRows(image) - 1),
          columns_(static_cast<float>(VXFrameColumns(image))),
          height_(static_cast<float>(VXFrameRows(image))),
          right_(static_cast<float>(lastColumn_)),
          bottom_(static_cast<float>(lastRow_)) {}

    // On the frame's own pixels; false for NaN coordinates.
    bool Inside(float x, float y) const { return x >= 0.0f && y >= 0.0f && x < columns_ && y < height_; }

    // The grey at a position Inside accepts.
    float At(float x, float y) const {
        const float px = std::min(std::max(x - 0.5f, 0.0f), right_);
        const float py = std::min(std::max(y - 0.5f, 0.0f), bottom_);
        return VXBilinearOnPixels(rows_, lastColumn_, lastRow_, px, py);
    }

private:
    uint8_t* const* rows_;
    int lastColumn_;
    int lastRow_;
    float columns_;
    float height_;
    float right_;
    float bottom_;
};
