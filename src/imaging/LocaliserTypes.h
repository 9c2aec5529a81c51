// Records of the block-grid localiser: one typed block per grid cell, the seed and
// type-change entries, and the parallelogram geometry of grown and merged regions.
#pragma once

#include <cstdint>

// Slope that stands for a family of lines of constant y (their intercept is y).
constexpr float VX_kInf = 1000.0f;
// Marks a direction or line float that was never set: a growth that made no region.
constexpr float undefFloat = -100000.0f;

// In-line similarity: below VX_minScore a 1-D or 2-D block is demoted, from
// VX_representsMinScore on it seeds region growth. Comparisons across a block's bars
// weigh VX_coeffDirectionOfAngle, those along them VX_coeffOppositeDirectionOfAngle.
constexpr int VX_minScore = 100;
constexpr int VX_representsMinScore = 250;
constexpr int VX_coeffDirectionOfAngle = 10;
constexpr int VX_coeffOppositeDirectionOfAngle = 1;

// Number of new cells after which an across walk samples the bar extent.
constexpr int crossSectionInterval = 3;

// Direction bins of 5 degrees over half a turn.
constexpr int VX_kAngleBins = 36;

enum BlockType {
    BLOCK_EMPTY = -1,
    BLOCK_TEXTURED = 0,
    BLOCK_1D = 1,
    BLOCK_2D = 2,
    BLOCK_1D_WEAK = 10,
    BLOCK_2D_WEAK = 20,
};

// One block of the grid, described by its smoothed edge-direction histogram.
struct VXdataOfBlocks {
    int type = BLOCK_EMPTY;
    int angle = 0;     // (main peak bin + 18) mod 36: the direction across the bars
    float peak = 0.0f;
    int angle2 = 0;    // the same for the second peak
    float peak2 = 0.0f;
    uint8_t inMerged1D = 0;  // set for 1-D blocks covered by a merged 1-D region
};

// A seed (value = in-line score) or a type change (value = new BlockType).
struct orderingBlocks {
    int row = 0;
    int col = 0;
    int value = 0;
};

// A localiser point: y first, x second, in pixels relative to the grid origin.
struct VXDoubleFloat {
    float y = 0.0f;
    float x = 0.0f;
};

// A grid cell.
struct VXDoubleInt {
    int row = 0;
    int col = 0;
};

// Grid of one localiser call over a level's region of interest.
struct BlockGrid {
    int x0 = 0;
    int y0 = 0;
    int rows = 0;
    int cols = 0;
    int blockSize = 0;
};

// Two families of parallel lines x = slope * y + intercept (VX_kInf: y = intercept)
// bound a region; the vertices are their four crossings in the fixed vertex order.
struct VXregionVerticesLines {
    VXDoubleFloat vertices[4];
    float slope1 = 0.0f;
    float slope2 = 0.0f;
    float intercept1Min = 0.0f;
    float intercept1Max = 0.0f;
    float intercept2Min = 0.0f;
    float intercept2Max = 0.0f;
};

// A grown region in pixels of the level; angles in bins (the second equals the first
// for a 1-D region). The geometry fields mean what they mean in VXregionVerticesLines.
struct VXRegionLocal {
    float angle = 0.0f;
    float angle2 = 0.0f;
    VXDoubleFloat vertices[4];
    float slope1 = 0.0f;
    float slope2 = 0.0f;
    float intercept1Min = 0.0f;
    float intercept1Max = 0.0f;
    float intercept2Min = 0.0f;
    float intercept2Max = 0.0f;
    float area = 0.0f;
};

// Census of the up to eight neighbours of a block.
struct NeighbourCounts {
    int empty = 0;
    int textured = 0;
    int sameAngle1D = 0;
    int same2D = 0;
    int related2D = 0;
    int total = 0;
};

struct LineCounts {
    int visited = 0;
    int matching = 0;
};

struct BlockLikeness {
    int like1D = 0;
    int like2D = 0;
    int likeTextured = 0;
};

struct GrownRegion1D {
    float angle = undefFloat;
    VXDoubleFloat vertices[4];
};

struct GrownRegion2D {
    float angle = undefFloat;
    float angle2 = undefFloat;
    VXDoubleFloat vertices[4];
};
