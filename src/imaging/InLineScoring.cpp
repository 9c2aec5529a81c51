// In-line similarity: a block is compared with the two blocks on each side of it along
// its grid column and its grid row. Bars of one symbol repeat across their direction,
// so comparisons along the grid axis that crosses the bars weigh ten times more. Low
// scores demote 1-D and 2-D blocks; high scores make seeds for region growth.

#include <algorithm>
#include <vector>

#include "imaging/BarcodeRegions.h"
#include "imaging/LocaliserGeometry.h"

namespace {

constexpr float kTexturedPeakFor1D = 500.0f;
constexpr float kTexturedPeakFor2D = 250.0f;
constexpr float kBonusPeak = 500.0f;

// The four likenesses of one block to its neighbours on one grid axis.
struct AxisLikeness {
    int back1, back2, ahead1, ahead2;
};

// Strong blocks in an unbroken run of like neighbours earn a continuity bonus.
int SumWithContinuityBonus(AxisLikeness l, float peak) {
    if (peak < kBonusPeak) return l.back1 + l.back2 + l.ahead1 + l.ahead2;
    int b1 = l.back1, a1 = l.ahead1, b2 = l.back2, a2 = l.ahead2;
    if (l.back1 >= 4 && l.ahead1 >= 4) b1 += 1;
    if (l.ahead1 >= 4 && l.ahead2 >= 4) a1 += 1;
    if (l.back2 >= 4 && l.back1 >= 4) b2 += 1;
    if (b1 >= 6 && a1 >= 6) {
        const int b2BeforeGain = b2;
        if (b2 >= 6) b2 += 2;
        if (l.ahead2 >= 6) {
            a2 += 2;
            if (b2BeforeGain >= 6) a2 += 2;
        }
    }
    return b1 + b2 + a1 + a2;
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Column comparisons cross the bars of blocks whose angle lies in 9..27.
int ColumnWeight(const VXdataOfBlocks& b) {
    const bool across = (b.type == BLOCK_1D && InRange(b.angle, 9, 27)) ||
                        (b.type == BLOCK_2D && (InRange(b.angle, 9, 27) || InRange(b.angle2, 9, 27)));
    return across ? VX_coeffDirectionOfAngle : VX_coeffOppositeDirectionOfAngle;
}

// Row comparisons cross the bars of blocks whose angle lies outside 10..26.
int RowWeight(const VXdataOfBlocks& b) {
    const bool across = (b.type == BLOCK_1D && !InRange(b.angle, 10, 26)) ||
                        (b.type == BLOCK_2D && (!InRange(b.angle, 10, 26) || !InRange(b.angle2, 10, 26)));
    return across ? VX_coeffDirectionOfAngle : VX_coeffOppositeDirectionOfAngle;
}

}  // namespace

int BarcodeRegions::scoreOfComparison2blocks(int rowA, int colA, int rowB, int colB, VXdataOfBlocks* blocks,
                                             int stride, int maxMagnitude) {
    const VXdataOfBlocks& A = blocks[rowA * stride + colA];
    const VXdataOfBlocks& B = blocks[rowB * stride + colB];
    const float mn = std::min(A.peak, B.peak);
    const float M = static_cast<float>(maxMagnitude);

    if (A.type == BLOCK_1D && B.type == BLOCK_1D) {
        if (VXBinDistance(A.angle, B.angle) > 1) return 0;
        if (mn >= 5.0f * M) return 8;
        if (mn >= 4.0f * M) return 7;
        return 5;
    }
    if ((A.type == BLOCK_1D && B.type == BLOCK_2D) || (A.type == BLOCK_2D && B.type == BLOCK_1D)) {
        if (VXBinDistance(A.angle, B.angle) <= 1) {
            if (mn >= 4.0f * M) return 7;
            if (mn >= 3.0f * M) return 6;
            return 4;
        }
        if (A.type == BLOCK_1D) {
            if (VXBinDistance(A.angle, B.angle2) > 1) return 0;
            return (A.peak >= 3.0f * M && B.peak2 >= 2.0f * M) ? 4 : 2;
        }
        if (VXBinDistance(A.angle2, B.angle) > 1) return 0;
        return (A.peak2 >= 2.0f * M && B.peak >= 3.0f * M) ? 4 : 2;
    }
    if (A.type == BLOCK_1D && B.type == BLOCK_TEXTURED && B.peak >= kTexturedPeakFor1D) {
        return VXBinDistance(A.angle, B.angle) <= 1 ? 3 : 0;
    }
    if (A.type == BLOCK_2D && B.type == BLOCK_TEXTURED && B.peak >= kTexturedPeakFor2D) {
        if (B.peak2 > 0.0f && are2DsApproximatelySameAtLevelL(A.angle, A.angle2, B.angle, B.angle2, 2)) return 4;
        if (VXBinDistance(A.angle, B.angle) <= 1) return 2;
        if (VXBinDistance(A.angle2, B.angle) <= 1) return 1;
        return 0;
    }
    if (A.type == BLOCK_2D && B.type == BLOCK_2D) {
        if (are2DsApproximatelySameAtLevelL(A.angle, A.angle2, B.angle, B.angle2, 1)) {
            if (mn >= 4.0f * M) return 8;
            if (mn >= 3.0f * M) return 7;
            return 5;
        }
        if (are2DsApproximatelySameAtLevelL(A.angle, A.angle2, B.angle, B.angle2, 2)) {
            return mn >= 3.0f * M ? 6 : 4;
        }
        if (are2DsApproximatelySameAtLevelL(A.angle, A.angle2, B.angle, B.angle2, 3)) {
            return mn >= 3.0f * M ? 5 : 3;
        }
        return 0;
    }
    return 0;
}

std::vector<orderingBlocks> BarcodeRegions::Eliminating1Dand2DToInLineSimilarity(
    VXdataOfBlocks* blocks, int, int rows, int cols, int stride, int maxMagnitude, int, int,
    std::vector<orderingBlocks>& seeds1D, std::vector<orderingBlocks>& seeds2D) {
    std::vector<orderingBlocks> demotions;
    demotions.reserve(200);
    if (rows <= 0 || cols <= 0) return demotions;
    std::vector<int> score(static_cast<size_t>(rows) * cols, 0);

    auto likeness = [&](int r, int c, int rn, int cn) {
        if (rn < 0 || rn >= rows || cn < 0 || cn >= cols) return 0;
        return scoreOfComparison2blocks(r, c, rn, cn, blocks, stride, maxMagnitude);
    };

    // Every likeness of a block neither 1-D nor 2-D is 0, and so is its score: only the
    // others are compared with their neighbours.
    auto compared = [](const VXdataOfBlocks& b) { return b.type == BLOCK_1D || b.type == BLOCK_2D; };
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            const VXdataOfBlocks& b = blocks[r * stride + c];
            if (!compared(b)) continue;
            const AxisLikeness l{likeness(r, c, r - 1, c), likeness(r, c, r - 2, c), likeness(r, c, r + 1, c),
                                 likeness(r, c, r + 2, c)};
            score[r * cols + c] += ColumnWeight(b) * SumWithContinuityBonus(l, b.peak);
        }
    }

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const VXdataOfBlocks& b = blocks[r * stride + c];
            if (!compared(b)) continue;
            const AxisLikeness l{likeness(r, c, r, c - 1), likeness(r, c, r, c - 2), likeness(r, c, r, c + 1),
                                 likeness(r, c, r, c + 2)};
            int& s = score[r * cols + c];
            s += RowWeight(b) * SumWithContinuityBonus(l, b.peak);
            if (s < VX_minScore) {
                demotions.push_back({r, c, 10 * b.type});
            } else if (s >= VX_representsMinScore) {
                (b.type == BLOCK_1D ? seeds1D : seeds2D).push_back({r, c, s});
            }
        }
    }
    return demotions;
}
