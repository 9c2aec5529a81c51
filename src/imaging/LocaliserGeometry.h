// Shared arithmetic of the localiser's frame: bin distances, line intercepts, the
// inside test, block units, safe index ranges and the half-cell grid walk.
#pragma once

#include <cmath>

#include "imaging/LocaliserTypes.h"

// Circular distance of two direction bins 0..35.
int VXBinDistance(int a, int b);
inline bool VXBinsWithin(int a, int b, int k) { return VXBinDistance(a, b) <= k; }

// A direction in bins brought once into [0, 36).
inline float VXWrapBins(float bins) {
    if (bins >= 36.0f) return bins - 36.0f;
    if (bins < 0.0f) return bins + 36.0f;
    return bins;
}

// Intercept of the point (y, x) on the family x = slope * y + c (VX_kInf: y = c).
inline float VXLineIntercept(float slope, float y, float x) { return slope == VX_kInf ? y : x - slope * y; }

// Slope of the lines of direction t (radians): rows within a hair of a quarter turn.
inline float VXSlopeOfDirection(float t) {
    if (static_cast<double>(t) > 1.565 && static_cast<double>(t) < 1.575) return VX_kInf;
    return std::tan(t);
}

// The geometry of a grown region as one record, and back.
VXregionVerticesLines VXGeometryOf(const VXRegionLocal& r);
void VXSetGeometry(VXRegionLocal& r, const VXregionVerticesLines& g);

// The six line floats of a region: slope1, slope2, intercept1Min, intercept1Max,
// intercept2Min, intercept2Max.
void VXLinesOf(const VXregionVerticesLines& g, float* lines);

// Both intercepts within their ranges, bounds included.
bool VXIsInsideRegion(const VXregionVerticesLines& region, VXDoubleFloat p);
bool VXIsInsideRegion(const float* lines, VXDoubleFloat p);

// Half the absolute shoelace sum over the four vertices in order.
float VXRegionArea(const VXDoubleFloat* vertices);

// Pixel frame to block units, in which the centre of block (row, col) is (row, col).
inline VXDoubleFloat VXPointToBlockUnits(VXDoubleFloat p, int blockSize) {
    const float s = static_cast<float>(blockSize);
    return {p.y / s - 0.5f, p.x / s - 0.5f};
}
inline float VXInterceptToBlockUnits(float c, float slope, int blockSize) {
    const float s = static_cast<float>(blockSize);
    if (slope == VX_kInf) return c / s - 0.5f;
    return c / s + 0.5f * (slope - 1.0f);
}

// Crossing of x = ka * y + ca and x = kb * y + cb, both finite: its y.
inline float VXCrossingY(float ka, float ca, float kb, float cb) { return (ca - cb) / (kb - ka); }

bool VXIsFinite(const VXregionVerticesLines& g);

// Recomputes the four vertices from the slopes and intercept ranges in the fixed
// vertex order. With A the family of smaller slope (ranges P..Q) and B the other
// (R..S): V0 = A(P) x B(R), V1 = A(Q) x B(R), V2 = A(Q) x B(S), V3 = A(P) x B(S) for
// finite slopes (x read on the A line); when B is a family of rows, V0 and V1 lie on
// y = S and V2, V3 on y = R.
void VXVerticesFromLines(VXregionVerticesLines& g);

// Grid indices ceil(lo) .. floor(hi), kept inside 0 .. n - 1. False when nothing is
// left or a bound is not a number: image-derived geometry never becomes a wild index.
bool VXClipIndexRange(float lo, float hi, int n, int& first, int& last);
// The same with both bounds rounded half away from zero.
bool VXClipRoundedRange(float lo, float hi, int n, int& first, int& last);

// Walks the grid from a start position in fixed steps, rounding half away from zero
// and yielding only cells that differ from the last one looked at. The number of steps
// is bounded by the grid's size, so a degenerate step or start cannot loop for ever.
class VXCellWalk {
public:
    VXCellWalk(float row, float col, float dRow, float dCol, int rows, int cols);
    // Moves to the next new cell. False once the walk has left the grid.
    bool Next();
    int row() const { return row_; }
    int col() const { return col_; }

private:
    float posRow_, posCol_, dRow_, dCol_;
    float lastRow_, lastCol_;
    int rows_, cols_;
    int row_ = 0, col_ = 0;
    int stepsLeft_;
};
