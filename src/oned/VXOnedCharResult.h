// One 1D candidate: a start, stop or character pattern found on one scan line.
#pragma once

#include <vector>

#include "core/VXTypes.h"
#include "oned/ThresholdQuality.h"

// Bits of `frameEdgeRuns`: the run before (after) the pattern reaches the frame's edge.
constexpr int kVXLeadingRunAtFrameEdge = 1;
constexpr int kVXTrailingRunAtFrameEdge = 2;

struct VXOnedCharResult {
    int value = -1;                // pattern row found; -1: nothing
    std::vector<int> values;       // values read with it; as a rule just `value`
    int valueAfterStart = 0;       // starts: first data character read after them
    float width = 0.0f;            // startEdge to endEdge, pixels
    float barsAngle = 0.0f;        // bar orientation, radians
    float score = 0.0f;            // matching error; 0 is perfect
    VXPoint startEdge;
    VXPoint endEdge;
    int direction = 0;             // +1 or -1 along the line
    int threshold = 0;             // grey threshold of the runs
    int threshold2 = 0;            // second copy; re-measuring uses the mean of both
    int colour = 0;                // first run, 1 dark
    int elements = 0;              // runs covered
    int level = 0;                 // chain position, 0 for a start
    int quietZone = 0;             // 1 when the family's quiet-zone test held
    float leadingRatio = 0.0f;     // UPC/EAN only, in modules
    float trailingRatio = 0.0f;    // UPC/EAN only, in modules
    int frameEdgeRuns = 0;         // UPC/EAN only: kVX...RunAtFrameEdge bits
    int type = 0;                  // VXCharacterType
    std::vector<ThresholdQuality> qualities;
};
