// Pieces shared by the one- and two-dimensional region growth: steps along block
// directions, strips of the grid between two parallel lines, the fill of a region's
// cells by row runs, and the conversion of grid lines to pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/LocaliserGeometry.h"
#include "imaging/LocaliserTypes.h"

// Half a cell along direction `bins` (5-degree bins) in grid (row, column) steps.
struct VXGridStep {
    float dRow;
    float dCol;
};
VXGridStep VXHalfStep(float bins);

// Slope of the grid lines of direction `bins`.
float VXSlopeOfBins(float bins);

// The extreme intercepts of the four corners of cell (row, col) on a family.
void VXCellCornerRange(float slope, int row, int col, float& lo, float& hi);

// A grid intercept and its pixel intercept at block size bs (half block h = bs / 2).
float VXPixelIntercept(float gridIntercept, float slope, int blockSize);

// Distance between two parallel pixel lines of the family.
float VXLineSpacing(float lo, float hi, float slope);

// The cell nearest the middle of the segment of the line (slope, intercept) between the
// lines lo and hi of the family `otherSlope`; false when it lies outside the grid.
bool VXMidCell(float slope, float intercept, float otherSlope, float lo, float hi, int rows, int cols,
               VXDoubleInt& cell);

// Whether cell (row, col) lies inside both strips of the grid-unit geometry.
bool VXCellInside(const VXregionVerticesLines& strips, int row, int col);

// First cell near the top vertex of the strips that lies in the grid and inside both;
// false when none of the nine probes does.
bool VXFindFillStart(const VXregionVerticesLines& strips, int rows, int cols, int& row, int& col);

// Calls visit(row, col) for every cell of the region, row run by row run, from the
// start cell down to the last row that continues the previous row's run.
template <typename Visit>
void VXFillRegion(const VXregionVerticesLines& strips, int rows, int cols, int row, int col, Visit visit) {
    int P = col, N = col;
    while (P > 0 && VXCellInside(strips, row, P - 1)) --P;
    while (N < cols - 1 && VXCellInside(strips, row, N + 1)) ++N;
    for (int c = P; c <= N; ++c) visit(row, c);
    for (int r = row + 1; r < rows; ++r) {
        int s;
        if (VXCellInside(strips, r, P)) {
            s = P;
            while (s > 0 && VXCellInside(strips, r, s - 1)) --s;
        } else {
            s = P + 1;
            while (s < N && !VXCellInside(strips, r, s)) ++s;
        }
        if (N < s) return;
        int e;
        if (VXCellInside(strips, r, N)) {
            e = N;
            while (e < cols - 1 && VXCellInside(strips, r, e + 1)) ++e;
        } else {
            e = N - 1;
            while (e > s && !VXCellInside(strips, r, e)) --e;
        }
        for (int c = s; c <= e; ++c) visit(r, c);
        P = s;
        N = e;
    }
}

float VXMean(const std::vector<float>& v);

// Drops outlying samples of a sorted list of bar-end intercepts, one end at a time:
// the first when the spread is more than 2.2 times its distance above the mean, else
// the last likewise; at most 4, and never below what the removals leave trustworthy.
void VXTrimBarEndSamples(std::vector<float>& samples);

// Shape of a 1-D region in pixels: at least two blocks high, 50 pixels wide, and not
// much higher than wide (narrow regions may be relatively higher).
bool VXIs1DShapeValid(float width, float height, int blockSize);
// Enough of a 1-D region's cells agree with its direction.
bool VXIs1DRegionAccepted(int cells, int n1D, int n2D, int nTex);
// A 2-D region is at least 30 pixels across both ways.
bool VXIs2DShapeValid(float extent1, float extent2);
// Enough of a 2-D region's cells agree with its pair of directions and few look 1-D;
// next to 1-D bars (hit1D) more 1-D cells are tolerated.
bool VXIs2DRegionAccepted(int cells, int n1D, int n2D, int nTex, bool hit1D);

// Cells of a grown region and how many of them agree with its direction(s).
struct VXFillCounts {
    int cells = 0;
    int n1D = 0;
    int n2D = 0;
    int nTex = 0;
};

// Fills the region of the strips, marking every filled cell, and, for a valid region,
// sums likeness(row, col) over them. When no start cell is found only the seed is
// marked and false is returned.
template <typename Likeness>
bool VXFillMarkAndCount(const VXregionVerticesLines& strips, int rows, int cols, int stride, int seedRow, int seedCol,
                        uint8_t* marks, bool valid, Likeness likeness, VXFillCounts& counts) {
    int startRow, startCol;
    if (!VXFindFillStart(strips, rows, cols, startRow, startCol)) {
        marks[seedRow * stride + seedCol] = 1;
        return false;
    }
    VXFillRegion(strips, rows, cols, startRow, startCol, [&](int r, int c) {
        marks[r * stride + c] = 1;
        if (!valid) return;
        const BlockLikeness l = likeness(r, c);
        ++counts.cells;
        counts.n1D += l.like1D;
        counts.n2D += l.like2D;
        counts.nTex += l.likeTextured;
    });
    return true;
}

// Walks from a cell in fixed steps while the cells stay in the grid and inside the
// strip (slope, lo, hi); counts them, lists their indices when asked, and counts
// those for which matches(block) holds.
template <typename Match>
LineCounts VXCountAlongLine(int row, int col, float dRow, float dCol, int rows, int cols, int stride, float slope,
                            float lo, float hi, std::vector<int>* visited, const VXdataOfBlocks* blocks,
                            Match matches) {
    LineCounts counts;
    VXCellWalk walk(static_cast<float>(row), static_cast<float>(col), dRow, dCol, rows, cols);
    while (walk.Next()) {
        const float intercept = VXLineIntercept(slope, static_cast<float>(walk.row()), static_cast<float>(walk.col()));
        if (!(intercept >= lo && intercept <= hi)) break;
        const int index = walk.row() * stride + walk.col();
        ++counts.visited;
        if (visited) visited->push_back(index);
        if (matches(blocks[index])) ++counts.matching;
    }
    return counts;
}

// Pixel vertices and lines of a grown region from its grid-unit strips.
void VXGrownGeometry(const VXregionVerticesLines& strips, int blockSize, VXDoubleFloat* vertices, float* lines);
