// Locating a QR symbol in the image and sampling its module grid into the container:
// measuring the finder triplet, estimating and confirming the version, finding the
// alignment patterns and sampling module centres through local transforms.
//
// Image positions are in pixel-centre coordinates, as the finder search gives them:
// pixel (c, r) covers [c, c + 1) x [r, r + 1). Module space puts module (a, b) at
// [a, a + 1) x [b, b + 1).
#pragma once

#include <algorithm>

#include "core/TransformationMatrix.h"
#include "core/VXBilinear.h"
#include "core/VXTypes.h"
#include "twod/Boundary2DResult.h"
#include "twod/qr/QRContainer.h"

// The image position of a module-space point.
inline VXPoint QRMapModule(const TransformationMatrix& t, float x, float y) {
    float xy[2] = {x, y};
    transformPoints(xy, 2, t);
    VXPoint p;
    p.x = xy[0];
    p.y = xy[1];
    return p;
}

// A module size or radius times `factor` as a step count: none for a non-finite or
// non-positive value, and no more than a thousand-pixel module gives.
inline int QRStepsFor(float value, float factor) {
    const float v = value * factor;
    if (!(v > 0.0f)) return 0;
    return static_cast<int>(std::min(v, factor * 1000.0f));
}

// One Micro QR format: symbol number 0 to 7 (M1, M2-L, M2-M, M3-L, M3-M, M4-L, M4-M,
// M4-Q; -1 when none matched) and mask reference 0 to 3.
struct QRMicroFormat {
    int symbolNumber = -1;
    int mask = 0;
};

// Modules per side by Micro QR symbol number.
constexpr int MICRO_QR_DIMENSIONS[8] = {11, 13, 13, 15, 15, 17, 17, 17};

class QRDecoder;

class QRDetector {
public:
    explicit QRDetector(QRContainer* container) : container(container) {}

    // Triplet road: 1 when a grid was sampled, 0 when the triplet is rejected.
    int DetectByTriplet();
    // Micro QR from the container's one finder: 1 when a grid was sampled and the
    // symbol outline is square, else 0.
    int DetectMicroFromFinder();
    // The same with the finder's corners placed where its outer edges cross half way
    // from dark to light, for a finder whose edge samples blur moved inwards.
    int DetectMicroOnEdgeCrossings();
    // QR or Micro QR from a located outline: 0 nothing decoded, 1 QR, 2 Micro QR.
    int DetectByBoundary(Boundary2DResult& boundary);

    // Micro QR: the finder's four outer corners and angle; 0, or -1 when none found.
    int CalculateFinderCorners(VXFinder* finder);
    // The finder transform: module square (0.01, 0.01)-(6.99, 6.99) to the four corners.
    static TransformationMatrix MicroFinderTransform(const VXQuad& corners);
    // Turns the finder's corners `microOrientation` times (corner 0 takes corner 1).
    void RotateMicroFinderCorners();
    // Reads the format ring through `transform` and selects the format, writing
    // microOrientation and transposeOnly; symbolNumber -1 when none matched.
    QRMicroFormat SampleAndSelectFormatMicroQR(TransformationMatrix transform);
    static int SelectBestFormatMicroQR(const int* ring, QRMicroFormat* format, int* orientation, int* mirrored);
    static int GetFormatForOrientationMicroQR(const int* ring, int orientation);
    static int FormatInformation_getProvFormatInformation_MicroQR(const int* words, int count, QRMicroFormat* format,
                                                                  int* index, int* mirrored);
    // Samples the Micro QR grid (rows and columns 0 to n) and the corners; null
    // rebuilds the finder transform from the turned corners. -1 for a bad version.
    int SampleGridMicroQR(TransformationMatrix* transform);
    int QRsampleGridMicro(TransformationMatrix transform, Version version, int given);

    // Angles of the lines from finder 1 and from finder 2 to finder 0.
    void CalculateTripletAngles();
    // Mean of the six module sizes measured through the three finders towards the
    // other two; 0 when one measurement fails.
    float TripletModuleSize();
    // Module size along one ray through a finder, by its 1:1:3:1:1 runs; 0 on failure.
    float GetFinderModuleSize(VXPoint start, int maxSteps, float angle, int threshold);
    // Dimension from the finder distances and module sizes, confirmed from the version
    // information from version 7 on: 21 to 177, or 0.
    int GetDimension(float moduleSize);
    // The version read from either version block through the finder transform of that
    // version, when within 1 of `version`; else -1.
    int ConfirmVersion(int version, VXFinder* f0, VXFinder* f1, VXFinder* f2);
    // Module space to image: from the three finder centres and the bottom-right
    // alignment pattern, or, without one, from the finders' measured edges.
    TransformationMatrix CreateTransformMatrix(VXFinder* f0, VXFinder* f1, VXFinder* f2, VXPoint* alignment,
                                               int dimension);
    // Outer edge points of a finder on both sides of (x, y) along `angle`; a weight,
    // or -1 (the points untouched) on failure.
    float GetFinderEdgePoints(float x, float y, int reach, float angle, VXPoint* forward, VXPoint* backward);
    static float GetEqualRunsScore(float a, float b, float c);

    // Alignment patterns across the alignment grid, predicted from their found
    // neighbours or through `transform` (null: the finder transform).
    void FindAlignPatterns(int count, TransformationMatrix* transform);
    VXQRAlign FindAlignmentInRegion(float moduleSize, int x, int y, float allowance);
    VXQRAlign FindAlign(int startX, int startY, int width, int height, float moduleSize);
    VXQRAlign HandlePossibleCenterAlign(int* runs, int row, int endX);
    float CrossCheckVerticalAlign(int row, int column, int maxCount, int originalTotal, int* runs);
    float CrossCheckAngledAlign(float centreY, float centreX, int maxCount, int directions);
    // The angled check of a candidate centre over sixteen directions, walked once per
    // distinct centre (maximum run, threshold, colour) of the container's image and
    // read back after; sets lastModuleSize as the check does.
    float AngledCheckOutcome(float centreY, float centreX, int maxCount);
    static int FoundPatternCrossAlign(const int* runs, float moduleSize);
    static int AboutEquals(const VXQRAlign& align, float moduleSize, float y, float x);
    float GetAlignModuleSize(float x, float y, int threshold, float angle);

    // Samples every module centre into moduleGrid and sets the symbol's corners;
    // with transposeOnly set, only transposes the grid.
    void SampleGrid(TransformationMatrix* transform);
    // The sampler; may replace `transform` by one refined on the symbol's edges.
    // -1 for an invalid version.
    int QRsampleGrid(TransformationMatrix& transform, Version version, int transposeOnly);
    // Versions 2 to 6 sample every module through the one rectangle of the three
    // finder corners and the alignment pattern, and the corners come from the finders'
    // edges, which blur and perspective move. When that grid does not decode, grid 1
    // samples the whole symbol through the finder centres and the alignment pattern
    // refined on the symbol's outer edges, grid 2 through them alone. False when the
    // symbol has no such grid (no alignment pattern found, or another version).
    bool SampleWholeSymbol(int grid);
    // The grid sampled cell by cell once more, with the alignment patterns that lie
    // farther than about 0.75 module from where the transform fitted to the symbol's
    // edges puts their grid points taken as not found. False when there is no such
    // pattern (or no fitted transform), so that the grid would be the same.
    bool SampleWithoutStrayPatterns();
    // The first grid sampled once more as the finders (and alignment patterns) place
    // it, without the fit to the symbol's outer edges. The fit is judged by the three
    // corners the finders fix; the fourth it may move by most of a module where it
    // cannot see the symbol's edge: on a symbol flush with the frame the margin it
    // searches from lies beyond the last pixel. False when the first grid was not
    // fitted, so that the grid would be the same.
    bool SampleWithoutEdgeFit();
    // The grid sampled cell by cell from the finders alone (fitted to the symbol's
    // edges where they are seen), with the alignment patterns that lie farther than
    // about 0.75 module from where that transform puts their grid points taken as not
    // found, and each grid point then without a pattern searched again close around
    // it. Small modules make the data hold many blobs that pass for a pattern, which
    // the search over a wide window can meet first; a first grid steered by a stray
    // bottom-right pattern is fitted nowhere, so the patterns it would judge by cannot
    // be told apart. False when no pattern was taken as stray, by this look or an
    // earlier one of the same symbol (the grid would be the first).
    bool SampleFromFindersWithoutStrays();
    // Decodes the sampled grid and, when it does not decode, the other grids of the
    // symbol; 1 when one decodes.
    int DecodeSampled(QRDecoder& decoder);
    // The smallest rectangle of four found alignment patterns around (or nearest to)
    // grid cell (column, row): its grid corners and their mean threshold; -1 for none.
    int FindClosestRect(int column, int row, int* c0, int* r0, int* c1, int* r1, int* threshold, int count);

    // The grey a module centre reads: the frame's pixels interpolated, and beyond the
    // frame the margin's grey (white, or black for an inverted symbol); the position
    // given in pixel-centre coordinates.
    float ModuleGrey(VXPoint p) const;

    QRContainer* container;  // not owned


private:
    int DetectMicro(bool onCrossings);
    // The boundary road on one outline: 0 nothing decoded, 1 QR, 2 Micro QR.
    int DetectOnOutline(Boundary2DResult& boundary);
    // Micro QR: the finder's edges are measured at their half-contrast crossings.
    bool onEdgeCrossings = false;
    // QR: the transform the last grid was sampled from, before the edge fit.
    TransformationMatrix gridStart;
    // Whether the first grid sampled from gridStart was fitted to the symbol's edges.
    bool gridStartFitted = false;
    // The alignment patterns taken as stray since the first grid was sampled.
    int strayPatterns = 0;
    int FinderCorners(VXFinder* finder, bool onCrossings);
    // The finder's edge walks of the last corner search, in the order it made them: a
    // second search from the same finder (the look on the edges' crossings) walks the
    // same rays from the same centre before its crossings move the ends, so that while
    // its angles are the first search's ones, the walks are read back.
    struct EdgeWalk {
        const VXImage* image;
        float x, y, angle;
        int reach, threshold, inverted;
        float weight;
        VXPoint forward, backward;
    };
    static constexpr size_t kKeptEdgeWalks = 128;
    EdgeWalk edgeWalks[kKeptEdgeWalks];
    size_t edgeWalkCount = 0;
    float KeptFinderEdgePoints(size_t order, float x, float y, int reach, float angle, VXPoint* forward,
                               VXPoint* backward);
    // How the sampler places the modules: each cell of the alignment grid through the
    // patterns around it (with or without the stray ones), or the whole symbol through
    // one transform, fitted to the symbol's edges or not.
    enum class QRGrid { Cells, CellsWithoutStrays, CellsFromFinders, CellsUnfitted, WholeRefined, Whole };
    // The sampler behind QRsampleGrid; the transform is fitted to the symbol's edges
    // first except for QRGrid::Whole. -1 for an invalid version, else the number of
    // stray patterns left out.
    int SampleModules(TransformationMatrix& transform, const Version& version, QRGrid grid);
    // Writes a pattern the search found into its grid record `a`, at the threshold in
    // force, with its module sizes towards the top-right and bottom-left finders.
    void RecordAlignment(const VXQRAlign& found, VXQRAlign* a);
    // Marks the patterns away from their grid points under `transform` as not found;
    // the number marked. With `refind`, every grid point without a pattern there is
    // searched again close around it.
    int DropStrayPatterns(const TransformationMatrix& transform, int count, bool refind);
    void SetCornersFrom(const TransformationMatrix& transform);
    // Colour tests (pixel-centre and pixel coordinates): dark means the symbol's dark,
    // reversed for an inverted symbol; beyond the frame lies the symbol's margin.
    bool IsDark(float x, float y, int threshold) const;
    // Inline: the pattern search's row and column walks test every pixel with it.
    bool IsDarkPixel(int x, int y) const {
        const VXImage* image = container->image;
        if (x < 0 || y < 0 || x >= VXFrameColumns(image) || y >= VXFrameRows(image)) return false;
        const int v = image->rows[y][x];
        return container->inverted == 1 ? v > container->threshold : v < container->threshold;
    }
    int TrackTimingLine(bool row, TransformationMatrix& transform, VXPoint* track);
    // The track walked from the first finder's centre towards the second, the third
    // beside, and, failing that, between the two ends given after them.
    int TrackTimingLineFrom(const VXPoint* ends, VXPoint* track);
    // The symbol's outer edges fitted from a margin of `margin` modules around the
    // square of side `side` that `transform` maps; writes the fitted corners and
    // returns how far they moved (100000, the corners not written, when no fit).
    float FitSymbolEdges(const TransformationMatrix& transform, float side, float margin, VXPoint* refined);
    float FitSymbolEdgesOnce(const TransformationMatrix& transform, float side, float margin, VXPoint* refined);
    // The last edge fit and the last timing track of each direction, with everything
    // they were computed from: the grid without stray patterns fits and tracks the
    // same symbol from the same start as the grid sampled before it, and is given
    // their outcomes back. Floats are compared by their bits.
    struct KeptEdgeFit {
        bool kept = false;
        const VXImage* image = nullptr;
        int inverted = 0;
        TransformationMatrix transform;
        float side = 0.0f;
        float margin = 0.0f;
        float score = 0.0f;
        VXPoint refined[4];
    };
    KeptEdgeFit keptEdgeFit;
    struct KeptTrack {
        bool kept = false;
        const VXImage* image = nullptr;
        int inverted = 0;
        int dimension = 0;
        VXPoint ends[5];  // the three finder centres, then the track's ends, as the walks take them
        int result = 0;
        VXPoint track[kQRMaxDimension];  // the first `dimension` when result is 1
    };
    KeptTrack keptTracks[2];  // along row 6, along column 6
};
