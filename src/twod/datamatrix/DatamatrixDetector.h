// Locating a Data Matrix symbol in a candidate region: its boundary grown and pushed
// out to the symbol's edge, then the module counts of its four sides, which name the
// size and the corner where the two clock tracks meet.
#pragma once

#include <optional>
#include <vector>

#include "core/VXImage.h"
#include "core/VXTypes.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXCommon2D.h"
#include "twod/VXGridAnalysis.h"
#include "twod/datamatrix/DatamatrixContainer.h"

class DatamatrixDetector {
public:
    DatamatrixDetector() = default;
    explicit DatamatrixDetector(DatamatrixContainer* container) : container(container) {}

    // The symbol at one grey threshold. On success corner 1 is where the clock tracks
    // meet and corner 3 the corner of the solid L; `columns` run along corner 0 ->
    // corner 1. Writes the container's polarity (and, for a rectangle, whether it is
    // seen mirrored) only on success. The third argument takes no part. With
    // `acrossData` the growths take the symbol's outline whatever its data (see
    // VXGrowthAcrossData); without, AcrossDataDiffers() tells afterwards whether that
    // would have grown them otherwise. With `passedOver`, a dark square closed by the
    // frame's edge that the growth gave up for a light one inside it is written there,
    // as grown (see VXCommon2D::DetectBoundaries; LocatePassedOver locates it).
    Boundary2DResult DetectBoundaries(int threshold, int boundaryMode, int, bool acrossData = false,
                                      Boundary2DResult* passedOver = nullptr);
    // The dark square closed by the frame's edge that the last detection, at this
    // threshold, passed over, located as that detection locates its own (only when
    // it shows the solid L, ShowsSolidL: `found` 0 otherwise); when its
    // fitted sides locate nothing, they are pushed out to the symbol's edge as the
    // sides of a square not fitted are. The fit of a side on a clock track probes it
    // every few pixels: where that is an even number of modules (96 x 96 at 3, 4 and
    // 6 px a module), every probe meets a light module of the track and the side is
    // fitted a module inside.
    Boundary2DResult LocatePassedOver(Boundary2DResult grown, int threshold);
    bool AcrossDataDiffers() const { return container->across.differs; }
    // The growth once more when its start square already holds the symbol, so that no
    // side of it can move: from a small square around the part of the start square
    // that looks most like a matrix symbol. `found` 0 when that is not the case or
    // the growth fails again.
    Boundary2DResult RestartGrowth(int threshold, int boundaryMode);
    // The symbol at one grey threshold (as DetectBoundaries) grown from a small square
    // around where the whole region looks most like a matrix symbol: for a region
    // whose middle lies on something else (a barcode beside the symbol, the edge of
    // its label) or on blank ground. Only on the finest level, where the modules of a
    // symbol the localiser did not centre on are still a few pixels wide, and never on
    // the region of the whole frame, which holds a symbol only by chance.
    Boundary2DResult DetectAwayFromMiddle(int threshold, int boundaryMode);
    // `region` turned by an eighth of a turn about its middle, angle and corners, when
    // its angle lies near a diagonal of a symbol's grid (within 10 degrees of 45 or
    // 135) and no side is longer than 432 px; false, `turned` untouched, for any other
    // region.
    static bool TurnedRegion(const VXRegion& region, VXRegion* turned);
    // Whether `region` is the whole region of interest of `image` (within a pixel, at
    // angle 0): the localiser's region of the whole frame, or the one the whole-frame
    // pass reads, whose angle no gradient of a symbol gave.
    static bool SpansRegionOfInterest(const VXRegion& region, const VXImage* image);
    // The outlines grown in this attempt whose sides were fitted, or too short to be
    // counted, and that located nothing: their sides pushed out to the symbol's edge
    // and counted down to a shorter side; those located, in the order grown. Forgets
    // the outlines.
    struct AtThreshold {
        Boundary2DResult boundary;
        int threshold;
        bool shortSides;  // kept, or located, for sides too short to count
    };
    std::vector<AtThreshold> LocateUnlocated();
    // Pushes each side out to the symbol's edge (when `refitEdges` is set) and counts
    // the modules along the sides, moving them up to 8 pixels into the symbol.
    Boundary2DResult CorrectBoundaries(VXQuad boundary, int threshold, int polarity, int refitEdges);
    // The side start-end moved out to the outermost pixels of the symbol's colour met
    // within `depth` pixels along the unit vector `outward`; the side itself (valid 0)
    // when too few such pixels fit a line.
    VXLine ExpandLine(VXPoint start, VXPoint end, VXPoint outward, int threshold, int polarity, float depth,
                      VXImage* image);
    // An outline with a corner within a pixel of the frame's edge, or beyond it: a
    // growth closed there by the frame's edge, which stands for a margin of either
    // colour. That is a symbol flush with the frame, or a growth that ran through a
    // textured ground to the edge.
    static bool ClosedByFrameEdge(const VXQuad& quad, const VXImage* image);
    // Of the grown outline `quad` (corners in order round it), two neighbouring sides
    // of the symbol's colour a pixel inside them and the two facing them not: the
    // solid L of a Data Matrix and its clock tracks.
    static bool ShowsSolidL(const VXQuad& quad, VXImage* image, int threshold, int polarity);
    // The cell of the quadrilateral `area` (pixel-index corners, opposite sides
    // parallel) where colour changes across rows and down columns are both most
    // frequent, as its centre and side; false when no cell inside the image changes
    // colour often enough both ways. Cells of about 12 pixels, at least 4 and at most
    // `maxCells` along each side, each read on a lattice of at most 8 x 8 nearest
    // pixels, dark below `threshold`.
    static bool Strongest2DEvidence(VXImage* image, const VXPoint* area, int threshold, int maxCells, VXPoint* centre,
                                    float* side);
    // The centre and side Strongest2DEvidence reports for its best cell `best` (row-major
    // among cellsX x cellsY cells of steps `ex`, `ey` from `origin`): the scores of the
    // best cell and its neighbours of at least `least` changes weigh the cell centres.
    static void EvidenceCentre(const std::vector<int>& scores, int cellsX, int cellsY, int best, int least,
                               VXPoint origin, VXPoint ex, VXPoint ey, VXPoint* centre, float* side);

    // The symbol at one grey threshold (as DetectBoundaries) grown once more from the
    // middle of the first outline this attempt grew, turned to the orientation of the
    // grid inside that outline (GridOrientation): for a symbol tilted away from the
    // region's angle, whose growth at that angle stops on the square around it and
    // lays its sides across its corners. Only on the finest level, and only when the
    // grid is turned from the region's angle by a few degrees at least; `found` 0
    // otherwise.
    Boundary2DResult DetectAtGridOrientation(int threshold, int boundaryMode);
    // The attempt starts afresh: no outline grown yet.
    void ForgetGrown() { firstGrown_.reset(); }
    // The orientation, as an angle of the image's gradients modulo a quarter turn, of
    // the grid of modules in the bounding box of `quad`: false when its gradients do
    // not agree on one.
    static bool GridOrientation(VXImage* image, const VXQuad& quad, float* angle);

    // Releases what the detector keeps from one boundary to the next.
    void ReleaseMemos() {
        gridCounts_.Release();
        boundarySides_.Release();
    }
    void ForgetUnlocated() { std::vector<AtThreshold>().swap(unlocated_); }

    DatamatrixContainer* container = nullptr;  // not owned

private:
    // A grown boundary made a located symbol: its sides pushed out and counted, or (when
    // that fails on an aligned boundary) its grid analysed.
    Boundary2DResult Located(Boundary2DResult grown, int threshold);
    // The counted outline `corrected` of `grown` as a located symbol; the container
    // takes its polarity and (for a rectangle) its mirroring.
    Boundary2DResult Accepted(const Boundary2DResult& grown, Boundary2DResult corrected);
    // CorrectBoundaries with sides as short as `minSide` counted; `shortSides`, when
    // given, is set when only sides shorter than that (but not than the last look's
    // minimum) kept them from being counted.
    Boundary2DResult CountedBoundaries(VXQuad boundary, int threshold, int polarity, int refitEdges, float minSide,
                                       bool* shortSides);
    void KeepUnlocated(const Boundary2DResult& grown, int threshold, bool shortSides);
    // Located, but for an outline grown across the symbol's data that is neither closed
    // by the frame's edge nor shows the L (ShowsSolidL): `found` 0 without locating it.
    Boundary2DResult LocatedOutline(Boundary2DResult grown, int threshold);
    // The share of side k of `quad`, a pixel inside it, of the symbol's colour.
    static float SideShare(const VXQuad& quad, int k, VXImage* image, int threshold, int polarity);
    // The growth from a square of side `side` centred on `centre`, with the region's
    // reach and its angle (or `angle`, when given), taking the symbol's data as
    // `acrossData` says.
    Boundary2DResult GrowFrom(VXPoint centre, float side, int threshold, int polarity,
                              VXGrowthAcrossData* acrossData, const float* angle = nullptr);

    // The grids counted in this attempt: its thresholds often find one boundary again.
    VXGridCountMemo gridCounts_;
    // The sides of the square grown last in this attempt: its thresholds often grow it again.
    VXBoundarySides boundarySides_;
    // The outline grown first in this attempt, where a growth succeeded.
    std::optional<VXQuad> firstGrown_;
    // What LocateUnlocated looks at.
    std::vector<AtThreshold> unlocated_;
};
