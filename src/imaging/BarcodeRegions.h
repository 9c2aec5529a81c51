// The block-grid localiser: one pyramid level's angle and magnitude images become
// candidate barcode regions. A class of static functions; every call keeps its state
// in locals, so concurrent calls share nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/RegionOfInterest.h"
#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "core/VXTypes.h"
#include "imaging/LocaliserTypes.h"
#include "imaging/RegionMerging.h"

class BarcodeRegions {
public:
    // Candidate regions of one level, corners in pixels of that level. roi in percent,
    // null for the whole image.
    static std::vector<VXRegion> VX_GetRegionsFromImage(VXImage* angles, VXImage* magnitudes, int blockSize,
                                                        NSVexilon::Rect* roi);

    // --- Block histogram and block type --------------------------------------------
    static VXdataOfBlocks GetAngleHistogramAndBlockData(VXImage* angles, VXImage* magnitudes, int blockSize,
                                                        int row, int col, int y0, int x0, int* maxMagnitude);
    // The descriptions of the grid's blocks in one row, left to right, into out[0 ..
    // grid.cols - 1]: each the same as GetAngleHistogramAndBlockData gives.
    static void GetBlockRowData(VXImage* angles, VXImage* magnitudes, const BlockGrid& grid, int row,
                                VXdataOfBlocks* out, int* maxMagnitude);
    // Grid over the image's region of interest, clamped so that no block leaves it.
    static BlockGrid MakeBlockGrid(int width, int height, int blockSize, const NSVexilon::Rect* roi);

    // --- Neighbourhood vote ----------------------------------------------------------
    static NeighbourCounts barcodesOfNeighbors(VXdataOfBlocks* blocks, int row, int col, int rows, int cols,
                                               int stride);
    static int AdjustingBlockTypeToNeighborhood(VXdataOfBlocks* blocks, int, int rows, int cols, int row, int col,
                                                int, int, int stride);
    static bool are2DsApproximatelySameAtLevelL(int a, int a2, int b, int b2, int tolerance);
    static std::pair<int, int> isApproximatelySameTo2DNeighborAtLevelL(int a, int a2, int b, int b2, int level);
    static int peakNeighbourIndex(int bin, int offset);
    static float peakNeighbourIndex(float bin, int offset);
    static std::vector<VXPointInt> endPointsOfLine(float angle, int p, int q, float length);

    // --- In-line similarity ----------------------------------------------------------
    static int scoreOfComparison2blocks(int rowA, int colA, int rowB, int colB, VXdataOfBlocks* blocks, int stride,
                                        int maxMagnitude);
    static std::vector<orderingBlocks> Eliminating1Dand2DToInLineSimilarity(
        VXdataOfBlocks* blocks, int, int rows, int cols, int stride, int maxMagnitude, int, int,
        std::vector<orderingBlocks>& seeds1D, std::vector<orderingBlocks>& seeds2D);

    // --- One-dimensional growth ---------------------------------------------------------
    static bool Region1DExpansionInHeighOrWidthForABlock(int row, int col, std::vector<VXRegionLocal>& regions1D,
                                                         uint8_t* mark1D, VXdataOfBlocks* blocks, int blockSize,
                                                         int rows, int cols, int stride, int, int);
    static GrownRegion1D DynamicDetermination1DRegions(int row, int col, VXdataOfBlocks* blocks, int blockSize,
                                                       int rows, int cols, int stride, int, int, uint8_t* mark1D,
                                                       float* lines);
    static VXDoubleInt checking1DBlocksAlongLine(int row, int col, int angle, float dRow, float dCol, int rows,
                                                 int cols, VXdataOfBlocks* blocks, int stride);
    static VXDoubleInt checking1DBlocksAlongDynamicLine(int row, int col, int& lo, int& hi, float dRow, float dCol,
                                                        int, float* estimate, int* count,
                                                        std::vector<VXDoubleInt>& ends1,
                                                        std::vector<VXDoubleInt>& ends2, int& interval,
                                                        int& minAngle, int& maxAngle, int rows, int cols,
                                                        VXdataOfBlocks* blocks, int stride);
    static VXDoubleInt checking1DBlocksAlongDynamicLineByCheckingAlongNormal(
        int row, int col, int& lo, int& hi, float dRow, float dCol, int, float* estimate, int* count, int& minAngle,
        int& maxAngle, float& slope, float& interceptMin, float& interceptMax, int rows, int cols,
        VXdataOfBlocks* blocks, int stride);
    static LineCounts movingThroughBlocksAlongLineAnd1DCounters(int row, int col, float dRow, float dCol, int rows,
                                                                int cols, int stride, float& slope,
                                                                float& interceptMin, float& interceptMax,
                                                                std::vector<int>* visited, int angle,
                                                                VXdataOfBlocks* blocks);
    static BlockLikeness approximatelySameTo1DRepresentAtLevelL(int tolerance, int angle, int row, int col,
                                                                VXdataOfBlocks* blocks, int stride);
    static float areaFromVertices(VXDoubleFloat* vertices);

    // --- Two-dimensional growth ---------------------------------------------------------
    static GrownRegion2D DynamicDetermination2DRegions(int row, int col, VXdataOfBlocks* blocks, int blockSize,
                                                       int rows, int cols, int stride, int, int, uint8_t* mark2D,
                                                       float* lines);
    static VXDoubleInt checking2DBlocksAlongLine(int row, int col, int angle1, int angle2, float dRow, float dCol,
                                                 int rows, int cols, VXdataOfBlocks* blocks, int stride,
                                                 bool& hit1D);
    static VXDoubleInt checking2DBlocksAlongLineByCheckingAlongNormal(int row, int col, int& lo, int& hi,
                                                                      float* estimate1, float* estimate2,
                                                                      bool useFirst, float dRow, float dCol,
                                                                      float& slope, float& interceptMin,
                                                                      float& interceptMax, int rows, int cols,
                                                                      VXdataOfBlocks* blocks, int stride);
    static LineCounts movingThroughBlocksAlongLineAnd2DCounters(int row, int col, float dRow, float dCol, int rows,
                                                                int cols, int stride, float& slope,
                                                                float& interceptMin, float& interceptMax,
                                                                std::vector<int>* visited, int angle1, int angle2,
                                                                VXdataOfBlocks* blocks);
    static BlockLikeness approximatelySameTo2DRepresentAtLevelL(int tolerance, int angle1, int angle2, int row,
                                                                int col, VXdataOfBlocks* blocks, int stride);

    // --- Merging ----------------------------------------------------------------------
    static bool regionsIntersect(VXregionVerticesLines& a, VXDoubleFloat* bVertices, float* bLines);
    // Merges regions (sorted by decreasing area) into the map of their kind.
    static void merge1DRegions(const std::vector<VXRegionLocal>& regions, VXMergeMap& map);
    static void merge2DRegions(const std::vector<VXRegionLocal>& regions, VXMergeMap& map);

    // --- Scoring and output -----------------------------------------------------------
    static void countAnglesDominanceInRegions(int blockIndex, VXdataOfBlocks* blocks, float& a, float& b,
                                              float& sumA, float& sumB, int& count, int& countOther);
    static void propertiesOfBlocksInMerged1Dregions(int blockIndex, VXdataOfBlocks* blocks, uint8_t* mark2D);
    static void movingThroughBlocksAlongLineAndNotePropertiesOfBlocksInMerged1Dregions(
        float y, float x, float stepY, float stepX, int rows, int cols, int stride, float& slope,
        float& interceptMin, float& interceptMax, VXdataOfBlocks* blocks, uint8_t* mark2D);
    // Scores one merged entry and appends its region; entries whose geometry is not
    // finite are dropped. The 1-D form also marks the blocks it covers.
    static void emit1DRegion(const VXdataForMerging& entry, const BlockGrid& grid, VXdataOfBlocks* blocks,
                             uint8_t* mark2D, std::vector<VXRegion>& out);
    static void emit2DRegion(const VXdataForMerging& entry, const BlockGrid& grid, VXdataOfBlocks* blocks,
                             std::vector<VXRegion>& out);
};

// Seed order: ascending value, then descending row, then descending column, so the
// strongest seed (lowest row and column among equals) sits at the end.
bool possibleRepresentativeBlocksCompare(orderingBlocks a, orderingBlocks b);
// Region order: larger area first.
bool representativeRegionsCompare(VXRegionLocal a, VXRegionLocal b);
// Index of the first element equal to key, -1 when none.
int intArrayGetValuePosition(int* values, int count, int key);
