// A one-dimensional seed just beyond an edge of a region already grown, with like
// direction, widens that region by one block instead of growing a region of its own.

#include <cmath>

#include "imaging/BarcodeRegions.h"
#include "imaging/RegionGrowth.h"

namespace {

constexpr int kAngleTolerance = 3;

// How far pos lies outside [lo, hi]: 0 inside, positive outside.
float Outside(float pos, float lo, float hi) {
    if (pos > hi) return pos - hi;
    if (pos < lo) return lo - pos;
    return 0.0f;
}

// One block measured across the lines of a family, in pixel intercepts.
float BlockAcross(float slope, float blockSize) {
    return slope == VX_kInf ? blockSize : blockSize * std::sqrt(slope * slope + 1.0f);
}

// A pixel intercept of the family in grid units.
float GridIntercept(float pixel, float slope, float blockSize) {
    return slope == VX_kInf ? pixel / blockSize - 0.5f : pixel / blockSize + (slope - 1.0f) / 2.0f;
}

// Walks through the seed both ways inside the strip of the other family and tells
// whether at least half of the blocks met agree with the region's direction.
bool LineAgrees(int row, int col, float bins, float stripSlope, float stripLo, float stripHi, int angle,
                VXdataOfBlocks* blocks, int rows, int cols, int stride, std::vector<int>& visited) {
    const VXGridStep s = VXHalfStep(bins);
    const LineCounts plus = BarcodeRegions::movingThroughBlocksAlongLineAnd1DCounters(
        row, col, s.dRow, s.dCol, rows, cols, stride, stripSlope, stripLo, stripHi, &visited, angle, blocks);
    const LineCounts minus = BarcodeRegions::movingThroughBlocksAlongLineAnd1DCounters(
        row, col, -s.dRow, -s.dCol, rows, cols, stride, stripSlope, stripLo, stripHi, &visited, angle, blocks);
    const float agreement = static_cast<float>(plus.matching + minus.matching + 1) /
                            static_cast<float>(plus.visited + minus.visited + 1);
    return agreement >= 0.5f;
}

}  // namespace

bool BarcodeRegions::Region1DExpansionInHeighOrWidthForABlock(int row, int col, std::vector<VXRegionLocal>& regions1D,
                                                              uint8_t* mark1D, VXdataOfBlocks* blocks, int blockSize,
                                                              int rows, int cols, int stride, int, int) {
    const int a = blocks[row * stride + col].angle;
    const float bs = static_cast<float>(blockSize);
    for (VXRegionLocal& region : regions1D) {
        const int regionAngle = static_cast<int>(std::round(region.angle));
        if (!VXBinsWithin(regionAngle, a, kAngleTolerance)) continue;
        VXregionVerticesLines g = VXGeometryOf(region);
        const float r = static_cast<float>(row), c = static_cast<float>(col);
        const float pos1 = (VXLineIntercept(g.slope1, r, c) + 0.5f) * bs;
        const float pos2 = (VXLineIntercept(g.slope2, r, c) + 0.5f) * bs;
        const float out1 = Outside(pos1, g.intercept1Min, g.intercept1Max);
        const float out2 = Outside(pos2, g.intercept2Min, g.intercept2Max);

        // Beyond the ends of the bars (height), or beside the outermost bars (width).
        const bool heightCase = out1 == 0.0f;
        std::vector<int> visited{row * stride + col};
        bool extend = false;
        if (heightCase) {
            if (out2 > 0.0f && out2 <= BlockAcross(g.slope2, bs)) {
                float lo = GridIntercept(g.intercept1Min, g.slope1, bs);
                float hi = GridIntercept(g.intercept1Max, g.slope1, bs);
                extend = LineAgrees(row, col, region.angle + 18.0f, g.slope1, lo, hi, regionAngle, blocks, rows,
                                    cols, stride, visited);
            }
        } else if (out2 == 0.0f && out1 <= BlockAcross(g.slope1, bs)) {
            float lo = GridIntercept(g.intercept2Min, g.slope2, bs);
            float hi = GridIntercept(g.intercept2Max, g.slope2, bs);
            extend = LineAgrees(row, col, region.angle, g.slope2, lo, hi, regionAngle, blocks, rows, cols, stride,
                                visited);
        }
        if (!extend) continue;

        for (int index : visited) mark1D[index] = 1;
        // Move the violated bound half a block beyond the seed.
        const bool family1 = !heightCase;
        const float slope = family1 ? g.slope1 : g.slope2;
        const float pos = family1 ? pos1 : pos2;
        float& lo = family1 ? g.intercept1Min : g.intercept2Min;
        float& hi = family1 ? g.intercept1Max : g.intercept2Max;
        const float half = BlockAcross(slope, bs) / 2.0f;
        const bool movedHigh = pos > hi;
        if (movedHigh) hi = pos + half;
        else lo = pos - half;

        // Only the two vertices on the moved line change.
        VXregionVerticesLines moved = g;
        VXVerticesFromLines(moved);
        const bool familyIsA = family1 ? !(g.slope1 > g.slope2) : (g.slope1 > g.slope2);
        // In the vertex order the smaller-slope family A holds P at V0, V3 and Q at V1, V2;
        // the other family holds R at V0, V1 and S at V2, V3, or, as rows, S at V0, V1
        // (bottom) and R at V2, V3 (top).
        static const int kOnA[2][2] = {{0, 3}, {1, 2}};
        static const int kOnB[2][2] = {{0, 1}, {2, 3}};
        static const int kOnRows[2][2] = {{2, 3}, {0, 1}};
        const int* changed = familyIsA ? kOnA[movedHigh] : (slope == VX_kInf ? kOnRows[movedHigh] : kOnB[movedHigh]);
        g.vertices[changed[0]] = moved.vertices[changed[0]];
        g.vertices[changed[1]] = moved.vertices[changed[1]];
        VXSetGeometry(region, g);
        region.area = VXRegionArea(g.vertices);
        return true;
    }
    return false;
}
