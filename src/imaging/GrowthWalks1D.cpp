// Walks of the one-dimensional growth: along the bars to find their extent, across
// them while the blocks keep a like direction, and the counting walk that measures how
// many blocks of a line agree.

#include <cmath>

#include "imaging/BarcodeRegions.h"
#include "imaging/RegionGrowth.h"

namespace {

constexpr int kAngleTolerance = 3;
constexpr float kMinTexturedPeak = 350.0f;
constexpr int kMaxAngleSpread = 10;

// Blocks a 1-D walk may pass: 1-D or 2-D ones (weak 1-D included) and strong textured ones.
bool Acceptable(const VXdataOfBlocks& b) {
    // The range test rests on the numeric order of the BLOCK_ values: a new type placed between
    // these two would be let through.
    return (b.type >= BLOCK_1D && b.type <= BLOCK_1D_WEAK) || (b.type == BLOCK_TEXTURED && b.peak >= kMinTexturedPeak);
}

// Unlike Acceptable, this takes textured blocks of whatever peak.
bool InStrictRange(const VXdataOfBlocks& b) { return b.type >= BLOCK_TEXTURED && b.type <= BLOCK_1D_WEAK; }

bool Is1D(const VXdataOfBlocks& b) { return b.type == BLOCK_1D || b.type == BLOCK_1D_WEAK; }

// Brings a bin nearer to lo..hi by one turn, so that directions on both sides of bin 0 can be
// averaged and compared as plain numbers. With lo = 30, a bin of 2 becomes 2 + VX_kAngleBins. The
// result may lie outside the bin range.
int Unwrap(int x, int lo, int hi) {
    if (x < lo) return x + VX_kAngleBins;
    if (x > hi) return x - VX_kAngleBins;
    return x;
}

// Keeps the direction range of an across walk within 10 bins; false for a block that
// would widen it further.
bool FitsAngleRange(int x, int& minAngle, int& maxAngle) {
    // With a range of 10..14, x = 5 is accepted and makes it 5..14; x = 16 is then refused, being
    // more than 10 above 5. A refused block leaves the range as it was.
    if (x < minAngle) {
        if (x < maxAngle - kMaxAngleSpread) return false;
        minAngle = x;
    }
    if (x > maxAngle) {
        if (x > minAngle + kMaxAngleSpread) return false;
        maxAngle = x;
    }
    return true;
}

int RoundedBins(float v) { return static_cast<int>(std::round(v)); }

}  // namespace

// Raises at most one of the three flags. The first direction alone is compared, for 2-D blocks
// too, and a block outside the tolerance raises none.
BlockLikeness BarcodeRegions::approximatelySameTo1DRepresentAtLevelL(int tolerance, int angle, int row, int col,
                                                                     VXdataOfBlocks* blocks, int stride) {
    BlockLikeness l;
    const VXdataOfBlocks& b = blocks[row * stride + col];
    if (!VXBinsWithin(b.angle, angle, tolerance)) return l;
    if (b.type == BLOCK_1D || b.type == BLOCK_1D_WEAK) l.like1D = 1;
    else if (b.type == BLOCK_2D || b.type == BLOCK_2D_WEAK) l.like2D = 1;
    else if (b.type == BLOCK_TEXTURED && b.peak >= kMinTexturedPeak) l.likeTextured = 1;
    return l;
}

float BarcodeRegions::areaFromVertices(VXDoubleFloat* vertices) { return VXRegionArea(vertices); }

// Follows the bars from a start cell and returns the last cell that matched, or the start cell if
// none did. One mismatch is stepped over so that a damaged block does not cut the bars short.
VXDoubleInt BarcodeRegions::checking1DBlocksAlongLine(int row, int col, int angle, float dRow, float dCol, int rows,
                                                      int cols, VXdataOfBlocks* blocks, int stride) {
    VXDoubleInt end{row, col};
    bool missed = false;
    VXCellWalk walk(static_cast<float>(row), static_cast<float>(col), dRow, dCol, rows, cols);
    while (walk.Next()) {
        const VXdataOfBlocks& b = blocks[walk.row() * stride + walk.col()];
        if (Acceptable(b) && VXBinsWithin(b.angle, angle, kAngleTolerance)) {
            end = {walk.row(), walk.col()};
            // Just a 1-D block clears a pending miss. A 2-D or textured match moves the end but
            // leaves the miss standing, so 1-D, miss, 2-D, miss stops with the end at the 2-D
            // block.
            if (Is1D(b)) missed = false;
            continue;
        }
        // Two misses in a row, or an empty block, end the bars.
        if (b.type == BLOCK_EMPTY || missed) break;
        missed = true;
    }
    return end;
}

// Walks across the bars with a direction estimate that follows the blocks: each accepted one moves
// it halfway, so 12.0 and a block at 14 give 13.0, and another 14 gives 13.5. The estimate, count
// and angle range are updated in place, so calls given the same variables carry on from one
// another.
VXDoubleInt BarcodeRegions::checking1DBlocksAlongDynamicLine(int row, int col, int& lo, int& hi, float dRow,
                                                             float dCol, int, float* estimate, int* count,
                                                             std::vector<VXDoubleInt>& ends1,
                                                             std::vector<VXDoubleInt>& ends2, int& interval,
                                                             int& minAngle, int& maxAngle, int rows, int cols,
                                                             VXdataOfBlocks* blocks, int stride) {
    VXDoubleInt end{row, col};
    bool missed = false;
    int sinceSample = 0;
    VXCellWalk walk(static_cast<float>(row), static_cast<float>(col), dRow, dCol, rows, cols);
    while (walk.Next()) {
        // Counts visited cells, misses included, since the last sample.
        ++sinceSample;
        const VXdataOfBlocks& b = blocks[walk.row() * stride + walk.col()];
        bool accepted = false;
        if (Acceptable(b)) {
            const int x = Unwrap(b.angle, lo, hi);
            // The two tests limit different things. The estimate test compares a block with the
            // recent ones and would follow a slow drift; the range test stops that drift once the
            // walk spans more than 10 bins.
            if (FitsAngleRange(x, minAngle, maxAngle) && VXBinsWithin(x, RoundedBins(*estimate), kAngleTolerance)) {
                accepted = true;
                end = {walk.row(), walk.col()};
                *estimate = (*estimate + static_cast<float>(x)) / 2.0f;
                *count += 1;
                // A sample waits for an accepted block: with an interval of 4 and a miss on the
                // fourth cell, it is taken at the fifth if that one is accepted.
                if (sinceSample >= interval) {
                    // Sample the extent of the bars through this block.
                    const VXGridStep s = VXHalfStep(static_cast<float>(b.angle));
                    // The two opposite walks append one end each, so equal indices in ends1 and
                    // ends2 belong to the same block.
                    ends1.push_back(checking1DBlocksAlongLine(walk.row(), walk.col(), b.angle, s.dRow, s.dCol, rows,
                                                              cols, blocks, stride));
                    ends2.push_back(checking1DBlocksAlongLine(walk.row(), walk.col(), b.angle, -s.dRow, -s.dCol,
                                                              rows, cols, blocks, stride));
                    sinceSample = 0;
                }
                if (Is1D(b)) missed = false;
            }
        } else if (b.type == BLOCK_EMPTY) {
            // An empty block ends the walk at once, even with no miss pending.
            break;
        }
        if (accepted) continue;
        // Blocks of a fitting type but a wrong direction also reach this point and count as
        // misses.
        if (missed) break;
        missed = true;
    }
    return end;
}

// Counts the blocks on a line that agree with the given angle. InStrictRange is used here, so
// faint textured blocks count as agreeing if their direction fits.
LineCounts BarcodeRegions::movingThroughBlocksAlongLineAnd1DCounters(int row, int col, float dRow, float dCol,
                                                                     int rows, int cols, int stride, float& slope,
                                                                     float& interceptMin, float& interceptMax,
                                                                     std::vector<int>* visited, int angle,
                                                                     VXdataOfBlocks* blocks) {
    return VXCountAlongLine(row, col, dRow, dCol, rows, cols, stride, slope, interceptMin, interceptMax, visited, blocks,
                            [&](const VXdataOfBlocks& b) { return InStrictRange(b) && VXBinsWithin(b.angle, angle, kAngleTolerance); });
}

// The stricter across walk: the first block that fails the type or direction tests ends it, with
// no miss allowed. Each passing block must also be backed by the blocks along its own bars.
VXDoubleInt BarcodeRegions::checking1DBlocksAlongDynamicLineByCheckingAlongNormal(
    int row, int col, int& lo, int& hi, float dRow, float dCol, int, float* estimate, int* count, int& minAngle,
    int& maxAngle, float& slope, float& interceptMin, float& interceptMax, int rows, int cols,
    VXdataOfBlocks* blocks, int stride) {
    VXDoubleInt end{row, col};
    VXCellWalk walk(static_cast<float>(row), static_cast<float>(col), dRow, dCol, rows, cols);
    while (walk.Next()) {
        const VXdataOfBlocks& b = blocks[walk.row() * stride + walk.col()];
        if (!InStrictRange(b)) break;
        const int x = Unwrap(b.angle, lo, hi);
        if (!FitsAngleRange(x, minAngle, maxAngle) || !VXBinsWithin(x, RoundedBins(*estimate), kAngleTolerance)) {
            break;
        }
        // Set before the agreement test, so a block that fails that test is still the end of the
        // walk and still counted in estimate and count.
        end = {walk.row(), walk.col()};
        // The bars through this block must mostly agree with it within the region's extent.
        const VXGridStep s = VXHalfStep(static_cast<float>(b.angle));
        const LineCounts plus = movingThroughBlocksAlongLineAnd1DCounters(
            walk.row(), walk.col(), s.dRow, s.dCol, rows, cols, stride, slope, interceptMin, interceptMax, nullptr,
            b.angle, blocks);
        const LineCounts minus = movingThroughBlocksAlongLineAnd1DCounters(
            walk.row(), walk.col(), -s.dRow, -s.dCol, rows, cols, stride, slope, interceptMin, interceptMax,
            nullptr, b.angle, blocks);
        *estimate = (*estimate + static_cast<float>(x)) / 2.0f;
        *count += 1;
        // The block itself adds one to both sums, which also keeps the divisor above zero. With 3
        // of 6 matching one way and 1 of 4 the other, 5 / 11 is about 0.45 and the walk stops.
        const float agreement = static_cast<float>(plus.matching + minus.matching + 1) /
                                static_cast<float>(plus.visited + minus.visited + 1);
        if (agreement < 0.5f) break;
    }
    return end;
}
