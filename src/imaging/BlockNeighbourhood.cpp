// Neighbourhood vote: blocks that their eight neighbours contradict change type before
// any region grows, so isolated 1-D and 2-D blocks become empty and textured blocks
// inside a code take its type.

#include <algorithm>
#include <cmath>

#include "core/VXPi.h"
#include "imaging/BarcodeRegions.h"
#include "imaging/LocaliserGeometry.h"

namespace {

// Returned in place of a block type when the block is to stay as it is, so it must differ from the
// BLOCK_ values the vote can return.
constexpr int kNoChange = -10;
// Six of eight neighbours. A block on the grid's edge has at most five, so it can turn empty but
// is not voted into 1-D or 2-D.
constexpr int kMinLikeNeighbours = 6;

// Whether a lone 1-D block has a type-1 neighbour across its bars, where the next
// bars of the same symbol would lie.
bool HasNeighbourInLine(VXdataOfBlocks* blocks, int row, int col, int rows, int cols, int stride) {
    const int angle = blocks[row * stride + col].angle;
    // The range test comes before the index, so a cell off the grid counts as no neighbour.
    auto is1D = [&](int r, int c) {
        return r >= 0 && r < rows && c >= 0 && c < cols && blocks[r * stride + c].type == BLOCK_1D;
    };
    if (angle >= 17 && angle <= 19) return is1D(row - 1, col) || is1D(row + 1, col);
    if (angle == 35 || angle == 0) return is1D(row, col - 1) || is1D(row, col + 1);
    // Other angles have no grid axis to look along. In the vote below, a slanted 1-D block with
    // one or two non-empty neighbours can therefore turn empty even if one of them is a like 1-D
    // block.
    return false;
}

}  // namespace

// The two directions of a block have no fixed order, so both pairings are tried. With tolerance 1,
// (4, 22) matches (22, 5) through the second test: 4 against 5 and 22 against 22.
bool BarcodeRegions::are2DsApproximatelySameAtLevelL(int a, int a2, int b, int b2, int tolerance) {
    if (VXBinsWithin(a, b, tolerance) && VXBinsWithin(a2, b2, tolerance)) return true;
    return VXBinsWithin(a, b2, tolerance) && VXBinsWithin(a2, b, tolerance);
}

std::pair<int, int> BarcodeRegions::isApproximatelySameTo2DNeighborAtLevelL(int a, int a2, int b, int b2,
                                                                            int level) {
    const int same = are2DsApproximatelySameAtLevelL(a, a2, b, b2, 1) ? 1 : 0;
    // Stays -1 unless the level is 2, which tells "not tested" from "tested and unlike" (0).
    int related = -1;
    if (level == 2) related = are2DsApproximatelySameAtLevelL(a, a2, b, b2, 2) ? 1 : 0;
    return {same, related};
}

int BarcodeRegions::peakNeighbourIndex(int bin, int offset) {
    int i = bin + offset;
    // One turn is added or taken off at most, so bin must already be in range and offset no larger
    // than one turn.
    if (i < 0) i += VX_kAngleBins;
    else if (i >= VX_kAngleBins) i -= VX_kAngleBins;
    return i;
}

float BarcodeRegions::peakNeighbourIndex(float bin, int offset) {
    float i = bin + static_cast<float>(offset);
    if (i < 0.0f) i += VX_kAngleBins;
    else if (i >= VX_kAngleBins) i -= VX_kAngleBins;
    return i;
}

// The angle is in radians. Half the length is laid along the axis the line runs closer to, and the
// tangent gives the other part, which keeps the division away from a tangent near zero. The length
// is thus measured on that axis: angle 0 and length 10 give q + 5 and q - 5 with p unchanged,
// while a diagonal line comes out longer than 10.
std::vector<VXPointInt> BarcodeRegions::endPointsOfLine(float angle, int p, int q, float length) {
    const float h = length / 2.0f;
    float dp, dq;
    if (angle <= kVXPiF / 4.0f || angle >= 3.0f * kVXPiF / 4.0f) {
        dp = std::tan(angle) * h;
        dq = h;
    } else {
        dp = h;
        dq = h / std::tan(angle);
    }
    const int ip = static_cast<int>(std::round(dp));
    const int iq = static_cast<int>(std::round(dq));
    VXPointInt a, b;
    a.x = p + ip;
    a.y = q + iq;
    b.x = p - ip;
    b.y = q - iq;
    return {a, b};
}

NeighbourCounts BarcodeRegions::barcodesOfNeighbors(VXdataOfBlocks* blocks, int row, int col, int rows, int cols,
                                                    int stride) {
    NeighbourCounts n;
    const VXdataOfBlocks& centre = blocks[row * stride + col];
    for (int r = std::max(0, row - 1); r <= std::min(row + 1, rows - 1); ++r) {
        for (int c = std::max(0, col - 1); c <= std::min(col + 1, cols - 1); ++c) {
            if (r == row && c == col) continue;
            const VXdataOfBlocks& b = blocks[r * stride + c];
            // Counts cells inside the grid: 8 in the interior, 5 on an edge and 3 at a corner of a
            // grid at least three cells each way.
            ++n.total;
            switch (b.type) {
                case BLOCK_EMPTY:
                    ++n.empty;
                    break;
                case BLOCK_TEXTURED:
                    ++n.textured;
                    break;
                case BLOCK_1D:
                    if (VXBinsWithin(b.angle, centre.angle, 1)) ++n.sameAngle1D;
                    break;
                case BLOCK_2D:
                    // The two tests are independent, so one neighbour can raise both counters.
                    if (are2DsApproximatelySameAtLevelL(centre.angle, centre.angle2, b.angle, b.angle2, 1))
                        ++n.same2D;
                    if (are2DsApproximatelySameAtLevelL(centre.angle, centre.angle2, b.angle, b.angle2, 2))
                        ++n.related2D;
                    break;
                // Weak blocks land here: they raise the total, and so count against an empty
                // majority, but support no type.
                default:
                    break;
            }
        }
    }
    return n;
}

// The vote writes nothing to the grid: the new type, or kNoChange, goes back as the return value.
int BarcodeRegions::AdjustingBlockTypeToNeighborhood(VXdataOfBlocks* blocks, int, int rows, int cols, int row,
                                                     int col, int, int, int stride) {
    // Only 2-D, textured and 1-D blocks are voted on: most blocks of a frame are empty,
    // and their neighbours need not be counted.
    const int type = blocks[row * stride + col].type;
    if (type != BLOCK_2D && type != BLOCK_TEXTURED && type != BLOCK_1D) return kNoChange;
    const NeighbourCounts n = barcodesOfNeighbors(blocks, row, col, rows, cols, stride);
    // Rounds down: 8 neighbours need 6 empty ones, 5 need 3 and 3 need 2.
    const int floor75 = static_cast<int>(std::floor(0.75 * n.total));
    switch (blocks[row * stride + col].type) {
        case BLOCK_2D:
            if (n.empty >= floor75) return BLOCK_EMPTY;
            if (n.sameAngle1D >= kMinLikeNeighbours) return BLOCK_1D;
            return kNoChange;
        case BLOCK_TEXTURED:
            // Each neighbour has one type, so with at most eight of them these two counts cannot
            // both reach six, and the order of the tests does not matter.
            if (n.related2D >= kMinLikeNeighbours) return BLOCK_2D;
            if (n.sameAngle1D >= kMinLikeNeighbours) return BLOCK_1D;
            return kNoChange;
        case BLOCK_1D: {
            if (n.empty == n.total) return BLOCK_EMPTY;
            const int nonEmpty = n.total - n.empty;
            // Only a 1-D block with one or two non-empty neighbours is put to the vote.
            if (nonEmpty != 1 && nonEmpty != 2) return kNoChange;
            // With 8 or 5 neighbours, one or two non-empty ones already leave enough empty. At a
            // corner, two non-empty ones leave 1 empty of 3, below 2, and the block stays.
            if (n.empty < floor75) return kNoChange;
            if (n.sameAngle1D == 0) return BLOCK_EMPTY;
            if (HasNeighbourInLine(blocks, row, col, rows, cols, stride)) return kNoChange;
            return BLOCK_EMPTY;
        }
        default:
            return kNoChange;
    }
}
