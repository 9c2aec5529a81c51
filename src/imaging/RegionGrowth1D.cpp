// One-dimensional region growth: from a seed block, follow the bars to find their
// extent, walk across them while the blocks keep a like direction (the direction
// estimate adapts on the way), sample the bar extent every few blocks, trim outlying
// samples, and bound the region by two pairs of parallel lines.

#include <algorithm>
#include <cmath>

#include "imaging/BarcodeRegions.h"
#include "imaging/RegionGrowth.h"

namespace {

// Both tolerances are in bins of 5 degrees: 15 degrees normally, 30 after drift.
constexpr int kAngleTolerance = 3;
constexpr int kDriftTolerance = 6;
constexpr size_t kReservedEnds = 50;

std::vector<float> Intercepts(const std::vector<VXDoubleInt>& cells, float slope) {
    std::vector<float> v;
    v.reserve(cells.size());
    for (const VXDoubleInt& c : cells) {
        v.push_back(VXLineIntercept(slope, static_cast<float>(c.row), static_cast<float>(c.col)));
    }
    // VXTrimBarEndSamples reads the extremes from the front and back, so the order matters.
    std::sort(v.begin(), v.end());
    return v;
}

float CellIntercept(float slope, VXDoubleInt c) {
    return VXLineIntercept(slope, static_cast<float>(c.row), static_cast<float>(c.col));
}

}  // namespace

// Grows one region from the seed at (row, col). Family 1 runs along the bars and its intercept
// range is the width; family 2 crosses them and its range is the height. On rejection the angle
// stays undefFloat and lines is left untouched, but the cells marked in mark1D stay marked. On
// success the vertices and the six floats of lines are in pixels.
GrownRegion1D BarcodeRegions::DynamicDetermination1DRegions(int row, int col, VXdataOfBlocks* blocks, int blockSize,
                                                            int rows, int cols, int stride, int, int,
                                                            uint8_t* mark1D, float* lines) {
    GrownRegion1D result;
    const int a = blocks[row * stride + col].angle;
    const float bs = static_cast<float>(blockSize);

    std::vector<VXDoubleInt> ends1, ends2;
    ends1.reserve(kReservedEnds);
    ends2.reserve(kReservedEnds);
    const VXGridStep bar = VXHalfStep(static_cast<float>(a));
    // Each list gets one end before the across walks, so the means taken later have at least one
    // sample to start from.
    ends1.push_back(checking1DBlocksAlongLine(row, col, a, bar.dRow, bar.dCol, rows, cols, blocks, stride));
    ends2.push_back(checking1DBlocksAlongLine(row, col, a, -bar.dRow, -bar.dCol, rows, cols, blocks, stride));

    // The window is deliberately not wrapped: a = 5 gives -13..23, letting an estimate pass bin 0
    // without a jump.
    int lo = a - 18, hi = a + 18;
    float e1 = static_cast<float>(a), e2 = static_cast<float>(a);
    int count1 = 1, count2 = 1;
    int minAngle = a, maxAngle = a;
    int interval = crossSectionInterval;
    // The modulo can reverse the scan: a = 30 gives 12 rather than 48, the opposite step. P may
    // therefore have either the smaller or the larger intercept, and the code below compares iP
    // with iN instead of assuming an order.
    const VXGridStep scan = VXHalfStep(static_cast<float>((a + 18) % VX_kAngleBins));
    // Both across walks get the same end lists and angle limits, but each has its own direction
    // estimate and count.
    VXDoubleInt P = checking1DBlocksAlongDynamicLine(row, col, lo, hi, scan.dRow, scan.dCol, 0, &e1, &count1, ends1,
                                                     ends2, interval, minAngle, maxAngle, rows, cols, blocks, stride);
    VXDoubleInt N = checking1DBlocksAlongDynamicLine(row, col, lo, hi, -scan.dRow, -scan.dCol, 0, &e2, &count2,
                                                     ends1, ends2, interval, minAngle, maxAngle, rows, cols, blocks,
                                                     stride);

    // A plain average is right only for estimates in the same unwrapped window: -1 and 2 give 0.5,
    // whereas 35 and 2 would give 18.5. Wrapping therefore comes after averaging.
    const float m = VXWrapBins((e1 + e2) / 2.0f);
    const float mp = VXWrapBins(m + 18.0f);
    VXregionVerticesLines strips;  // grid units
    float s1 = VXSlopeOfBins(m), s2 = VXSlopeOfBins(mp);
    strips.slope1 = s1;
    strips.slope2 = s2;

    // Width across the bars from the two across-walk ends, at least the seed cell's half.
    float iP = CellIntercept(s1, P), iN = CellIntercept(s1, N);
    float cMin, cMax;
    VXCellCornerRange(s1, row, col, cMin, cMax);
    float L1, H1;
    if (std::min(iP, iN) > cMin) {
        // If both walks stop at the seed, say column 5 with slope 0, the width becomes 4.5..5. In
        // the other branch, ends 2 and 5 give 2..5.5.
        L1 = cMin;
        H1 = std::max(iP, iN);
    } else {
        L1 = std::min(iP, iN);
        H1 = std::max(std::max(iP, iN), cMax);
    }

    // Height along the bars from the trimmed samples of both bar ends.
    std::vector<float> A = Intercepts(ends1, s2), B = Intercepts(ends2, s2);
    VXTrimBarEndSamples(A);
    VXTrimBarEndSamples(B);
    const float meanA = VXMean(A), meanB = VXMean(B);
    // Samples are taken at cell centres, so half a unit is added at each end.
    float H2 = std::max(meanA, meanB) + 0.5f;
    float L2 = std::min(meanA, meanB) - 0.5f;
    float dMin, dMax;
    VXCellCornerRange(s2, row, col, dMin, dMax);
    // Stretches the height to take in the seed. For a seed on row 5 with rows as the family, means
    // 9 and 6 give 5.5..9.5, and the lower bound drops to 4.5.
    if (L2 > dMin) L2 = dMin;
    else H2 = std::max(H2, dMax);

    const int rm = static_cast<int>(std::round(m));
    // The push below changes only the family 1 range, so this height still holds for the shape
    // test.
    const float height = VXLineSpacing(VXPixelIntercept(L2, s2, blockSize), VXPixelIntercept(H2, s2, blockSize), s2);

    // Push both ends further with the strict walk, which also checks along the bars.
    if (height >= 2.0f * bs && H1 > L1 + 1.0f) {
        // Each push starts half a unit inside its walk end: ends 3 and 12 give 3.5 and 11.5.
        const float eP = iP < iN ? iP + 0.5f : iP - 0.5f;
        const float eN = iN > iP ? iN - 0.5f : iN + 0.5f;
        const VXGridStep push = VXHalfStep(mp);
        bool moved = false;
        auto pushSide = [&](float edge, float sign, float* estimate, int* count, VXDoubleInt& end) {
            VXDoubleInt start;
            // A start cell off the grid, outside the width or more than 3 bins from the mean
            // direction leaves that side's end as the across walk found it.
            if (!VXMidCell(s1, edge, s2, L2, H2, rows, cols, start)) return false;
            const float i = CellIntercept(s1, start);
            if (!(i >= L1 && i <= H1)) return false;
            if (!VXBinsWithin(blocks[start.row * stride + start.col].angle, rm, kAngleTolerance)) return false;
            const VXDoubleInt next = checking1DBlocksAlongDynamicLineByCheckingAlongNormal(
                start.row, start.col, lo, hi, sign * push.dRow, sign * push.dCol, 0, estimate, count, minAngle,
                maxAngle, s2, L2, H2, rows, cols, blocks, stride);
            if (next.row != end.row || next.col != end.col) moved = true;
            end = next;
            return true;
        };
        pushSide(eP, 1.0f, &e1, &count1, P);
        pushSide(eN, -1.0f, &e2, &count2, N);
        if (moved) {
            const float nP = CellIntercept(s1, P), nN = CellIntercept(s1, N);
            // The push can only widen the range. The new bounds pass through cell centres, and
            // those cells still count because VXCellInside includes its bounds.
            L1 = std::min(L1, std::min(nP, nN));
            H1 = std::max(H1, std::max(nP, nN));
        }
    }
    strips.intercept1Min = L1;
    strips.intercept1Max = H1;
    strips.intercept2Min = L2;
    strips.intercept2Max = H2;

    const float width = VXLineSpacing(VXPixelIntercept(L1, s1, blockSize), VXPixelIntercept(H1, s1, blockSize), s1);
    const bool valid = VXIs1DShapeValid(width, height, blockSize);

    const float fa = static_cast<float>(a);
    // When the adapted direction has drifted more than 3 bins, the seed itself would miss the
    // normal tolerance: a = 10 and m = 14 are 4 apart, so 6 is used.
    const int tolerance = (m > fa + 3.0f || m < fa - 3.0f) ? kDriftTolerance : kAngleTolerance;

    VXFillCounts n;
    // Cells are marked even when the shape is invalid; only the counting is skipped then.
    const bool filled = VXFillMarkAndCount(
        strips, rows, cols, stride, row, col, mark1D, valid,
        [&](int r, int c) { return approximatelySameTo1DRepresentAtLevelL(tolerance, rm, r, c, blocks, stride); }, n);
    if (!filled || !valid || !VXIs1DRegionAccepted(n.cells, n.n1D, n.n2D, n.nTex)) return result;

    result.angle = m;
    VXGrownGeometry(strips, blockSize, result.vertices, lines);
    return result;
}
