// The working and result block of one Aztec attempt: what the detector finds and
// samples, and what the data decoder reads and fills.
#pragma once

#include <cstdint>

#include "core/TransformationMatrix.h"
#include "core/VXImage.h"
#include "core/VXTypes.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/VXFinder.h"

// Room for the largest symbol, 151 modules (32 layers).
constexpr int kAztecGridSize = 152;

struct AztecContainer {
    int modeRingDistance = 7;               // 5 compact, 7 full-range
    VXFinder* finder = nullptr;             // in the caller's list; corners reordered in place
    VXImage* image = nullptr;
    TransformationMatrix transform;         // module coordinates to image pixels
    TransformationMatrix partialTransform;  // of the quadrant being sampled piecewise
    VXPoint modeCorners[4];                 // module corners (+-(N - 1), +-(N - 1)) in the image
    int inverted = 0;                       // light symbol on dark: every sample inverted
    int threshold = 128;
    float centreX = 0.0f;
    float centreY = 0.0f;
    int rotation = 0;
    int layers = 0;
    int dataCodewords = 0;
    uint8_t grid[kAztecGridSize][kAztecGridSize];  // [x + half][y + half]: 1 dark, 0 light, 255 unsampled
    VXPoint location[4];                    // the symbol's outer corners in the image
    BaseResult result;
    NSVexilon::Config* config = nullptr;
};

// Modules across an Aztec symbol of `layers` layers, reference grid lines included.
int AztecSymbolSize(int layers, bool compact);
// Bits of one codeword of the data layers: 6, 8, 10 or 12, by layer count.
int AztecCodewordBits(int layers);
// Bits the data layers hold, and the codewords in them.
int AztecLayerBits(int layers, bool compact);
int AztecCodewordCount(int layers, bool compact);
