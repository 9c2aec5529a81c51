// Candidates of one kind that agree across neighbouring scan lines.
#pragma once

#include <vector>

#include "core/VXTypes.h"
#include "oned/ThresholdQuality.h"

// `parent` of a block that was not followed from another one. No index of `blocks`
// takes this value, and every grouping pass gives it to all its new blocks, so blocks
// of one pass stay mergeable with each other.
constexpr int kVXNoParent = -1;

struct VXCharacterBlock {
    // 0, 1: start and end edge on one outer line; 2, 3: on the other. The outline
    // for inside tests runs 0, 1, 3, 2.
    VXPoint corners[4];
    int threshold = -1;            // -1 until a threshold is chosen
    int direction = 0;
    float barsAngle = 0.0f;
    float initialBarsAngle = 0.0f;
    int value = -1;
    int valueAfterStart = 0;
    int type = 0;                  // VXCharacterType
    int colour = 0;
    int valid = 0;                 // 0 once dropped or absorbed; stays in its list
    std::vector<int> children;     // indices in `blocks` of the blocks followed from it
    int lines = 0;                 // members that widened it
    int elements = 0;
    int level = 0;
    int parent = kVXNoParent;
    int votes = 0;                 // quiet-zone votes of the members
    float leadingRatio = 0.0f;
    float trailingRatio = 0.0f;
    int frameEdgeRuns = 0;         // bits of any member (VXOnedCharResult.h)
    float quality = 0.0f;          // sum of scores, then lines / best weight
    std::vector<ThresholdQuality> qualities;
};
