// Two-dimensional region growth: the seed's two directions are the region's side
// directions; walks along each bound the region by two pairs of parallel lines, and
// the region stands when it is large enough and its blocks agree with the pair.

#include <algorithm>
#include <cmath>

#include "imaging/BarcodeRegions.h"
#include "imaging/RegionGrowth.h"

namespace {

constexpr int kAngleTolerance = 3;

float CellIntercept(float slope, VXDoubleInt c) {
    return VXLineIntercept(slope, static_cast<float>(c.row), static_cast<float>(c.col));
}

// Range of a family from the two walk ends that cross it, widened to the seed cell.
void RangeFromEnds(float slope, VXDoubleInt plus, VXDoubleInt minus, int row, int col, float& lo, float& hi) {
    const float ip = CellIntercept(slope, plus), im = CellIntercept(slope, minus);
    float cMin, cMax;
    VXCellCornerRange(slope, row, col, cMin, cMax);
    if (std::min(ip, im) > cMin) {
        lo = cMin;
        hi = std::max(ip, im);
    } else {
        lo = std::min(ip, im);
        hi = std::max(std::max(ip, im), cMax);
    }
}

// One side of the code: its two walk ends, the direction it walks in and the family its
// ends bound.
struct Side {
    VXDoubleInt plus, minus;
    float walkBins;     // direction of the walks
    float* boundSlope;  // the family the ends bound
    float* lo;
    float* hi;
    float* stripSlope;  // the other family, whose strip the strict walk stays in
    float* stripLo;
    float* stripHi;
    bool useFirst;      // normal of the strict walk: the other direction
};

}  // namespace

GrownRegion2D BarcodeRegions::DynamicDetermination2DRegions(int row, int col, VXdataOfBlocks* blocks, int blockSize,
                                                            int rows, int cols, int stride, int, int,
                                                            uint8_t* mark2D, float* lines) {
    GrownRegion2D result;
    const VXdataOfBlocks& seed = blocks[row * stride + col];
    const int a1 = seed.angle, a2 = seed.angle2;
    bool hit1D = false;

    const VXGridStep d1 = VXHalfStep(static_cast<float>(a1));
    const VXGridStep d2 = VXHalfStep(static_cast<float>(a2));
    const VXDoubleInt aPlus =
        checking2DBlocksAlongLine(row, col, a1, a2, d1.dRow, d1.dCol, rows, cols, blocks, stride, hit1D);
    const VXDoubleInt aMinus =
        checking2DBlocksAlongLine(row, col, a1, a2, -d1.dRow, -d1.dCol, rows, cols, blocks, stride, hit1D);
    const VXDoubleInt bPlus =
        checking2DBlocksAlongLine(row, col, a1, a2, d2.dRow, d2.dCol, rows, cols, blocks, stride, hit1D);
    const VXDoubleInt bMinus =
        checking2DBlocksAlongLine(row, col, a1, a2, -d2.dRow, -d2.dCol, rows, cols, blocks, stride, hit1D);

    float s1 = VXSlopeOfBins(static_cast<float>(a1));
    float s2 = VXSlopeOfBins(static_cast<float>(a2));
    float L1, H1, L2, H2;
    // Walks along direction 2 cross the family-1 lines, and the reverse.
    RangeFromEnds(s1, bPlus, bMinus, row, col, L1, H1);
    {
        const float jp = CellIntercept(s2, aPlus), jm = CellIntercept(s2, aMinus);
        L2 = std::min(jp, jm) - 0.5f;
        H2 = std::max(jp, jm) + 0.5f;
        float dMin, dMax;
        VXCellCornerRange(s2, row, col, dMin, dMax);
        if (dMin < L2) L2 = dMin;
        else H2 = std::max(H2, dMax);
    }
    const float e1 = VXLineSpacing(VXPixelIntercept(L1, s1, blockSize), VXPixelIntercept(H1, s1, blockSize), s1);
    const float e2 = VXLineSpacing(VXPixelIntercept(L2, s2, blockSize), VXPixelIntercept(H2, s2, blockSize), s2);
    const bool valid = VXIs2DShapeValid(e1, e2);

    if (valid) {
        int lo = (a1 + a2) / 2 - 18, hi = (a1 + a2) / 2 + 18;
        Side along1{aPlus, aMinus, static_cast<float>(a1), &s2, &L2, &H2, &s1, &L1, &H1, false};
        Side along2{bPlus, bMinus, static_cast<float>(a2), &s1, &L1, &H1, &s2, &L2, &H2, true};
        // Moves both ends of one side outwards with the strict walk and widens the range
        // of the family they bound.
        auto push = [&](Side& side) {
            if (!(*side.hi > *side.lo + 1.0f)) return;
            const float jp = CellIntercept(*side.boundSlope, side.plus);
            const float jm = CellIntercept(*side.boundSlope, side.minus);
            const float edges[2] = {jp < jm ? jp + 0.5f : jp - 0.5f, jm > jp ? jm - 0.5f : jm + 0.5f};
            VXDoubleInt* ends[2] = {&side.plus, &side.minus};
            const VXGridStep step = VXHalfStep(side.walkBins);
            bool moved = false;
            for (int k = 0; k < 2; ++k) {
                VXDoubleInt start;
                if (!VXMidCell(*side.boundSlope, edges[k], *side.stripSlope, *side.stripLo, *side.stripHi, rows,
                               cols, start)) {
                    continue;
                }
                const float i = CellIntercept(*side.boundSlope, start);
                if (!(i >= *side.lo && i <= *side.hi)) continue;
                const VXdataOfBlocks& b = blocks[start.row * stride + start.col];
                if (!are2DsApproximatelySameAtLevelL(b.angle, b.angle2, a1, a2, kAngleTolerance)) continue;
                float est1 = static_cast<float>(a1), est2 = static_cast<float>(a2);
                const float sign = k == 0 ? 1.0f : -1.0f;
                const VXDoubleInt next = checking2DBlocksAlongLineByCheckingAlongNormal(
                    start.row, start.col, lo, hi, &est1, &est2, side.useFirst, sign * step.dRow, sign * step.dCol,
                    *side.stripSlope, *side.stripLo, *side.stripHi, rows, cols, blocks, stride);
                if (next.row != ends[k]->row || next.col != ends[k]->col) moved = true;
                *ends[k] = next;
            }
            if (!moved) return;
            const float np = CellIntercept(*side.boundSlope, side.plus);
            const float nm = CellIntercept(*side.boundSlope, side.minus);
            *side.lo = std::min(*side.lo, std::min(np, nm));
            *side.hi = std::max(*side.hi, std::max(np, nm));
        };
        if (e2 < e1) {
            push(along1);
            push(along2);
        } else {
            push(along2);
            push(along1);
        }
    }

    VXregionVerticesLines strips;  // grid units
    strips.slope1 = s1;
    strips.slope2 = s2;
    strips.intercept1Min = L1;
    strips.intercept1Max = H1;
    strips.intercept2Min = L2;
    strips.intercept2Max = H2;
    VXFillCounts n;
    const bool filled = VXFillMarkAndCount(
        strips, rows, cols, stride, row, col, mark2D, valid,
        [&](int r, int c) {
            return approximatelySameTo2DRepresentAtLevelL(kAngleTolerance, a1, a2, r, c, blocks, stride);
        },
        n);
    if (!filled || !valid || !VXIs2DRegionAccepted(n.cells, n.n1D, n.n2D, n.nTex, hit1D)) return result;

    result.angle = static_cast<float>(a1);
    result.angle2 = static_cast<float>(a2);
    VXGrownGeometry(strips, blockSize, result.vertices, lines);
    return result;
}
