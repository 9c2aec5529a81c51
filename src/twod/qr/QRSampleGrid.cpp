// Sampling a QR symbol's module grid: the transform refined on the symbol's outer
// edges, the timing rows tracked module by module, and each cell of the alignment
// grid sampled through the transform of the four alignment patterns around it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXFloatKeys.h"
#include "core/VXGeometry.h"
#include "core/VXPointRun.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QRDecoder.h"
#include "twod/qr/QRDetector.h"

namespace {

// Fills the container's moduleGrid with grey values read at mapped module centres, and offers
// other ways to do so when a decode fails. SampleGrid chooses a starting transform, saves it in
// gridStart and samples; several of the other methods sample again from gridStart, so SampleGrid
// must run before them. They all go through SampleModules, whose QRGrid mode selects the steps and
// which overwrites the transform with the edge-fitted one; SetCornersFrom then derives the
// symbol's corners from that. Edge fits and timing tracks are kept with the inputs that produced
// them, so a rerun with equal inputs skips the image search.
constexpr int kMaxGrid = 7;
constexpr int kTimingThresholds = 5;  // the first five of QR_thresholds
constexpr int kRefineThresholds = 9;  // all of them
// In percent of the symbol's right side: the summed shift of three corners, bottom-right left out.
// With a side of 200 pixels the three may move just under 16 pixels in total.
constexpr float kRefineScoreLimit = 8.0f;
constexpr float kStrayPatternModules = 0.75f;  // how far a pattern may lie from the edges' grid point
constexpr float kRefindAllowance = 2.0f;       // modules around a grid point searched again
constexpr int kTimingLines = 4;
constexpr int kFinderSpan = 7;  // modules of a finder zone along a timing track
constexpr int kBestTrackScore = 14;  // a track with both finder zones' ends measured

// Far above kRefineScoreLimit, so a failed fit can never pass as a refinement.
constexpr float kNoEdgeFit = 100000.0f;  // the edge fit's score when no side fits

bool Finite(VXPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Compares bytes, not values; a mismatch only costs a repeated search.
bool SameBits(const TransformationMatrix& a, const TransformationMatrix& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const VXPoint& a, const VXPoint& b) { return VXSameBits(a.x, b.x) && VXSameBits(a.y, b.y); }

// The core probes work in pixel-index coordinates, where pixel (c, r) holds its
// value at (c, r); the detector in pixel-centre ones.
VXPoint ToIndex(VXPoint p) { return VXMakePoint(p.x - 0.5f, p.y - 0.5f); }
VXPoint ToCentre(VXPoint p) { return VXMakePoint(p.x + 0.5f, p.y + 0.5f); }

// Entries never written hold -1 in both coordinates and fail this test. So does a point at exactly
// 0.
bool Measured(VXPoint p) { return p.x > 0.0f && p.y > 0.0f; }

// Maps the module square of side n onto q, whose corners must come in the order top-left,
// top-right, bottom-right, bottom-left.
TransformationMatrix SquareTo(float n, const VXPoint* q) {
    return quadrilateralToQuadrilateral(0.0f, 0.0f, n, 0.0f, n, n, 0.0f, n, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x,
                                        q[2].y, q[3].x, q[3].y);
}

}  // namespace

// A transform passed in is changed in place by the sampling; with null, one is built from the
// finders and, if found, the alignment pattern.
void QRDetector::SampleGrid(TransformationMatrix* transform) {
    QRContainer& c = *container;
    const int n = std::clamp(c.dimension, 0, kQRMaxDimension);
    if (c.transposeOnly != 0) {
        // Starting b at a + 1 swaps each pair once; running over the full square would swap every
        // pair back.
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) std::swap(c.moduleGrid[a][b], c.moduleGrid[b][a]);
        return;
    }
    TransformationMatrix own;
    if (transform == nullptr) {
        VXFinder* f = c.finders.finders;
        if (c.alignment.found == -1) {
            own = CreateTransformMatrix(&f[0], &f[1], &f[2], nullptr, n);
        } else {
            VXPoint alignment = VXMakePoint(c.alignment.x, c.alignment.y);
            own = CreateTransformMatrix(&f[0], &f[1], &f[2], &alignment, n);
        }
        transform = &own;
    }
    // Saved before sampling, because QRsampleGrid may replace *transform with the edge-fitted one.
    // The flag and the stray count are reset here too, since SampleModules and DropStrayPatterns
    // update them for this symbol.
    gridStart = *transform;
    gridStartFitted = false;
    strayPatterns = 0;
    QRsampleGrid(*transform, c.version, c.transposeOnly);
    SetCornersFrom(*transform);
}

// Maps the corners of the module square clockwise from the top-left. It has to follow
// SampleModules, so that the corners reflect the refined transform.
void QRDetector::SetCornersFrom(const TransformationMatrix& transform) {
    QRContainer& c = *container;
    const float d = static_cast<float>(std::clamp(c.dimension, 0, kQRMaxDimension));
    const float corners[4][2] = {{0.0f, 0.0f}, {d, 0.0f}, {d, d}, {0.0f, d}};
    for (int k = 0; k < 4; ++k) {
        const VXPoint p = QRMapModule(transform, corners[k][0], corners[k][1]);
        c.corners[k].x = p.x;
        c.corners[k].y = p.y;
    }
}

// Samples every module through one transform instead of cell by cell: grid 1 refines it on the
// outer edges, grid 2 leaves it as built.
bool QRDetector::SampleWholeSymbol(int grid) {
    QRContainer& c = *container;
    // A count of 2 gives 2 by 2 grid points, three of them under finders, so exactly one alignment
    // pattern remains and it can serve as the transform's fourth point.
    if (c.isMicro != QRTypeStandard || c.transposeOnly != 0 || c.version.alignmentPatternCount != 2 ||
        c.alignment.found != 1 || (grid != 1 && grid != 2))
        return false;
    VXFinder* f = c.finders.finders;
    VXPoint alignment = VXMakePoint(c.alignment.x, c.alignment.y);
    TransformationMatrix transform = CreateTransformMatrix(&f[0], &f[1], &f[2], &alignment, c.dimension);
    if (SampleModules(transform, c.version, grid == 1 ? QRGrid::WholeRefined : QRGrid::Whole) < 0) return false;
    SetCornersFrom(transform);
    return true;
}

bool QRDetector::SampleWithoutEdgeFit() {
    QRContainer& c = *container;
    // Without an edge fit in the first sampling, this run would start from the same unrefined
    // transform again, so there is nothing new to try.
    if (c.isMicro != QRTypeStandard || c.transposeOnly != 0 || !gridStartFitted) return false;
    TransformationMatrix transform = gridStart;
    if (SampleModules(transform, c.version, QRGrid::CellsUnfitted) < 0) return false;
    SetCornersFrom(transform);
    return true;
}

bool QRDetector::SampleWithoutStrayPatterns() {
    QRContainer& c = *container;
    if (c.isMicro != QRTypeStandard || c.transposeOnly != 0 || c.version.alignmentPatternCount < 2) return false;
    TransformationMatrix transform = gridStart;
    // 0 means no pattern was dropped and -1 that nothing was sampled. Either way there is no new
    // reading to decode, though moduleGrid has been written over.
    if (SampleModules(transform, c.version, QRGrid::CellsWithoutStrays) <= 0) return false;
    SetCornersFrom(transform);
    return true;
}

// Builds the transform from the three finders alone, so a wrongly located alignment pattern cannot
// bend the reference against which the patterns are judged.
bool QRDetector::SampleFromFindersWithoutStrays() {
    QRContainer& c = *container;
    if (c.isMicro != QRTypeStandard || c.transposeOnly != 0 || c.version.alignmentPatternCount < 2) return false;
    VXFinder* f = c.finders.finders;
    TransformationMatrix transform = CreateTransformMatrix(&f[0], &f[1], &f[2], nullptr, c.dimension);
    if (SampleModules(transform, c.version, QRGrid::CellsFromFinders) <= 0) return false;
    SetCornersFrom(transform);
    return true;
}

// Each sampling overwrites moduleGrid, so every one is decoded before the next begins. The first
// success returns 1; after a 0 the grid holds whatever the last attempt left.
int QRDetector::DecodeSampled(QRDecoder& decoder) {
    if (decoder.Decode() != 0) return 1;
    if (SampleWithoutStrayPatterns() && decoder.Decode() != 0) return 1;
    for (int grid = 1; grid <= 2; ++grid)
        if (SampleWholeSymbol(grid) && decoder.Decode() != 0) return 1;
    return 0;
}

// Holds a single fit, reused only when image, polarity, transform, side and margin are all
// unchanged. If the result is kNoEdgeFit, refined stays unwritten, so the score must be tested
// before the corners are used.
float QRDetector::FitSymbolEdges(const TransformationMatrix& transform, float d, float m, VXPoint* refined) {
    const QRContainer& c = *container;
    KeptEdgeFit& k = keptEdgeFit;
    const bool same = k.kept && k.image == c.image && k.inverted == c.inverted && SameBits(k.transform, transform) &&
                      VXSameBits(k.side, d) && VXSameBits(k.margin, m);
    if (!same) {
        k.kept = true;
        k.image = c.image;
        k.inverted = c.inverted;
        k.transform = transform;
        k.side = d;
        k.margin = m;
        k.score = FitSymbolEdgesOnce(transform, d, m, k.refined);
    }
    // Corners are written only by a fit.
    if (k.score < kNoEdgeFit) std::copy(k.refined, k.refined + 4, refined);
    return k.score;
}

float QRDetector::FitSymbolEdgesOnce(const TransformationMatrix& transform, float d, float m, VXPoint* refined) {
    QRContainer& c = *container;
    // The search starts from a quadrilateral m modules outside the symbol, while the unexpanded
    // corners in plain serve to measure how far a fit has moved.
    VXPoint margin[4] = {QRMapModule(transform, -m, -m), QRMapModule(transform, d + m, -m),
                         QRMapModule(transform, d + m, d + m), QRMapModule(transform, -m, d + m)};
    const VXPoint plain[4] = {QRMapModule(transform, 0.0f, 0.0f), QRMapModule(transform, d, 0.0f),
                              QRMapModule(transform, d, d), QRMapModule(transform, 0.0f, d)};
    float bestScore = kNoEdgeFit;
    for (int k = 0; k < 4; ++k) {
        // One corner at infinity or NaN would spoil both the search and the score, so the fit is
        // given up before the image is read.
        if (!Finite(margin[k]) || !Finite(plain[k])) return bestScore;
        margin[k] = ToIndex(margin[k]);
    }
    // The same edges probed at every threshold: sampled once, read at each.
    VXQuad quads[kRefineThresholds];
    VXCommon2D::AlignBoundaryByProximity(margin, c.image, QR_thresholds, kRefineThresholds, c.inverted, quads);
    for (const VXQuad& q : quads) {
        if (q.valid != 1) continue;
        VXPoint aligned[4];
        for (int k = 0; k < 4; ++k) aligned[k] = ToCentre(q.corners[k]);
        // How far the fit moved the corners next to the top-left one, against the
        // symbol's side.
        const float score =
            100.0f *
            (VXDistanceBetweenTwoPoints(aligned[0], plain[0]) + VXDistanceBetweenTwoPoints(aligned[1], plain[1]) +
             VXDistanceBetweenTwoPoints(aligned[3], plain[3])) /
            VXDistanceBetweenTwoPoints(plain[1], plain[2]);
        // The strict comparison keeps the earlier threshold on a tie and also rejects a NaN score,
        // which a side of zero length can produce.
        if (score < bestScore) {
            bestScore = score;
            std::copy(aligned, aligned + 4, refined);
        }
    }
    return bestScore;
}

// One timing track: the module centres along row 6 (or column 6) at the threshold
// that measures it best, in pixel-centre coordinates, n of them; false without one.
int QRDetector::TrackTimingLine(bool row, TransformationMatrix& transform, VXPoint* track) {
    QRContainer& c = *container;
    const int n = c.dimension;
    // The modules between the two finder zones: 7 for n = 21, 11 for n = 25.
    const int count = n - 2 * kFinderSpan;
    if (count < 1) return 0;
    const VXFinder* f = c.finders.finders;
    // Finder 0 is the corner shared by both tracks. Finder 1 lies at the far end of the row and
    // finder 2 at the far end of the column, so second and side trade places between the two.
    const VXPoint first = ToIndex(f[0].point);
    const VXPoint second = ToIndex(row ? f[1].point : f[2].point);
    const VXPoint side = ToIndex(row ? f[2].point : f[1].point);
    // The centre of module n - 7, the near edge of the far finder zone. For n = 21 that is 14.5,
    // and the modules strictly between 6 and 14 are the 7 counted above.
    const float last = static_cast<float>(n) - 6.5f;
    const VXPoint from = ToIndex(QRMapModule(transform, 6.5f, 6.5f));
    const VXPoint to = ToIndex(row ? QRMapModule(transform, last, 6.5f) : QRMapModule(transform, 6.5f, last));
    // The walks see nothing of the points but their positions.
    const VXPoint ends[5] = {first, second, side, from, to};
    // Row and column have separate slots, so tracking one does not discard the other.
    KeptTrack& kept = keptTracks[row ? 0 : 1];
    bool same = kept.kept && kept.image == c.image && kept.inverted == c.inverted && kept.dimension == n;
    for (int i = 0; i < 5 && same; ++i) same = SameBits(kept.ends[i], ends[i]);
    if (!same) {
        kept.kept = true;
        kept.image = c.image;
        kept.inverted = c.inverted;
        kept.dimension = n;
        std::copy(ends, ends + 5, kept.ends);
        kept.result = TrackTimingLineFrom(ends, kept.track);
    }
    // A failure is kept as well and is not searched for again; track is then left unwritten.
    if (kept.result != 0) std::copy(kept.track, kept.track + n, track);
    return kept.result;
}

// At each threshold the walk guided by the finders is tried first, and the plain walk between from
// and to only when that does not give exactly count points. The best-scoring threshold supplies
// the track.
int QRDetector::TrackTimingLineFrom(const VXPoint* ends, VXPoint* track) {
    QRContainer& c = *container;
    const int n = c.dimension;
    const int count = n - 2 * kFinderSpan;
    const VXPoint first = ends[0], second = ends[1], side = ends[2], from = ends[3], to = ends[4];

    // Equal to n + 1, which leaves room for a point per module, finder zones included.
    const size_t blockSize = static_cast<size_t>(count) + 15;
    std::vector<VXPoint> best;
    bool bestUniversal = false;
    int bestScore = 0;
    // A later threshold replaces the best track only with a higher score: once a track
    // has the highest there is, no other can.
    for (int t = 0; t < kTimingThresholds && bestScore < kBestTrackScore; ++t) {
        std::vector<VXPoint> block(blockSize, VXMakePoint(-1.0f, -1.0f));
        bool universal = false;
        int k = VXCommon2D::GetTrackingPoints(c.image, first, second, side, QR_thresholds[t], count, kTimingLines,
                                              block.data());
        if (k != count) {
            // Wipes what the first walk left behind, so that stale points are not scored as
            // measured ones.
            std::fill(block.begin(), block.end(), VXMakePoint(-1.0f, -1.0f));
            universal = true;
            float ok = 0.0f;
            k = VXCommon2D::GetTrackingPointsUniversal(from, to, 0.5f, count, &ok, block.data(), c.image,
                                                       QR_thresholds[t], c.inverted == 1 ? 1 : 0);
            // Only a full track tells which module each point belongs to.
            if (ok == 0.0f || k != count) k = 0;
        }
        if (k == 0) continue;
        // A full track starts at 10 and gains 2 for each of two entries that were measured. Index
        // k + 8 equals n - 6, which is 15 for n = 21, inside the far finder zone.
        int score = kBestTrackScore - 4;
        if (block[0].x > -1.0f) score += 2;
        if (block[static_cast<size_t>(k) + 8].x > -1.0f) score += 2;
        // Only a higher score replaces the best, so among equals the earliest threshold stays.
        // After the swap block holds the old best, which is thrown away with this pass.
        if (score > bestScore) {
            bestScore = score;
            best.swap(block);
            bestUniversal = universal;
        }
    }
    if (bestScore == 0) return 0;

    // The two walks lay out their points differently: the plain one puts the first timing module
    // at index 0, the finder-guided one puts module 0 there. Both end as n entries indexed by
    // module, as 7 + 7 + 7 = 21.
    if (bestUniversal) {
        // The timing modules, extended over the finder zones on the fitted spacing.
        std::copy(best.begin(), best.begin() + count, track);
        VXExpandLinePoints(track, count, kFinderSpan, kFinderSpan, 0);
    } else {
        std::copy(best.begin(), best.begin() + n, track);
    }
    // Unmeasured entries are not shifted, otherwise -1 would become -0.5 and lose its meaning as a
    // marker.
    for (int i = 0; i < n; ++i)
        if (Measured(track[i])) track[i] = ToCentre(track[i]);
    return 1;
}

// Reduces the number of dropped patterns to plain success, 0, or -1 when nothing was sampled. The
// last parameter is ignored.
int QRDetector::QRsampleGrid(TransformationMatrix& transform, Version version, int) {
    return SampleModules(transform, version, QRGrid::Cells) < 0 ? -1 : 0;
}

// Compares each found pattern with the place the transform gives its grid point and marks distant
// ones as not found. The marks stay in the container and affect later samplings by cells. The
// result counts this call's drops, whereas strayPatterns adds up over calls until SampleGrid
// resets it.
int QRDetector::DropStrayPatterns(const TransformationMatrix& transform, int count, bool refind) {
    QRContainer& c = *container;
    const int* coord = c.version.alignmentPatternCenters;
    int dropped = 0;
    for (int col = 0; col < count; ++col) {
        for (int row = 0; row < count; ++row) {
            // These three grid points lie under the finders, so their entries are neither dropped
            // nor searched again.
            const bool corner =
                (col == 0 && row == 0) || (col == count - 1 && row == 0) || (col == 0 && row == count - 1);
            VXQRAlign& a = c.alignments[col * kMaxGrid + row];
            if (corner || (a.found != 1 && !refind)) continue;
            const float u = static_cast<float>(coord[col]) + 0.5f, v = static_cast<float>(coord[row]) + 0.5f;
            const VXPoint p = QRMapModule(transform, u, v);
            // The module size is measured at this very point, averaged over both directions, so
            // the tolerance follows perspective across the symbol. At 4 pixels a module, a pattern
            // may lie up to 3 pixels away.
            const float module = (VXDistanceBetweenTwoPoints(p, QRMapModule(transform, u + 1.0f, v)) +
                                  VXDistanceBetweenTwoPoints(p, QRMapModule(transform, u, v + 1.0f))) /
                                 2.0f;
            const auto near = [&](float x, float y) {
                return VXDistanceBetweenTwoPoints(p, VXMakePoint(x, y)) <= kStrayPatternModules * module;
            };
            if (a.found == 1) {
                if (near(a.x, a.y)) continue;
                a.found = -1;
                ++dropped;
                ++strayPatterns;
            }
            // Converting a non-finite coordinate to int is undefined, hence the check before the
            // casts. Writing the size test as a negation also rejects NaN.
            if (!refind || !Finite(p) || !(module > 0.0f)) continue;
            // Searched again where the transform puts it, in a window too small to
            // hold another blob first.
            const VXQRAlign again = FindAlignmentInRegion(c.moduleSize, static_cast<int>(p.x),
                                                          static_cast<int>(p.y), kRefindAllowance);
            // The new find must pass the same distance test, or another stray could take the
            // dropped one's place.
            if (again.found == 1 && near(again.x, again.y)) RecordAlignment(again, &a);
        }
    }
    return dropped;
}

// Returns the number of stray patterns dropped, or -1 if version or size rule out sampling. The
// transform is in and out: after an accepted edge fit the caller gets the refined one.
int QRDetector::SampleModules(TransformationMatrix& transform, const Version& version, QRGrid grid) {
    const bool refine = grid != QRGrid::Whole && grid != QRGrid::CellsUnfitted;
    const bool byCells = grid == QRGrid::Cells || grid == QRGrid::CellsWithoutStrays ||
                         grid == QRGrid::CellsFromFinders || grid == QRGrid::CellsUnfitted;
    QRContainer& c = *container;
    const int n = std::clamp(c.dimension, 0, kQRMaxDimension);
    // Cleared first, so modules that are skipped below, or an early return, leave 0 rather than
    // values of an earlier sampling.
    for (int a = 0; a < n; ++a) std::fill(c.moduleGrid[a], c.moduleGrid[a] + n, uint8_t{0});
    if (version.number < 1 || n < 21) return -1;
    const float d = static_cast<float>(n);

    // Refine the transform on the symbol's outer edges, searched from a margin of
    // about a module around it, when that moves the corners little.
    VXPoint refined[4];
    // The margin grows with the symbol: d / 21 is 1 module for n = 21 and about 2.1 for n = 45.
    const bool edgeFitted = refine && FitSymbolEdges(transform, d, d / 21.0f, refined) < kRefineScoreLimit;
    if (edgeFitted) transform = SquareTo(d, refined);
    // Set by the ordinary mode alone, because SampleWithoutEdgeFit asks whether that first
    // sampling was refined, not a later rerun.
    if (grid == QRGrid::Cells) gridStartFitted = edgeFitted;
    const int count = std::clamp(version.alignmentPatternCount, 0, kMaxGrid);
    // A pattern found far from where the edges put its grid point is another blob
    // the search met first: its cells are sampled as if it were missing.
    int dropped = 0;
    // Without an edge fit there is no independent reference to judge the patterns by, so none is
    // dropped and the caller sees 0.
    if (grid == QRGrid::CellsWithoutStrays && edgeFitted) dropped = DropStrayPatterns(transform, count, false);
    // Only once a stray shows that the search was misled are the grid points without a
    // pattern looked at again.
    if (grid == QRGrid::CellsFromFinders) {
        dropped = DropStrayPatterns(transform, count, false);
        // Counts strays since SampleGrid, including those an earlier mode already dropped, so the
        // second search also runs when the call just above finds nothing new.
        if (strayPatterns > 0) {
            DropStrayPatterns(transform, count, true);
            dropped = strayPatterns;
        }
    }

    VXPoint rowTrack[kQRMaxDimension];
    VXPoint columnTrack[kQRMaxDimension];
    // Both tracks are needed. If either fails, no module is shifted and neither array may be read.
    const bool tracked =
        TrackTimingLine(true, transform, rowTrack) != 0 && TrackTimingLine(false, transform, columnTrack) != 0;
    if (tracked) c.timingTracked = true;
    // How far the tracks move a module: more for larger modules, and for small
    // symbols, whose finder geometry fits them less closely.
    float weight = c.moduleSize / 30.0f;
    if (n < 50) weight *= 2.0f;
    if (n >= 101) weight *= 0.5f;
    weight = std::min(weight, 1.0f);

    const int* coord = version.alignmentPatternCenters;
    // Three pattern coordinates give 2 by 2 cells; with fewer than two, one cell covers the whole
    // symbol.
    const int cells = count >= 2 ? count - 1 : 1;
    for (int q = 0; q < cells; ++q) {
        // The outer cells reach to the symbol's border, so the cells cover each module exactly
        // once. With centres 6, 22 and 38 and n = 45 the rows split into 0 to 21 and 22 to 44.
        const int rowFrom = q == 0 ? 0 : coord[q];
        const int rowTo = q == cells - 1 ? n : coord[q + 1];
        for (int p = 0; p < cells; ++p) {
            const int columnFrom = p == 0 ? 0 : coord[p];
            const int columnTo = p == cells - 1 ? n : coord[p + 1];
            TransformationMatrix cell = transform;
            int c0, r0, c1, r1, threshold;
            // The cell keeps the overall transform unless four found patterns are available. The
            // outputs are set only when the result is 1.
            if (byCells && count >= 2 && FindClosestRect(p, q, &c0, &r0, &c1, &r1, &threshold, count) == 1) {
                const VXQRAlign& a00 = c.alignments[c0 * kMaxGrid + r0];
                const VXQRAlign& a10 = c.alignments[c1 * kMaxGrid + r0];
                const VXQRAlign& a11 = c.alignments[c1 * kMaxGrid + r1];
                const VXQRAlign& a01 = c.alignments[c0 * kMaxGrid + r1];
                const float x0 = static_cast<float>(coord[c0]) + 0.5f, x1 = static_cast<float>(coord[c1]) + 0.5f;
                const float y0 = static_cast<float>(coord[r0]) + 0.5f, y1 = static_cast<float>(coord[r1]) + 0.5f;
                cell = quadrilateralToQuadrilateral(x0, y0, x1, y0, x1, y1, x0, y1, a00.x, a00.y, a10.x, a10.y, a11.x,
                                                    a11.y, a01.x, a01.y);
                // Each such cell overwrites this, so the last one's threshold remains in the
                // container after sampling.
                c.threshold = threshold;
            }
            const TransformationMatrix inverse = inverseMatix(cell);
            // Shift of a module centre towards where the timing track saw it.
            auto shift = [&](const VXPoint* track, int index, bool alongX) {
                // Tested before the entry is read, since the arrays may be unfilled without a
                // track.
                if (!tracked) return 0.0f;
                const VXPoint t = track[index];
                if ((index < kFinderSpan || index >= n - kFinderSpan) && !Measured(t)) return 0.0f;
                const VXPoint back = QRMapModule(inverse, t.x, t.y);
                // The tracked pixel is mapped back to module coordinates and compared with the
                // nominal centre. If module 10 comes back at 10.8, with a weight of 0.4, the shift
                // is 0.4 * (10.8 - 10.5) = 0.12 modules.
                const float s = weight * ((alongX ? back.x : back.y) - (static_cast<float>(index) + 0.5f));
                return std::isfinite(s) ? s : 0.0f;
            };
            float dy[kQRMaxDimension];
            // The column track corrects y for each row and the row track x for each column, so a
            // module's shift combines one value from each.
            for (int b = rowFrom; b < rowTo; ++b) dy[b] = shift(columnTrack, b, false);
            for (int a = columnFrom; a < columnTo; ++a) {
                const float dx = shift(rowTrack, a, true);
                for (int b = rowFrom; b < rowTo; ++b) {
                    const VXPoint p =
                        QRMapModule(cell, static_cast<float>(a) + 0.5f + dx, static_cast<float>(b) + 0.5f + dy[b]);
                    // Nowhere (a degenerate transform) the cell stays 0.
                    if (!Finite(p)) continue;
                    // Adding 0.5 rounds to the nearest grey level. The grid is indexed by column
                    // first, then row.
                    c.moduleGrid[a][b] = static_cast<uint8_t>(ModuleGrey(p) + 0.5f);
                }
            }
        }
    }
    return dropped;
}

// Picks four found patterns, the corners of an upright rectangle in the pattern grid, to carry the
// cell's transform. Returns 1 with the corner indices and their mean threshold, or -1 with the
// outputs untouched.
int QRDetector::FindClosestRect(int column, int row, int* c0, int* r0, int* c1, int* r1, int* threshold, int count) {
    const QRContainer& c = *container;
    count = std::clamp(count, 0, kMaxGrid);
    auto found = [&](int col, int r) { return c.alignments[col * kMaxGrid + r].found > 0; };
    auto complete = [&](int a0, int b0, int a1, int b1) {
        return found(a0, b0) && found(a1, b0) && found(a0, b1) && found(a1, b1);
    };

    // The smallest rectangle around the cell; one of a single grid step is final.
    int best[4] = {-1, -1, -1, -1};
    int bestArea = 0;
    // The loops start at the cell's own corners and move outwards, so a complete cell is met first
    // with area 1 and ends the search at once.
    for (int a0 = std::min(column, count - 1); a0 >= 0 && bestArea != 1; --a0)
        for (int b0 = std::min(row, count - 1); b0 >= 0 && bestArea != 1; --b0)
            for (int a1 = std::max(column + 1, a0 + 1); a1 < count && bestArea != 1; ++a1)
                for (int b1 = std::max(row + 1, b0 + 1); b1 < count && bestArea != 1; ++b1) {
                    const int area = (a1 - a0) * (b1 - b0);
                    if ((best[0] >= 0 && area >= bestArea) || !complete(a0, b0, a1, b1)) continue;
                    best[0] = a0, best[1] = b0, best[2] = a1, best[3] = b1;
                    bestArea = area;
                }

    // With a corner of the cell missing, rectangles that do not enclose it compete too, and the
    // winner replaces the enclosing one.
    if (bestArea != 1) {
        // Any rectangle not much larger whose corners lie nearest the cell's.
        int nearest[4] = {-1, -1, -1, -1};
        float nearestDistance = 0.0f;
        // An enclosing rectangle of area 2 admits areas up to 8; 0 means no limit until a first
        // rectangle is found.
        int limitArea = best[0] >= 0 ? 4 * bestArea : 0;
        const float cx = static_cast<float>(column), cy = static_cast<float>(row);
        for (int a0 = 0; a0 < count; ++a0)
            for (int b0 = 0; b0 < count; ++b0)
                for (int a1 = a0 + 1; a1 < count; ++a1)
                    for (int b1 = b0 + 1; b1 < count; ++b1) {
                        const int area = (a1 - a0) * (b1 - b0);
                        if (limitArea > 0 && area > limitArea) continue;
                        if (!complete(a0, b0, a1, b1)) continue;
                        const float fa0 = static_cast<float>(a0), fb0 = static_cast<float>(b0);
                        const float fa1 = static_cast<float>(a1), fb1 = static_cast<float>(b1);
                        // Sums the distances between matching corners. For cell (1, 1), a
                        // rectangle stretched from (1, 1) to (2, 3) scores 0 + 0 + 1 + 1 = 2,
                        // while the neighbouring cell at (2, 1) scores 4, so the stretched one
                        // wins.
                        const float distance = VXDistanceBetweenTwoPoints(cx, cy, fa0, fb0) +
                                               VXDistanceBetweenTwoPoints(cx + 1.0f, cy, fa1, fb0) +
                                               VXDistanceBetweenTwoPoints(cx, cy + 1.0f, fa0, fb1) +
                                               VXDistanceBetweenTwoPoints(cx + 1.0f, cy + 1.0f, fa1, fb1);
                        if (nearest[0] >= 0 && !(distance < nearestDistance)) continue;
                        nearest[0] = a0, nearest[1] = b0, nearest[2] = a1, nearest[3] = b1;
                        nearestDistance = distance;
                        // The limit follows the rectangle chosen last, so it can rise as well as
                        // fall during the search.
                        limitArea = 4 * area;
                    }
        if (nearest[0] >= 0) std::copy(nearest, nearest + 4, best);
    }

    if (best[0] < 0) return -1;
    *c0 = best[0];
    *r0 = best[1];
    *c1 = best[2];
    *r1 = best[3];
    // Integer mean of the thresholds at which the four patterns were found: 128, 168, 128 and 128
    // give 552 / 4 = 138.
    const int sum =
        c.alignments[best[0] * kMaxGrid + best[1]].threshold + c.alignments[best[2] * kMaxGrid + best[1]].threshold +
        c.alignments[best[0] * kMaxGrid + best[3]].threshold + c.alignments[best[2] * kMaxGrid + best[3]].threshold;
    *threshold = sum / 4;
    return 1;
}
