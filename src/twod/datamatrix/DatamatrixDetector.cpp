#include "twod/datamatrix/DatamatrixDetector.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXCrossings.h"
#include "core/VXGeometry.h"
#include "core/VXLineFit.h"
#include "core/VXLineProbes.h"
#include "core/VXPi.h"
#include "core/VXRectangles.h"
#include "twod/DMVersion.h"
#include "twod/VXCommon2D.h"

namespace {

constexpr float kBoundarySizePercent = 12.5f;
// How far beyond the frame a corner, a counted side's end and the edge push may go;
// positions there read the symbol's margin. A symbol flush with the frame, or with its
// light margin on the frame's edge, has its corners on or inside the frame; its
// boundary may overshoot by a few pixels.
constexpr int kCornerMargin = 4;      // corners farther out are not corrected
constexpr int kCountMargin = 2;       // a side with an end farther out is not counted
constexpr int kEdgeMargin = 3;        // the edge push stops this far out
constexpr int kMinEdgePoints = 5;
constexpr int kMinFitPoints = 4;
constexpr float kFitDistance = 2.0f;
constexpr float kMinSide = 20.0f;
// The shortest side counted once every other look has failed: the 8 modules of the
// narrowest rectangles at 1.5 px a module (an 8-row symbol at 2 px is 16 px tall, a
// 10 x 10 at 2 px 20 px less what its fit trims off).
constexpr float kMinShortSide = 12.0f;
// Grown outlines kept for that last look, per attempt.
constexpr size_t kMaxUnlocated = 8;
// How near the region's angle must lie to a diagonal of the symbol's grid for the
// region to be tried turned by an eighth of a turn.
constexpr float kDiagonalTolerance = 10.0f * kVXPiF / 180.0f;
// The longest side of a region turned so: a region no more than half as large again as
// the largest symbol (144 modules) at 2 px a module. A larger one (a texture's, often
// reaching far beyond the frame) holds no symbol of modules that fine.
constexpr float kMaxTurnedSide = 1.5f * 144.0f * 2.0f;
constexpr int kMaxShift = 8;
constexpr float kShapeTolerance = 1.5f;
constexpr int kOppositeLimit = 24;
constexpr float kClockRatioLow = 0.3f;
constexpr float kClockRatioHigh = 1.5f;

int Wrap(int k) { return ((k % 4) + 4) % 4; }

// The L of a grown outline: each side read a pixel inside it, a tenth of its length
// left out at each end, at least kMinSideSamples times; a solid side has at least
// kSolidSideShare of its samples of the symbol's colour.
constexpr float kSideInset = 1.0f;
constexpr float kSideEndTrim = 0.1f;
constexpr int kMinSideSamples = 4;
constexpr float kSolidSideShare = 0.8f;

// How far, in modules, the counted sides may be from the size they are matched to.
constexpr int kSizeTolerance = 1;

// Counts beyond the largest side of any size and its tolerance are no size side.
constexpr int kSizeSideCounts = 160;

// Whether a side count is within the tolerance of a side of some size, lying either
// way; a count that is not matches no size whatever its neighbour counts. Looked up
// in a table made once from the sizes, since the sides are asked at every shift.
bool CanBeSizeSide(int count) {
    static const std::array<bool, kSizeSideCounts> table = [] {
        std::array<bool, kSizeSideCounts> t{};
        for (const DMVersion& v : DM_VERSION_TABLE)
            for (int side : {v.symbolColumns, v.symbolRows})
                for (int c = side - kSizeTolerance; c <= side + kSizeTolerance; ++c)
                    if (c >= 0 && c < kSizeSideCounts) t[static_cast<size_t>(c)] = true;
        return t;
    }();
    return count >= 0 && count < kSizeSideCounts && table[static_cast<size_t>(count)];
}

// True when the pixel nearest (x, y) has the symbol's colour: darker than the
// threshold for dark modules, the threshold or lighter for light ones. Beyond the
// frame lies the symbol's margin, never of its colour.
bool SymbolColour(VXImage* image, float x, float y, int threshold, int polarity) {
    if (!VXInsideFrame(image, x, y)) return false;
    const int v = image->rows[static_cast<int>(y + 0.5f)][static_cast<int>(x + 0.5f)];
    return polarity == 0 ? v < threshold : v >= threshold;
}

// Inside the frame by `margin` pixels (a negative margin reaches beyond it).
bool InsideFrame(VXPoint p, const VXImage* image, int margin) {
    const float lo = static_cast<float>(margin);
    return lo < p.x && p.x < static_cast<float>(VXFrameColumns(image) - margin) && lo < p.y &&
           p.y < static_cast<float>(VXFrameRows(image) - margin);
}

// A clock track faces a solid bar: the opposite count is either far below or far
// above this one.
bool FacesSolidBar(int count, int opposite) {
    if (count <= 0) return true;
    const float ratio = static_cast<float>(opposite) / static_cast<float>(count);
    return !(ratio > kClockRatioLow && ratio < kClockRatioHigh);
}

// Whether a side with this count, facing a side with `opposite`, passes every test a
// matched pair puts to each of its two sides that needs no other count: a size side,
// near enough to its facing count, and facing a solid bar.
bool CanFaceAsMatched(int count, int opposite) {
    return CanBeSizeSide(count) && std::min(opposite, std::abs(count - opposite)) <= kOppositeLimit &&
           FacesSolidBar(count, opposite);
}

// The growth's restart: the start square is cut into cells of about kEvidenceCell
// pixels (kMinCells to kMaxCells a side), each read on a lattice of at most
// kMaxCellSamples x kMaxCellSamples points; a cell looks like a matrix symbol when
// its lattice rows and its lattice columns both change colour, on average, at least
// kMinChangesPerLine times a line.
constexpr float kEvidenceCell = 12.0f;
constexpr int kMinCells = 4;
constexpr int kMaxCells = 16;
constexpr int kMaxRegionCells = 128;
constexpr int kMaxCellSamples = 8;
constexpr int kMinChangesPerLine = 1;

// The growth turned to the symbol's own grid: the grid's orientation is trusted when
// the gradients agree on it at least this much (1: every gradient on the grid's two
// directions, 0: no preferred direction), and the growth is turned only when the
// grid lies at least this far (radians, about 4 degrees) from the region's angle.
constexpr double kMinGridAgreement = 0.15;
constexpr double kMinTurn = 0.07;

// The set bits of each byte value.
constexpr std::array<uint8_t, 256> kBitCounts = [] {
    std::array<uint8_t, 256> t{};
    for (size_t b = 1; b < t.size(); ++b) t[b] = static_cast<uint8_t>(t[b / 2] + (b & 1));
    return t;
}();
int BitCount(uint8_t bits) { return kBitCounts[bits]; }

bool SidesClear(VXImage* image, const VXPoint* square, int threshold, int polarity) {
    for (int k = 0; k < 4; ++k)
        if (VXLineHasBlacksInt(square[k], square[Wrap(k + 1)], image, static_cast<unsigned char>(threshold), 0.1f, 1,
                               polarity, nullptr, nullptr) != 0)
            return false;
    return true;
}

}  // namespace

bool DatamatrixDetector::Strongest2DEvidence(VXImage* image, const VXPoint* area, int threshold, int maxCells,
                                             VXPoint* centre, float* side) {
    const float across = VXDistanceBetweenTwoPoints(area[0], area[1]);
    const float down = VXDistanceBetweenTwoPoints(area[0], area[3]);
    const float limit = static_cast<float>(image->width + image->height);
    if (!(across > 0.0f) || !(down > 0.0f) || across > limit || down > limit) return false;
    const float cell = std::max(std::max(across, down) / static_cast<float>(maxCells),
                                std::min(kEvidenceCell, std::min(across, down) / static_cast<float>(kMinCells)));
    const int cellsX = std::max(1, static_cast<int>(across / cell + 0.5f));
    const int cellsY = std::max(1, static_cast<int>(down / cell + 0.5f));
    const int m = std::clamp(static_cast<int>(cell + 0.5f), 2, kMaxCellSamples);
    const VXPoint ex = VXMakePoint((area[1].x - area[0].x) / static_cast<float>(cellsX),
                                   (area[1].y - area[0].y) / static_cast<float>(cellsX));
    const VXPoint ey = VXMakePoint((area[3].x - area[0].x) / static_cast<float>(cellsY),
                                   (area[3].y - area[0].y) / static_cast<float>(cellsY));
    const int least = kMinChangesPerLine * m;
    std::vector<int> scores(static_cast<size_t>(cellsX) * cellsY, 0);
    int best = -1;
    // A sample's offset in its cell, and the first terms of its position along a cell
    // row: computed once, as every sample computes them.
    float offset[kMaxCellSamples];
    for (int i = 0; i < m; ++i) offset[i] = (static_cast<float>(i) + 0.5f) / static_cast<float>(m);
    float alongX[kMaxCellSamples];
    float alongY[kMaxCellSamples];
    // The samples' colour bits, a byte per lattice row (bit i: column i dark).
    uint8_t dark[kMaxCellSamples];
    const uint8_t innerPairs = static_cast<uint8_t>((1u << (m - 1)) - 1u);  // bits of the m - 1 pairs in a row
    const float width = static_cast<float>(image->width);
    const float height = static_cast<float>(image->height);
    for (int cy = 0; cy < cellsY; ++cy) {
        for (int cx = 0; cx < cellsX; ++cx) {
            for (int i = 0; i < m; ++i) {
                const float u = static_cast<float>(cx) + offset[i];
                alongX[i] = area[0].x + u * ex.x;
                alongY[i] = area[0].y + u * ex.y;
            }
            // A cell with a position rounding outside the image is left out. Each rounded
            // step of a position (the offsets grow with the index, a product with a
            // fixed factor and a sum with a fixed term keep or reverse their order) is
            // monotonic in each index, so the positions of a cell reach their extremes
            // at its four corner samples: those alone are tested.
            bool inside = true;
            for (int j : {0, m - 1}) {
                const float v = static_cast<float>(cy) + offset[j];
                const float downX = v * ey.x;
                const float downY = v * ey.y;
                for (int i : {0, m - 1}) {
                    const float x = alongX[i] + downX + 0.5f;
                    const float y = alongY[i] + downY + 0.5f;
                    if (!(x >= 0.0f && y >= 0.0f && x < width && y < height)) inside = false;
                }
            }
            if (!inside) continue;
            int changesAcross = 0, changesDown = 0;
            for (int j = 0; j < m; ++j) {
                const float v = static_cast<float>(cy) + offset[j];
                const float downX = v * ey.x;
                const float downY = v * ey.y;
                unsigned bits = 0;
                for (int i = 0; i < m; ++i) {
                    // The nearest pixel.
                    const float x = alongX[i] + downX + 0.5f;
                    const float y = alongY[i] + downY + 0.5f;
                    const uint8_t grey = image->rows[static_cast<int>(y)][static_cast<int>(x)];
                    bits |= (grey < threshold ? 1u : 0u) << i;
                }
                dark[j] = static_cast<uint8_t>(bits);
                // Neighbours along the row that differ, and neighbours down the column.
                changesAcross += BitCount(static_cast<uint8_t>((bits ^ (bits >> 1)) & innerPairs));
                if (j > 0) changesDown += BitCount(static_cast<uint8_t>(dark[j] ^ dark[j - 1]));
            }
            const int score = std::min(changesAcross, changesDown);
            scores[static_cast<size_t>(cy) * cellsX + cx] = score;
            if (score >= least && (best < 0 || score > scores[static_cast<size_t>(best)])) best = cy * cellsX + cx;
        }
    }
    if (best < 0) return false;
    EvidenceCentre(scores, cellsX, cellsY, best, least, area[0], ex, ey, centre, side);
    return true;
}

void DatamatrixDetector::EvidenceCentre(const std::vector<int>& scores, int cellsX, int cellsY, int best, int least,
                                        VXPoint origin, VXPoint ex, VXPoint ey, VXPoint* centre, float* side) {
    // The best cell often lies on the symbol's edge, where its modules meet the quiet
    // zone: the centre is drawn towards the symbol by its qualifying neighbours.
    const int bx = best % cellsX, by = best / cellsX;
    float su = 0.0f, sv = 0.0f, weight = 0.0f;
    for (int cy = std::max(0, by - 1); cy <= std::min(cellsY - 1, by + 1); ++cy)
        for (int cx = std::max(0, bx - 1); cx <= std::min(cellsX - 1, bx + 1); ++cx) {
            const int score = scores[static_cast<size_t>(cy) * cellsX + cx];
            if (score < least) continue;
            su += static_cast<float>(score) * (static_cast<float>(cx) + 0.5f);
            sv += static_cast<float>(score) * (static_cast<float>(cy) + 0.5f);
            weight += static_cast<float>(score);
        }
    const float u = su / weight, v = sv / weight;
    *centre = VXMakePoint(origin.x + u * ex.x + v * ey.x, origin.y + u * ex.y + v * ey.y);
    *side = VXDistanceBetweenTwoPoints(VXMakePoint(0.0f, 0.0f), ex);
}

Boundary2DResult DatamatrixDetector::DetectBoundaries(int threshold, int boundaryMode, int, bool acrossData,
                                                      Boundary2DResult* passedOver) {
    DatamatrixContainer* c = container;
    c->across = VXGrowthAcrossData();
    c->across.applied = acrossData;
    Boundary2DResult b = VXCommon2D::DetectBoundaries(c->config, c->image, c->region, kBoundarySizePercent,
                                                      threshold, boundaryMode, &boundarySides_, &c->across,
                                                      passedOver);
    if (b.found == 1 && !firstGrown_) firstGrown_ = b.quad;
    if (b.found == 0) return LocatedOutline(RestartGrowth(threshold, boundaryMode), threshold);
    Boundary2DResult located = LocatedOutline(b, threshold);
    // A growth closed by the frame's edge that locates no symbol may have run from the
    // symbol through its ground: restarted, as a growth that failed is.
    if (located.found == 0 && ClosedByFrameEdge(b.quad, c->image)) {
        Boundary2DResult restarted = RestartGrowth(threshold, boundaryMode);
        if (restarted.found == 1) return LocatedOutline(restarted, threshold);
    }
    return located;
}

Boundary2DResult DatamatrixDetector::LocatedOutline(Boundary2DResult grown, int threshold) {
    // Grown across light rows between bars, a square also runs through the rings of a
    // bullseye and the spaces of a linear barcode to an outline that is no Data Matrix,
    // whose location and grid read (and later second look) then cost more than the
    // growth itself. Such a growth is located only where it can be what it is for: an
    // outline closed by the frame's edge, or one with the L of a Data Matrix.
    if (container->across.applied && grown.found == 1 && !ClosedByFrameEdge(grown.quad, container->image) &&
        !ShowsSolidL(grown.quad, container->image, threshold, grown.polarity)) {
        grown.found = 0;
        return grown;
    }
    return Located(grown, threshold);
}

Boundary2DResult DatamatrixDetector::LocatePassedOver(Boundary2DResult grown, int threshold) {
    // The dark ground round a light symbol that reaches the frame's edge closes a dark
    // square there too, dark all round: only the outline of a Data Matrix, its solid L
    // beside two clock tracks, is located.
    if (grown.found == 0 || !ShowsSolidL(grown.quad, container->image, threshold, grown.polarity)) {
        grown.found = 0;
        return grown;
    }
    Boundary2DResult located = LocatedOutline(grown, threshold);
    if (located.found == 1 || grown.aligned == 0) return located;
    grown.aligned = 0;
    return LocatedOutline(grown, threshold);
}

float DatamatrixDetector::SideShare(const VXQuad& quad, int k, VXImage* image, int threshold, int polarity) {
    const VXPoint* q = quad.corners;
    // The side moved kSideInset pixels in along its neighbours, its ends (the corners,
    // where the neighbouring sides' modules lie) left out.
    auto inset = [](VXPoint from, VXPoint towards) {
        const float d = VXDistanceBetweenTwoPoints(from, towards);
        if (!(d > 0.0f)) return from;
        return VXMakePoint(from.x + kSideInset * (towards.x - from.x) / d,
                           from.y + kSideInset * (towards.y - from.y) / d);
    };
    const VXPoint a = inset(q[k], q[Wrap(k - 1)]);
    const VXPoint b = inset(q[Wrap(k + 1)], q[Wrap(k + 2)]);
    const float length = VXDistanceBetweenTwoPoints(a, b);
    const float limit = static_cast<float>(image->width + image->height);
    if (!(length >= 1.0f) || length > limit) return 0.0f;
    // About a sample a pixel.
    const int n = std::max(kMinSideSamples, static_cast<int>(length));
    int members = 0;
    for (int i = 0; i < n; ++i) {
        const float f = kSideEndTrim + (1.0f - 2.0f * kSideEndTrim) * (static_cast<float>(i) + 0.5f) /
                                           static_cast<float>(n);
        if (SymbolColour(image, a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), threshold, polarity)) ++members;
    }
    return static_cast<float>(members) / static_cast<float>(n);
}

bool DatamatrixDetector::ShowsSolidL(const VXQuad& quad, VXImage* image, int threshold, int polarity) {
    float shares[4];
    for (int k = 0; k < 4; ++k) shares[k] = SideShare(quad, k, image, threshold, polarity);
    // Two neighbouring sides solid, the two facing them (the clock tracks, half of
    // either colour) not: the rings of a bullseye and the outer modules of other
    // symbols are solid all round or nowhere, a linear barcode on two facing sides.
    for (int k = 0; k < 4; ++k)
        if (shares[k] >= kSolidSideShare && shares[Wrap(k + 1)] >= kSolidSideShare &&
            shares[Wrap(k + 2)] < kSolidSideShare && shares[Wrap(k + 3)] < kSolidSideShare)
            return true;
    return false;
}

bool DatamatrixDetector::ClosedByFrameEdge(const VXQuad& quad, const VXImage* image) {
    const float right = static_cast<float>(VXFrameColumns(image)) - 2.0f;
    const float bottom = static_cast<float>(VXFrameRows(image)) - 2.0f;
    for (const VXPoint& p : quad.corners)
        if (!(p.x >= 1.0f && p.y >= 1.0f && p.x <= right && p.y <= bottom)) return true;
    return false;
}

Boundary2DResult DatamatrixDetector::DetectAwayFromMiddle(int threshold, int boundaryMode) {
    DatamatrixContainer* c = container;
    Boundary2DResult none;
    if (c->scale != 1 || c->region->kind == RegionKindWholeROI) return none;
    VXPoint centre;
    float side = 0.0f;
    if (!Strongest2DEvidence(c->image, c->region->corners, threshold, kMaxRegionCells, &centre, &side)) return none;
    return Located(GrowFrom(centre, side, threshold, boundaryMode, nullptr), threshold);
}

bool DatamatrixDetector::GridOrientation(VXImage* image, const VXQuad& quad, float* angle) {
    float x0 = quad.corners[0].x;
    float x1 = x0;
    float y0 = quad.corners[0].y;
    float y1 = y0;
    for (const VXPoint& p : quad.corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // The Sobel gradient of a pixel reads its eight neighbours, inside the frame.
    const float columns = static_cast<float>(VXFrameColumns(image));
    const float rows = static_cast<float>(VXFrameRows(image));
    const int left = static_cast<int>(std::max(1.0f, std::floor(x0)));
    const int top = static_cast<int>(std::max(1.0f, std::floor(y0)));
    const int right = static_cast<int>(std::min(columns - 2.0f, std::ceil(x1)));
    const int bottom = static_cast<int>(std::min(rows - 2.0f, std::ceil(y1)));
    // Each gradient votes, by its magnitude, for its direction taken four times over
    // (cos 4a, sin 4a): the two directions of a grid, and both signs of either, fall
    // on one vote.
    double votesX = 0.0;
    double votesY = 0.0;
    double weight = 0.0;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* above = image->rows[y - 1];
        const uint8_t* row = image->rows[y];
        const uint8_t* below = image->rows[y + 1];
        for (int x = left; x <= right; ++x) {
            const int gx =
                (above[x + 1] + 2 * row[x + 1] + below[x + 1]) - (above[x - 1] + 2 * row[x - 1] + below[x - 1]);
            const int gy =
                (below[x - 1] + 2 * below[x] + below[x + 1]) - (above[x - 1] + 2 * above[x] + above[x + 1]);
            const int squared = gx * gx + gy * gy;
            if (squared == 0) continue;
            const double m2 = static_cast<double>(squared);
            const double cos2 = static_cast<double>(gx * gx - gy * gy) / m2;
            const double sin2 = 2.0 * static_cast<double>(gx * gy) / m2;
            const double m = std::sqrt(m2);
            votesX += m * (cos2 * cos2 - sin2 * sin2);
            votesY += m * 2.0 * sin2 * cos2;
            weight += m;
        }
    }
    if (!(weight > 0.0) || std::hypot(votesX, votesY) < kMinGridAgreement * weight) return false;
    *angle = static_cast<float>(std::atan2(votesY, votesX) / 4.0);
    return true;
}

Boundary2DResult DatamatrixDetector::DetectAtGridOrientation(int threshold, int boundaryMode) {
    DatamatrixContainer* c = container;
    Boundary2DResult none;
    if (c->scale != 1 || !firstGrown_) return none;
    const VXQuad grown = *firstGrown_;
    float orientation = 0.0f;
    if (!GridOrientation(c->image, grown, &orientation)) return none;
    // A region's angle turns the growth the other way round from a gradient's (image
    // rows run downwards); a quarter turn changes neither.
    const float angle = -orientation;
    const double quarter = kVXPi / 2.0;
    double off = std::fmod(static_cast<double>(angle) - static_cast<double>(c->region->angle), quarter);
    if (off < 0.0) off += quarter;
    if (std::min(off, quarter - off) < kMinTurn) return none;
    // From the middle of the outline grown, a start square half its side.
    VXPoint centre = VXMakePoint(0.0f, 0.0f);
    float side = 0.0f;
    for (int k = 0; k < 4; ++k) {
        centre.x += grown.corners[k].x / 4.0f;
        centre.y += grown.corners[k].y / 4.0f;
        side += VXDistanceBetweenTwoPoints(grown.corners[k], grown.corners[Wrap(k + 1)]) / 8.0f;
    }
    return Located(GrowFrom(centre, side, threshold, boundaryMode, nullptr, &angle), threshold);
}

Boundary2DResult DatamatrixDetector::Accepted(const Boundary2DResult& grown, Boundary2DResult corrected) {
    DatamatrixContainer* c = container;
    c->polarity = grown.polarity;
    const DMVersion* v = VersionForDimensions(corrected.columns, corrected.rows, 1, nullptr);
    if (v != nullptr && !v->IsSquare()) c->mirrored = v->symbolColumns != corrected.columns ? 1 : 0;
    corrected.polarity = grown.polarity;
    corrected.dmVersion = nullptr;
    corrected.aligned = 0;
    return corrected;
}

Boundary2DResult DatamatrixDetector::Located(Boundary2DResult b, int threshold) {
    DatamatrixContainer* c = container;
    if (b.found == 0) return b;
    bool shortSides = false;
    Boundary2DResult corrected =
        CountedBoundaries(b.quad, threshold, b.polarity, b.aligned == 0 ? 1 : 0, kMinSide, &shortSides);
    if (corrected.found == 1) return Accepted(b, corrected);
    // Pushing the sides out and counting shorter sides can still locate it (the grid
    // analysis may count a grid that does not read): that is left to the last look
    // (LocateUnlocated), so that nothing found otherwise changes.
    if (b.aligned == 1 || shortSides) KeepUnlocated(b, threshold, shortSides);
    if (b.aligned == 1) {
        Boundary2DResult g = VXAnalyzeGrid(b, c->image, {NSVexilon::Datamatrix}, threshold, gridCounts_);
        if (g.found == 1 && g.dmVersion != nullptr) return g;
    }
    b.found = 0;
    return b;
}

void DatamatrixDetector::KeepUnlocated(const Boundary2DResult& grown, int threshold, bool shortSides) {
    if (unlocated_.size() >= kMaxUnlocated) return;
    for (const AtThreshold& u : unlocated_) {
        const Boundary2DResult& kept = u.boundary;
        bool same = kept.polarity == grown.polarity && kept.aligned == grown.aligned;
        for (int k = 0; k < 4 && same; ++k)
            same = kept.quad.corners[k].x == grown.quad.corners[k].x &&
                   kept.quad.corners[k].y == grown.quad.corners[k].y;
        if (same) return;
    }
    unlocated_.push_back({grown, threshold, shortSides});
}

std::vector<DatamatrixDetector::AtThreshold> DatamatrixDetector::LocateUnlocated() {
    std::vector<AtThreshold> kept;
    kept.swap(unlocated_);
    std::vector<AtThreshold> located;
    for (const AtThreshold& u : kept) {
        const Boundary2DResult& grown = u.boundary;
        // Sides too short: counted as they were, fitted or pushed out.
        if (u.shortSides) {
            const Boundary2DResult b = CountedBoundaries(grown.quad, u.threshold, grown.polarity,
                                                         grown.aligned == 0 ? 1 : 0, kMinShortSide, nullptr);
            if (b.found == 1) located.push_back({Accepted(grown, b), u.threshold, true});
        }
        // A fit snapped to a clock track can stand a module inside the symbol (its
        // probes all on light modules of the track): the sides are pushed out as those
        // of a square not fitted are.
        if (grown.aligned == 1) {
            const Boundary2DResult b =
                CountedBoundaries(grown.quad, u.threshold, grown.polarity, 1, kMinShortSide, nullptr);
            if (b.found == 1) located.push_back({Accepted(grown, b), u.threshold, false});
        }
    }
    return located;
}

bool DatamatrixDetector::TurnedRegion(const VXRegion& region, VXRegion* turned) {
    const float quarter = kVXPiF / 2.0f;
    const float a = region.angle;
    if (!std::isfinite(a)) return false;
    // Modules of about two pixels show the gradients of their corners, diagonal to the
    // grid, as strongly as those of their sides: the localiser can give such a symbol's
    // region the angle of its diagonal, and a square grown at that angle closes on no
    // side of the symbol.
    const float fromDiagonal = std::fabs(std::fmod(std::fabs(a), quarter) - quarter / 2.0f);
    if (fromDiagonal > kDiagonalTolerance) return false;
    for (int k = 0; k < 4; ++k)
        if (!(VXDistanceBetweenTwoPoints(region.corners[k], region.corners[Wrap(k + 1)]) <= kMaxTurnedSide)) return false;
    *turned = region;
    const float eighth = kVXPiF / 4.0f;
    turned->angle = std::fmod(a + eighth, kVXPiF);
    // The start square's corners turn against its angle (VXCommon2D::StartSquare).
    const float cs = std::cos(-eighth), sn = std::sin(-eighth);
    VXPoint middle = VXMakePoint(0.0f, 0.0f);
    for (const VXPoint& p : region.corners) {
        middle.x += p.x / 4.0f;
        middle.y += p.y / 4.0f;
    }
    for (VXPoint& p : turned->corners) {
        const float dx = p.x - middle.x, dy = p.y - middle.y;
        p.x = middle.x + cs * dx - sn * dy;
        p.y = middle.y + sn * dx + cs * dy;
    }
    VXUpdateRegionLimits(turned);
    return true;
}

bool DatamatrixDetector::SpansRegionOfInterest(const VXRegion& region, const VXImage* image) {
    if (image == nullptr || region.angle != 0.0f) return false;
    // The frame's own size: the image may be padded beyond it.
    const float w = static_cast<float>(VXFrameColumns(image)) / 100.0f;
    const float h = static_cast<float>(VXFrameRows(image)) / 100.0f;
    const float* roi = image->roi;
    const float left = roi[0] * w, top = roi[1] * h, right = (roi[0] + roi[2]) * w, bottom = (roi[1] + roi[3]) * h;
    const VXPoint box[4] = {VXMakePoint(left, top), VXMakePoint(right, top), VXMakePoint(right, bottom),
                            VXMakePoint(left, bottom)};
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(region.corners[k].x - box[k].x) <= 1.0f && std::fabs(region.corners[k].y - box[k].y) <= 1.0f))
            return false;
    return true;
}

Boundary2DResult DatamatrixDetector::RestartGrowth(int threshold, int boundaryMode) {
    DatamatrixContainer* c = container;
    Boundary2DResult none;
    VXPoint square[4];
    if (!VXCommon2D::StartSquare(c->region, kBoundarySizePercent, square)) return none;
    for (const VXPoint& p : square)
        if (!InsideFrame(p, c->image, kCornerMargin)) return none;
    // Only a square none of whose sides could move under a polarity the growth tried;
    // the restart keeps to that polarity.
    int polarity = -1;
    if (boundaryMode != 1 && SidesClear(c->image, square, threshold, 0))
        polarity = 0;
    else if (boundaryMode != 0 && SidesClear(c->image, square, threshold, 1))
        polarity = 1;
    if (polarity < 0) return none;
    VXPoint centre;
    float side = 0.0f;
    if (!Strongest2DEvidence(c->image, square, threshold, kMaxCells, &centre, &side)) return none;
    return GrowFrom(centre, side, threshold, polarity, &c->across);
}

Boundary2DResult DatamatrixDetector::GrowFrom(VXPoint centre, float side, int threshold, int polarity,
                                              VXGrowthAcrossData* acrossData, const float* angle) {
    DatamatrixContainer* c = container;
    // The region moved to be centred there, so that the growth keeps its reach, and a
    // start square of the cell's size.
    VXRegion moved = *c->region;
    if (angle != nullptr) moved.angle = *angle;
    VXPoint middle = VXMakePoint(0.0f, 0.0f);
    float shortest = 1000000.0f;
    for (int k = 0; k < 4; ++k) {
        middle.x += moved.corners[k].x / 4.0f;
        middle.y += moved.corners[k].y / 4.0f;
        shortest = std::min(shortest, VXDistanceBetweenTwoPoints(moved.corners[k], moved.corners[Wrap(k + 1)]));
    }
    for (VXPoint& p : moved.corners) {
        p.x += centre.x - middle.x;
        p.y += centre.y - middle.y;
    }
    VXUpdateRegionLimits(&moved);
    const float percent = 100.0f * (side / 2.0f) / shortest;
    return VXCommon2D::DetectBoundaries(c->config, c->image, &moved, percent, threshold, polarity, nullptr, acrossData);
}

Boundary2DResult DatamatrixDetector::CorrectBoundaries(VXQuad boundary, int threshold, int polarity,
                                                       int refitEdges) {
    return CountedBoundaries(boundary, threshold, polarity, refitEdges, kMinSide, nullptr);
}

Boundary2DResult DatamatrixDetector::CountedBoundaries(VXQuad boundary, int threshold, int polarity, int refitEdges,
                                                       float minSide, bool* shortSides) {
    Boundary2DResult result;
    VXImage* image = container->image;
    for (const VXPoint& p : boundary.corners) {
        if (!InsideFrame(p, image, -kCornerMargin)) {
            result.quad = boundary;
            result.found = 0;
            return result;
        }
    }

    VXPoint corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = boundary.corners[k];
    if (refitEdges != 0) {
        VXLine lines[4];
        for (int k = 0; k < 4; ++k) {
            const VXPoint& a = boundary.corners[Wrap(k - 1)];
            const VXPoint& b = boundary.corners[k];
            const VXPoint& next = boundary.corners[Wrap(k + 1)];
            const float d = VXDistanceBetweenTwoPoints(a, b);
            VXPoint outward;
            if (d > 0.0f) outward = VXMakePoint((b.x - a.x) / d, (b.y - a.y) / d);
            lines[k] = ExpandLine(b, next, outward, threshold, polarity, d / 10.0f, image);
        }
        for (int k = 0; k < 4; ++k) {
            const VXLine& l = lines[k];
            const VXLine& prev = lines[Wrap(k - 1)];
            const VXPoint p = VXLineIntersection(l.start, l.end, prev.start, prev.end);
            corners[k].x = p.x;
            corners[k].y = p.y;
        }
    }

    float lengths[4];
    for (int k = 0; k < 4; ++k) lengths[k] = VXDistanceBetweenTwoPoints(corners[k], corners[Wrap(k + 1)]);

    // A side too short or with an end too far out fails every shift alike: the sides
    // are then not counted at all.
    bool countable = true;
    bool tooShort = false;
    for (int k = 0; k < 4; ++k) {
        if (!InsideFrame(corners[k], image, -kCountMargin) || !InsideFrame(corners[Wrap(k + 1)], image, -kCountMargin))
            countable = false;
        if (lengths[Wrap(k - 1)] < minSide) tooShort = true;
    }
    // Sides too short to be counted here that a shorter minimum would count.
    if (shortSides != nullptr && countable && tooShort)
        *shortSides = std::all_of(std::begin(lengths), std::end(lengths), [](float l) { return l >= kMinShortSide; });
    countable = countable && !tooShort;

    VXCrossingScratch scratch;
    // The facing pair of sides that ruled the last shift out is tested first at the
    // next: the counts of neighbouring shifts differ little, and a pair ruled out at
    // once spares counting the other two sides.
    int firstPair = 0;
    for (int shift = 0; shift <= kMaxShift && countable; ++shift) {
        int counts[4] = {0, 0, 0, 0};
        bool counted[4] = {false, false, false, false};
        auto count = [&](int k) {
            if (counted[k]) return counts[k];
            const VXPoint& from = corners[k];
            const VXPoint& to = corners[Wrap(k + 1)];
            const VXPoint& back = corners[Wrap(k - 1)];
            const float arriving = lengths[Wrap(k - 1)];
            // The side moved `shift` pixels into the symbol, along the side arriving here.
            const VXPoint offset =
                VXMakePoint(shift * (back.x - from.x) / arriving, shift * (back.y - from.y) / arriving);
            counts[k] = GetModulesFromEdge(from, to, offset, threshold, polarity, image, nullptr, scratch);
            counted[k] = true;
            return counts[k];
        };
        // A size is matched by two neighbouring sides, and every side neighbours both
        // sides of the other facing pair: when neither side of a facing pair passes the
        // tests each matched side must pass against the side it faces, no size is
        // matched at this shift and the other two sides are not counted.
        auto pairCanMatch = [&](int k) {
            const int near = count(k);
            const int far = count(k + 2);
            return CanFaceAsMatched(near, far) || CanFaceAsMatched(far, near);
        };
        if (!pairCanMatch(firstPair)) continue;
        if (!pairCanMatch(1 - firstPair)) {
            firstPair = 1 - firstPair;
            continue;
        }

        for (int k = 0; k < 4; ++k) {
            const int a = counts[k];
            const int b = counts[Wrap(k + 1)];
            const int oppositeA = counts[Wrap(k + 2)];
            const int oppositeB = counts[Wrap(k - 1)];
            // A size within the tolerance of both counts makes both of them size sides:
            // a pair that is not, or that fails the tests against the sides they face,
            // matches nothing, and the table is not searched for a size.
            if (!CanFaceAsMatched(a, oppositeA) || !CanFaceAsMatched(b, oppositeB)) continue;
            const DMVersion* v = VersionForDimensions(a, b, kSizeTolerance, nullptr);
            if (v == nullptr) continue;
            const float shape = VXPositiveDeviation(
                VXPositiveDeviation(static_cast<float>(v->symbolColumns), static_cast<float>(v->symbolRows)),
                VXPositiveDeviation(lengths[k], lengths[Wrap(k + 1)]));
            if (shape > kShapeTolerance) continue;

            int columns = v->symbolColumns;
            int rows = v->symbolRows;
            // The shorter track takes the smaller dimension.
            if (!v->IsSquare() && a < b) std::swap(columns, rows);
            if (VersionForDimensions(columns, rows, 1, nullptr) == nullptr) break;

            for (int j = 0; j < 4; ++j) result.quad.corners[j] = corners[Wrap(k + j)];
            result.quad.valid = 1;
            result.columns = columns;
            result.rows = rows;
            result.found = 1;
            return result;
        }
    }
    for (int k = 0; k < 4; ++k) result.quad.corners[k] = corners[k];
    result.found = 0;
    return result;
}

VXLine DatamatrixDetector::ExpandLine(VXPoint start, VXPoint end, VXPoint outward, int threshold, int polarity,
                                      float depth, VXImage* image) {
    VXLine unchanged;
    unchanged.start = start;
    unchanged.end = end;
    unchanged.valid = 0;
    const float length = VXDistanceBetweenTwoPoints(start, end);
    if (!(length > 0.0f) || !std::isfinite(depth)) return unchanged;
    const float ux = (end.x - start.x) / length;
    const float uy = (end.y - start.y) / length;

    std::vector<VXPoint> points;
    const int maxDepth = static_cast<int>(depth);
    for (int t = 0; static_cast<float>(t) < length; ++t) {
        const float bx = start.x - outward.x + t * ux;
        const float by = start.y - outward.y + t * uy;
        int k = maxDepth;
        while (k > 0 &&
               !InsideFrame(VXMakePoint(bx + k * outward.x, by + k * outward.y), image, -kEdgeMargin))
            --k;
        if (k <= 0 || !SymbolColour(image, bx, by, threshold, polarity)) continue;
        int s = 0;
        while (s < k && SymbolColour(image, bx + s * outward.x, by + s * outward.y, threshold, polarity)) ++s;
        if (s < k) {
            VXPoint p = VXMakePoint(bx + s * outward.x, by + s * outward.y);
            p.weight = static_cast<float>(s);
            p.valid = start.valid;
            points.push_back(p);
        }
    }
    if (static_cast<int>(points.size()) < kMinEdgePoints) return unchanged;
    VXLine fit = VXLineFromPointsArrayWithCorrection(&points, 0, kMinFitPoints, kFitDistance);
    if (fit.valid == 0) return unchanged;
    return fit;
}
