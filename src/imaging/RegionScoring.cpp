// Scoring of merged entries: the block peaks inside an entry are summed by direction,
// and the share of the dominant direction becomes the region's score. Scoring a 1-D
// entry also marks its blocks so that 2-D growth does not start inside it.

#include <algorithm>
#include <cmath>

#include "core/VXPi.h"
#include "imaging/BarcodeRegions.h"
#include "imaging/LocaliserGeometry.h"

namespace {

// A bin is 5 degrees, so directions up to 15 degrees apart count as the same.
constexpr int kNearBins = 3;
constexpr float kTexturedWeight = 0.5f;
constexpr float kShrinkWidth = 3.0f;  // blocks
constexpr float k1DKindRatio = 0.9f;
constexpr float k2DKindRatio = 0.85f;
constexpr float kCornerEnlargement = 0.05f;
constexpr float kMarkStep = 0.5f;

// Distance on the circle of bins: 35 and 1 differ by 34, which is 2 the short way round.
bool Near(int bin, int ref) {
    const int d = std::abs(bin - ref);
    return d <= kNearBins || d >= VX_kAngleBins - kNearBins;
}

// Bins of a direction in radians, unrounded.
float ToBins(float alpha) { return static_cast<float>(static_cast<double>(alpha * 36.0f) / kVXPi); }

// A direction across the bars turned into the bar direction, in [0, pi).
float TurnedQuarter(float alpha) {
    const double a = alpha;
    return static_cast<float>(a >= kVXPi / 2.0 ? a - kVXPi / 2.0 : a + kVXPi / 2.0);
}

// The geometry in block units, where block (row, col) has its centre at (row, col).
VXregionVerticesLines ToBlockUnits(const VXregionVerticesLines& g, int s) {
    // The copy keeps the slopes, which an even scaling does not change; only points and intercepts
    // need converting.
    VXregionVerticesLines b = g;
    for (int i = 0; i < 4; ++i) b.vertices[i] = VXPointToBlockUnits(g.vertices[i], s);
    b.intercept1Min = VXInterceptToBlockUnits(g.intercept1Min, g.slope1, s);
    b.intercept1Max = VXInterceptToBlockUnits(g.intercept1Max, g.slope1, s);
    b.intercept2Min = VXInterceptToBlockUnits(g.intercept2Min, g.slope2, s);
    b.intercept2Max = VXInterceptToBlockUnits(g.intercept2Max, g.slope2, s);
    return b;
}

// One infinite slope is enough. Such shapes have horizontal edges, on which EdgeX would divide by
// zero.
bool IsRectangle(const VXregionVerticesLines& g) { return g.slope1 == VX_kInf || g.slope2 == VX_kInf; }

// x of the edge p-q at row y.
float EdgeX(VXDoubleFloat p, VXDoubleFloat q, float y) { return p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y); }

// Visits the blocks whose centres lie in the quadrilateral with top corner V3 and
// bottom corner V1, row by row between its left edges V3-V0-V1 and right edges V3-V2-V1.
template <typename Visit>
void ForEachBlockInQuad(const VXDoubleFloat* v, const BlockGrid& grid, Visit visit) {
    int r1, r2;
    if (!VXClipIndexRange(v[3].y, v[1].y, grid.rows, r1, r2)) return;
    // Last whole row on the upper edge: with V0 at y = 4.6, row 4 is read on V3-V0 and row 5 on
    // V0-V1.
    const float leftTurn = std::floor(v[0].y);
    const float rightTurn = std::floor(v[2].y);
    for (int r = r1; r <= r2; ++r) {
        const float y = static_cast<float>(r);
        const float left = y <= leftTurn ? EdgeX(v[3], v[0], y) : EdgeX(v[0], v[1], y);
        const float right = y <= rightTurn ? EdgeX(v[3], v[2], y) : EdgeX(v[2], v[1], y);
        int c1, c2;
        if (!VXClipIndexRange(left, right, grid.cols, c1, c2)) continue;
        for (int c = c1; c <= c2; ++c) visit(r * grid.cols + c);
    }
}

// Visits rows ceil(top) .. floor(bottom) and columns ceil(left) .. floor(right).
template <typename Visit>
void ForEachBlockInRect(float top, float left, float bottom, float right, const BlockGrid& grid, Visit visit) {
    int r1, r2, c1, c2;
    if (!VXClipIndexRange(top, bottom, grid.rows, r1, r2) || !VXClipIndexRange(left, right, grid.cols, c1, c2)) {
        return;
    }
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) visit(r * grid.cols + c);
    }
}

// Marks the outline of the block rectangle from (top, left) to (bottom, right).
void MarkRectOutline(float top, float left, float bottom, float right, const BlockGrid& grid,
                     VXdataOfBlocks* blocks, uint8_t* mark2D) {
    int r1, r2, c1, c2;
    if (!VXClipRoundedRange(top, bottom, grid.rows, r1, r2) || !VXClipRoundedRange(left, right, grid.cols, c1, c2)) {
        return;
    }
    // Corner blocks are visited twice, which changes nothing since marking only sets a flag to 1.
    for (int c = c1; c <= c2; ++c) {
        BarcodeRegions::propertiesOfBlocksInMerged1Dregions(r1 * grid.cols + c, blocks, mark2D);
        BarcodeRegions::propertiesOfBlocksInMerged1Dregions(r2 * grid.cols + c, blocks, mark2D);
    }
    for (int r = r1; r <= r2; ++r) {
        BarcodeRegions::propertiesOfBlocksInMerged1Dregions(r * grid.cols + c1, blocks, mark2D);
        BarcodeRegions::propertiesOfBlocksInMerged1Dregions(r * grid.cols + c2, blocks, mark2D);
    }
}

// Corners in pixels of the level, cyclic from the vertex order given, each pushed
// away from its opposite corner by 5 % of the diagonal.
void SetCorners(VXRegion& region, const VXregionVerticesLines& g, const int order[4], const BlockGrid& grid) {
    // Copied first because each corner moves relative to the unmoved opposite one: x values of 100
    // and 200 become 95 and 205. The order must go round the outline for c[(i + 2) % 4] to be the
    // opposite corner.
    VXPoint c[4];
    for (int i = 0; i < 4; ++i) {
        c[i].x = g.vertices[order[i]].x + static_cast<float>(grid.x0);
        c[i].y = g.vertices[order[i]].y + static_cast<float>(grid.y0);
    }
    for (int i = 0; i < 4; ++i) {
        const VXPoint& opposite = c[(i + 2) % 4];
        region.corners[i].x = c[i].x + kCornerEnlargement * (c[i].x - opposite.x);
        region.corners[i].y = c[i].y + kCornerEnlargement * (c[i].y - opposite.y);
        region.corners[i].weight = 0.0f;
    }
}

bool DirectionIsFinite(const VXdataForMerging& e) { return std::isfinite(e.angle) && std::isfinite(e.angle2); }

}  // namespace

// Adds one block to the running totals. a and b are directions in bins, sumA and sumB the peaks
// that agree with them; countOther takes blocks of negative type and those that match neither
// direction.
void BarcodeRegions::countAnglesDominanceInRegions(int blockIndex, VXdataOfBlocks* blocks, float& a, float& b,
                                                   float& sumA, float& sumB, int& count, int& countOther) {
    const VXdataOfBlocks& k = blocks[blockIndex];
    const int ia = static_cast<int>(a);
    const int ib = static_cast<int>(b);
    count += 1;
    if (k.type < 0) {
        countOther += 1;
        return;
    }
    if (k.type == BLOCK_1D || k.type == BLOCK_1D_WEAK) {
        // A 1-D block has a single vote; a direction near both a and b goes to a.
        if (Near(k.angle, ia)) sumA += k.peak;
        else if (Near(k.angle, ib)) sumB += k.peak;
        else countOther += 1;
        return;
    }
    const float c = k.type == BLOCK_TEXTURED ? kTexturedWeight : 1.0f;
    // Here the second direction is tried on b only, so one block never adds both of its peaks to
    // sumA.
    if (Near(k.angle, ia)) {
        sumA += c * k.peak;
        if (Near(k.angle2, ib)) sumB += c * k.peak2;
        return;
    }
    // The block may list its directions the other way round: with a = 4 and b = 22, a block of 22
    // (peak 10) and 4 (peak 8) adds 8 to sumA and 10 to sumB, before any textured weight.
    const bool secondNearA = Near(k.angle2, ia);
    if (secondNearA) sumA += c * k.peak2;
    if (Near(k.angle, ib)) sumB += c * k.peak;
    else if (Near(k.angle2, ib)) sumB += c * k.peak2;
    else if (!secondNearA) countOther += 1;
}

void BarcodeRegions::propertiesOfBlocksInMerged1Dregions(int blockIndex, VXdataOfBlocks* blocks, uint8_t* mark2D) {
    VXdataOfBlocks& k = blocks[blockIndex];
    // 1-D blocks carry the flag themselves, 2-D blocks are flagged in the separate mask, and other
    // types are left alone.
    if (k.type == BLOCK_1D || k.type == BLOCK_1D_WEAK) k.inMerged1D = 1;
    else if (k.type == BLOCK_2D) mark2D[blockIndex] = 1;
}

void BarcodeRegions::movingThroughBlocksAlongLineAndNotePropertiesOfBlocksInMerged1Dregions(
    float y, float x, float stepY, float stepX, int rows, int cols, int stride, float& slope, float& interceptMin,
    float& interceptMax, VXdataOfBlocks* blocks, uint8_t* mark2D) {
    VXCellWalk walk(y, x, stepY, stepX, rows, cols);
    while (walk.Next()) {
        const float intercept = static_cast<float>(walk.col()) - slope * static_cast<float>(walk.row());
        // Ends at the first cell whose centre is outside the strip, even if that is the first
        // cell. Only this one family is tested; staying on the edge is up to the start point and
        // step.
        if (!(intercept >= interceptMin && intercept <= interceptMax)) return;
        propertiesOfBlocksInMerged1Dregions(walk.row() * stride + walk.col(), blocks, mark2D);
    }
}

// Visits the inner blocks once to sum and mark them, then marks the outline, and derives score and
// kind from the sums. The counted area is drawn in by a block where the entry is wide enough, so
// that border blocks do not sway the ratio.
void BarcodeRegions::emit1DRegion(const VXdataForMerging& entry, const BlockGrid& grid, VXdataOfBlocks* blocks,
                                  uint8_t* mark2D, std::vector<VXRegion>& out) {
    const VXregionVerticesLines& g = entry.geometry;
    // Equal slopes of a degenerate merge leave vertices that are not numbers.
    if (!VXIsFinite(g) || !DirectionIsFinite(entry)) return;
    const float alpha = entry.angle;
    float a = ToBins(alpha);
    const float A = std::round(a);
    // The direction a quarter turn away: 4 gives 22 and 30 gives 12.
    float b = A < 18.0f ? A + 18.0f : A - 18.0f;

    const VXregionVerticesLines u = ToBlockUnits(g, grid.blockSize);
    float sumA = 0.0f, sumB = 0.0f;
    int count = 0, countOther = 0;
    auto countAndMark = [&](int index) {
        countAnglesDominanceInRegions(index, blocks, a, b, sumA, sumB, count, countOther);
        propertiesOfBlocksInMerged1Dregions(index, blocks, mark2D);
    };

    const VXDoubleFloat* v = u.vertices;
    if (IsRectangle(g)) {
        float top = v[3].y, left = v[3].x, bottom = v[0].y, right = v[2].x;
        // A difference of 3 means four rows and four columns of centres, so drawing in every side
        // by a block still leaves two of each.
        const bool narrowed = std::floor(bottom) - std::ceil(top) >= kShrinkWidth &&
                              std::floor(right) - std::ceil(left) >= kShrinkWidth;
        if (narrowed) {
            top += 1.0f;
            left += 1.0f;
            bottom -= 1.0f;
            right -= 1.0f;
        }
        ForEachBlockInRect(top, left, bottom, right, grid, countAndMark);
        // Covers the ring left out of the count. The outline half a block in is marked in any
        // case, the true outline only when the entry's direction holds at least 90 % of the sums.
        const float inset = narrowed ? 0.5f : 0.0f;
        MarkRectOutline(v[3].y + inset, v[3].x + inset, v[1].y - inset, v[1].x - inset, grid, blocks, mark2D);
        const float ratio = sumA / (sumA + sumB);
        if (ratio >= k1DKindRatio) MarkRectOutline(v[3].y, v[3].x, v[1].y, v[1].x, grid, blocks, mark2D);
    } else {
        VXregionVerticesLines area = u;
        // An intercept step of n moves a line one block at right angles: slope 0.75 gives n =
        // 1.25. Dividing an intercept range by n therefore yields a width in blocks.
        const float n1 = std::sqrt(u.slope1 * u.slope1 + 1.0f);
        const float n2 = std::sqrt(u.slope2 * u.slope2 + 1.0f);
        if ((u.intercept1Max - u.intercept1Min) / n1 >= kShrinkWidth &&
            (u.intercept2Max - u.intercept2Min) / n2 >= kShrinkWidth) {
            area.intercept1Min += n1;
            area.intercept1Max -= n1;
            area.intercept2Min += n2;
            area.intercept2Max -= n2;
            // ForEachBlockInQuad reads only vertices, so they must follow the moved lines.
            VXVerticesFromLines(area);
        }
        ForEachBlockInQuad(area.vertices, grid, countAndMark);

        // Walk the outline from the top and bottom corners along both edge directions.
        const float perpendicular = TurnedQuarter(alpha);
        // Steeper means the larger signed slope. phiA runs along the flatter family's lines and
        // phiB along the steeper ones. As slope is dx/dy, the cosine gives the y step and the sine
        // the x step.
        const bool family1Steeper = u.slope1 > u.slope2;
        const float phiA = family1Steeper ? perpendicular : alpha;
        const float phiB = family1Steeper ? alpha : perpendicular;
        const float aY = kMarkStep * std::cos(phiA), aX = kMarkStep * std::sin(phiA);
        const float bY = kMarkStep * std::cos(phiB), bX = kMarkStep * std::sin(phiB);
        // step_a walks cross the steeper family, step_b walks the other.
        float steepK = family1Steeper ? u.slope1 : u.slope2;
        float steepLo = family1Steeper ? u.intercept1Min : u.intercept2Min;
        float steepHi = family1Steeper ? u.intercept1Max : u.intercept2Max;
        float flatK = family1Steeper ? u.slope2 : u.slope1;
        float flatLo = family1Steeper ? u.intercept2Min : u.intercept1Min;
        float flatHi = family1Steeper ? u.intercept2Max : u.intercept1Max;
        // With perpendicular families the flatter slope is negative, so phiA lies above pi/2 and
        // aY is below zero: -A leads from the top corner down to the left one, +B down to the
        // right one. From the bottom corner the signs flip and the walks climb, which covers all
        // four edges.
        auto walkOutline = [&](VXDoubleFloat top, VXDoubleFloat bottom) {
            const int rows = grid.rows, cols = grid.cols;
            movingThroughBlocksAlongLineAndNotePropertiesOfBlocksInMerged1Dregions(
                top.y, top.x, -aY, -aX, rows, cols, cols, steepK, steepLo, steepHi, blocks, mark2D);
            movingThroughBlocksAlongLineAndNotePropertiesOfBlocksInMerged1Dregions(
                top.y, top.x, bY, bX, rows, cols, cols, flatK, flatLo, flatHi, blocks, mark2D);
            movingThroughBlocksAlongLineAndNotePropertiesOfBlocksInMerged1Dregions(
                bottom.y, bottom.x, aY, aX, rows, cols, cols, steepK, steepLo, steepHi, blocks, mark2D);
            movingThroughBlocksAlongLineAndNotePropertiesOfBlocksInMerged1Dregions(
                bottom.y, bottom.x, -bY, -bX, rows, cols, cols, flatK, flatLo, flatHi, blocks, mark2D);
        };
        auto halfway = [](VXDoubleFloat p, VXDoubleFloat q) {
            return VXDoubleFloat{(p.y + q.y) * 0.5f, (p.x + q.x) * 0.5f};
        };
        // Starts halfway between the true and the drawn-in corners; if nothing was drawn in, these
        // are the true corners.
        walkOutline(halfway(v[3], area.vertices[3]), halfway(v[1], area.vertices[1]));
        const float ratio = sumA / (sumA + sumB);
        if (ratio >= k1DKindRatio) walkOutline(v[3], v[1]);
    }

    const float ratio = sumA / (sumA + sumB);
    VXRegion region;
    // Maps ratio 0.5 to 0 and 1 to 1. Sums of 95 and 5 give ratio 0.95, score 0.9 and kind 1D; a
    // ratio under 0.5 scores below zero.
    region.score = 2.0f * ratio - 1.0f;
    region.kind = ratio < k1DKindRatio ? RegionKindMixed : RegionKind1D;
    static const int kSteepFirst[4] = {0, 3, 2, 1};
    static const int kFlatFirst[4] = {3, 2, 1, 0};
    // Either order begins with an edge along family 2, the direction stored below as the region's
    // angle.
    SetCorners(region, g, g.slope1 > g.slope2 ? kSteepFirst : kFlatFirst, grid);
    region.angle = region.angle2 = TurnedQuarter(alpha);
    region.done = 0;
    out.push_back(region);
}

// Unlike emit1DRegion this only counts: no block is marked and the edges are not drawn in.
void BarcodeRegions::emit2DRegion(const VXdataForMerging& entry, const BlockGrid& grid, VXdataOfBlocks* blocks,
                                  std::vector<VXRegion>& out) {
    const VXregionVerticesLines& g = entry.geometry;
    if (!VXIsFinite(g) || !DirectionIsFinite(entry)) return;
    float a = ToBins(entry.angle);
    float b = ToBins(entry.angle2);
    const VXregionVerticesLines u = ToBlockUnits(g, grid.blockSize);
    float sumA = 0.0f, sumB = 0.0f;
    int count = 0, countOther = 0;
    auto countOnly = [&](int index) {
        countAnglesDominanceInRegions(index, blocks, a, b, sumA, sumB, count, countOther);
    };
    const VXDoubleFloat* v = u.vertices;
    if (IsRectangle(g)) {
        ForEachBlockInRect(v[3].y, v[3].x, v[0].y, v[2].x, grid, countOnly);
    } else {
        ForEachBlockInQuad(v, grid, countOnly);
    }

    // Taking the larger sum keeps the ratio at 0.5 or more. Sums of 60 and 40 give score 0.2 and
    // kind 2D; 90 and 10 give 0.8 and the mixed kind, as one direction nearly stands alone.
    const float ratio = std::max(sumA, sumB) / (sumA + sumB);
    VXRegion region;
    region.score = 2.0f * ratio - 1.0f;
    region.kind = ratio >= k2DKindRatio ? RegionKindMixed : RegionKind2D;
    const bool firstDominates = sumA >= sumB;
    const bool steep = g.slope1 > g.slope2;
    static const int kOrderV0[4] = {0, 3, 2, 1};
    static const int kOrderV3[4] = {3, 2, 1, 0};
    static const int kOrderV2[4] = {2, 1, 0, 3};
    // The first edge follows the family that does not dominate: family 2 when sumA is at least
    // sumB, otherwise family 1.
    const int* order = firstDominates ? (steep ? kOrderV0 : kOrderV3) : (steep ? kOrderV3 : kOrderV2);
    SetCorners(region, g, order, grid);
    // The dominant direction fills angle, whichever place it had in the entry.
    region.angle = TurnedQuarter(firstDominates ? entry.angle : entry.angle2);
    region.angle2 = TurnedQuarter(firstDominates ? entry.angle2 : entry.angle);
    region.done = 0;
    out.push_back(region);
}
