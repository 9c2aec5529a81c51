// Walks of the two-dimensional growth, which keeps the seed's two directions fixed.

#include <cmath>

#include "imaging/BarcodeRegions.h"
#include "imaging/RegionGrowth.h"

namespace {

constexpr int kAngleTolerance = 3;
constexpr float kMinTexturedPeak = 100.0f;
// A walk that runs into this many like 1-D blocks in a row has left the 2-D code.
constexpr int kMax1DRun = 3;
// Blocks flagged inMerged1D are stronger evidence of a 1-D code, so two in a row are enough.
constexpr int kMaxMerged1DRun = 2;

bool PairMatches(const VXdataOfBlocks& b, int a1, int a2, int k) {
    return BarcodeRegions::are2DsApproximatelySameAtLevelL(b.angle, b.angle2, a1, a2, k);
}

// For blocks where one direction is enough: it may lie near either of the seed's two.
bool NearEither(int angle, int a1, int a2, int k) { return VXBinsWithin(angle, a1, k) || VXBinsWithin(angle, a2, k); }

int RoundedBins(float v) { return static_cast<int>(std::round(v)); }

}  // namespace

// Raises at most one flag, judging each type by what its directions can show: 2-D blocks must
// match the pair, 1-D blocks just one direction of it.
BlockLikeness BarcodeRegions::approximatelySameTo2DRepresentAtLevelL(int tolerance, int angle1, int angle2, int row,
                                                                     int col, VXdataOfBlocks* blocks, int stride) {
    BlockLikeness l;
    const VXdataOfBlocks& b = blocks[row * stride + col];
    switch (b.type) {
        case BLOCK_TEXTURED:
            if (b.peak < kMinTexturedPeak) break;
            // A textured block with a second peak counts as 2-D if both directions match. If they
            // do not, it can still count as textured through its first direction.
            if (b.peak2 > 0.0f && PairMatches(b, angle1, angle2, tolerance)) l.like2D = 1;
            else if (NearEither(b.angle, angle1, angle2, tolerance)) l.likeTextured = 1;
            break;
        case BLOCK_1D:
        case BLOCK_1D_WEAK:
            if (NearEither(b.angle, angle1, angle2, tolerance)) l.like1D = 1;
            break;
        case BLOCK_2D:
        case BLOCK_2D_WEAK:
            if (PairMatches(b, angle1, angle2, tolerance)) l.like2D = 1;
            break;
        default:
            break;
    }
    return l;
}

// Returns the last accepted cell, or the start cell if there was none. hit1D is set to true but
// never cleared here, so the caller must initialise it.
VXDoubleInt BarcodeRegions::checking2DBlocksAlongLine(int row, int col, int angle1, int angle2, float dRow,
                                                      float dCol, int rows, int cols, VXdataOfBlocks* blocks,
                                                      int stride, bool& hit1D) {
    VXDoubleInt end{row, col};
    bool missed = false;
    int run1D = 0, runAngle = 0, runMerged = 0;
    VXCellWalk walk(static_cast<float>(row), static_cast<float>(col), dRow, dCol, rows, cols);
    while (walk.Next()) {
        const VXdataOfBlocks& b = blocks[walk.row() * stride + walk.col()];
        if (b.type == BLOCK_EMPTY) break;
        // BLOCK_2D must match both directions. The other types, weak 2-D included, pass with their
        // first direction near one of the two.
        const bool accepted = b.type == BLOCK_2D ? PairMatches(b, angle1, angle2, kAngleTolerance)
                                                 : NearEither(b.angle, angle1, angle2, kAngleTolerance);
        if (!accepted) {
            run1D = runMerged = 0;
            if (missed) break;
            missed = true;
            continue;
        }
        end = {walk.row(), walk.col()};
        // Any accepted block clears the miss here, whereas the 1-D walk needs a 1-D block for
        // that.
        missed = false;
        // A weak 1-D block also breaks the run, since just BLOCK_1D is counted.
        if (b.type != BLOCK_1D) {
            run1D = runMerged = 0;
            continue;
        }
        // The run is measured from its first block, not the previous one, so drift does not build
        // up: angles 9, 10, 11 give runs of 1, 2 and then 1 again, because 11 is two bins from 9.
        if (run1D == 0 || !VXBinsWithin(b.angle, runAngle, 1)) {
            run1D = 1;
            runAngle = b.angle;
        } else {
            ++run1D;
        }
        // The end has already moved onto this block, so the returned cell lies inside the 1-D run.
        if (run1D >= kMax1DRun) {
            hit1D = true;
            return end;
        }
        // This run ignores whether the angles agree with each other; an accepted 1-D block without
        // the flag resets it.
        runMerged = b.inMerged1D ? runMerged + 1 : 0;
        if (runMerged >= kMaxMerged1DRun) {
            hit1D = true;
            return end;
        }
    }
    return end;
}

LineCounts BarcodeRegions::movingThroughBlocksAlongLineAnd2DCounters(int row, int col, float dRow, float dCol,
                                                                     int rows, int cols, int stride, float& slope,
                                                                     float& interceptMin, float& interceptMax,
                                                                     std::vector<int>* visited, int angle1,
                                                                     int angle2, VXdataOfBlocks* blocks) {
    return VXCountAlongLine(row, col, dRow, dCol, rows, cols, stride, slope, interceptMin, interceptMax, visited, blocks,
                            [&](const VXdataOfBlocks& b) {
        return b.type >= BLOCK_TEXTURED && b.type <= BLOCK_2D_WEAK && PairMatches(b, angle1, angle2, kAngleTolerance);
    });
}

// Unlike its 1-D counterpart, this walk reads the two estimates once and never updates them, so
// each block is held to the same pair of directions. The first mismatch ends it.
VXDoubleInt BarcodeRegions::checking2DBlocksAlongLineByCheckingAlongNormal(int row, int col, int&, int&,
                                                                          float* estimate1, float* estimate2,
                                                                          bool useFirst, float dRow, float dCol,
                                                                          float& slope, float& interceptMin,
                                                                          float& interceptMax, int rows, int cols,
                                                                          VXdataOfBlocks* blocks, int stride) {
    VXDoubleInt end{row, col};
    // The direction in which each visited block is checked. It is fixed for the whole walk and
    // taken from the estimate that useFirst selects.
    const VXGridStep normal = VXHalfStep(useFirst ? *estimate1 : *estimate2);
    const int e1 = RoundedBins(*estimate1), e2 = RoundedBins(*estimate2);
    VXCellWalk walk(static_cast<float>(row), static_cast<float>(col), dRow, dCol, rows, cols);
    while (walk.Next()) {
        const VXdataOfBlocks& b = blocks[walk.row() * stride + walk.col()];
        if (b.type == BLOCK_EMPTY || !PairMatches(b, e1, e2, kAngleTolerance)) break;
        end = {walk.row(), walk.col()};
        // The neighbours are compared with this block's own two directions, not with the
        // estimates.
        const LineCounts plus = movingThroughBlocksAlongLineAnd2DCounters(
            walk.row(), walk.col(), normal.dRow, normal.dCol, rows, cols, stride, slope, interceptMin, interceptMax,
            nullptr, b.angle, b.angle2, blocks);
        const LineCounts minus = movingThroughBlocksAlongLineAnd2DCounters(
            walk.row(), walk.col(), -normal.dRow, -normal.dCol, rows, cols, stride, slope, interceptMin,
            interceptMax, nullptr, b.angle, b.angle2, blocks);
        // Two matches of 4 and one of 3 give 4 / 8 = 0.5, and the walk goes on; two of 5 and one
        // of 3 give 4 / 9, and it stops on this block, which is already the end.
        const float agreement = static_cast<float>(plus.matching + minus.matching + 1) /
                                static_cast<float>(plus.visited + minus.visited + 1);
        if (agreement < 0.5f) break;
    }
    return end;
}
