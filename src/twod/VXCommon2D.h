// Finder search, QR triplets and boundary growth shared by the matrix decoders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"
#include "twod/VXFinder.h"

// One line cast through a bullseye candidate: its two outer ring ends and the middle
// of its central run.
struct BullseyeLine {
    VXPoint end1;         // outer end on the side of angle + pi
    VXPoint end2;         // outer end on the side of angle
    float centreX = 0.0f;
    float centreY = 0.0f;
    float length = 0.0f;  // distance between the ends times the step
    int valid = 0;
};

class VXFinderRays;

// What boundary detection keeps from one call to the next: the side probes of the last
// square it fitted, with the grey values they have read and the lines fitted at the
// last threshold. The thresholds of one attempt often grow the same square again, and
// its sides then read nothing twice. Its holder keeps it only while the image's pixels
// stay as they are, and releases it after. A copy starts empty.
class VXBoundarySides {
public:
    VXBoundarySides();
    ~VXBoundarySides();
    VXBoundarySides(const VXBoundarySides&);
    VXBoundarySides& operator=(const VXBoundarySides&);

    void Release();

private:
    friend class VXCommon2D;
    struct Square;
    // The quad of AlignBoundaryByProximity, from the kept probes when they were built on
    // the same corners of the same image, else from new ones kept in their place.
    VXQuad Align(VXPoint* corners, VXImage* image, int threshold, int polarity);
    std::unique_ptr<Square> square_;
};

// Where a symbol's data shows through the growth's tests of its outline:
// - inside a matrix symbol a row of modules may be light but for the bars it crosses
//   at its ends: a side growing along it meets too few pixels of the symbol's colour
//   and stops there, short of the symbol's edge;
// - a side of the start square may lie on such a stretch of light modules, so that it
//   does not move in the first pass, which fails the growth;
// - a solid bar on the frame's edge looks thick wherever the modules next to it are of
//   its colour too, which they may be at its middle.
// By default the growth keeps its plain tests and notes in `differs` where these would
// decide otherwise. With `applied` it pushes such a side across the light row (while
// every line there still meets the bars it crosses, up to twice their width) to where
// the symbol goes on; lets a start-square side that did not move in
// the first pass go on when, lengthened by the others, it meets the symbol or can be
// pushed so (every side must have moved by the end); and takes a bar on the frame's
// edge for thin when it is thin a pixel in from one of its ends, where a Data Matrix
// symbol's clock track meets it.
struct VXGrowthAcrossData {
    bool applied = false;
    bool differs = false;
};

// What one finder search examined, for whoever measures its work.
struct VXFinderSearchCounts {
    long windows = 0;         // row windows that matched a pattern
    long bullseyeChecks = 0;  // outlines cast at a candidate's own threshold (the sweeps not counted)
    long qrChecks = 0;        // radial QR checks at a candidate's own threshold (the sweeps not counted)
    long compactRingChecks = 0;  // compact bullseyes' own rings, looked at where the outline refused them
    long skipped = 0;         // windows and checks the tiles' budget left out
    int mostInATile = 0;      // the most checks of one kind one tile took
};

class VXCommon2D {
public:
    // The search with no limit on its checks.
    static std::vector<VXFinder> SearchForFinderPatternsInRegion(VXRegion region, VXImage* image,
                                                                 std::vector<int> thresholds, int kinds,
                                                                 int rowStep);
    // The same with at most `checksPerTile` full checks of each kind (bullseye outline,
    // radial QR check) of the windows found in one tile of kFinderBudgetTile pixels
    // square, fewer of modules above 4 px (0 or less: no limit), and one look more at a
    // compact bullseye's own rings where its outline was refused; what it examined goes
    // to `counts` when given.
    static std::vector<VXFinder> SearchForFinderPatternsInRegion(VXRegion region, VXImage* image,
                                                                 std::vector<int> thresholds, int kinds,
                                                                 int rowStep, int checksPerTile,
                                                                 VXFinderSearchCounts* counts = nullptr);
    static constexpr int kFinderBudgetTile = 64;
    // The box the search scans on `image` for `region`: the search's result depends on
    // the region through it alone.
    static VXFinderSearchBox FinderSearchBox(const VXRegion& region, const VXImage* image);

    // QR finders (kind FINDER_QR) grouped into right-angled triplets {corner, B, C},
    // in the order found; B and C are ordered so that the corner finder sits top-left,
    // B top-right and C bottom-left in the symbol's own frame.
    static std::vector<VXFindersQR> GetQRFinderTriplets(std::vector<VXFinder>* finders);
    // 1 when (a, b, c) form a triplet with a at the right angle. Every other finder of
    // the list (any kind) inside the symbol or near its sides vetoes it.
    static int IsQRTriplet(VXFinder a, VXFinder b, VXFinder c, std::vector<VXFinder>* finders);

    // Grows a square from the region's centre, turned to its dominant angle, until each
    // side lies on the quiet zone of the symbol of the given polarity (-1: dark modules
    // first, then light ones), then fits the sides to the symbol's edge. Positions are in
    // pixel-index coordinates. `found` 0 when no polarity grew a closed outline.
    // With `sides`, a square grown to the corners of the square fitted last on the same
    // image is fitted from the probes kept there (the same result). With `acrossData`,
    // the growth notes or applies the tests made independent of the symbol's data.
    // With polarity -1, a dark square the frame's edge closed gives way to a light one
    // the frame's edge does not close; with `passedOver`, that dark square is written
    // there (`found` 0 when none was passed over).
    static Boundary2DResult DetectBoundaries(NSVexilon::Config* config, VXImage* image, VXRegion* region,
                                             float sizePercent, int threshold, int polarity,
                                             VXBoundarySides* sides = nullptr,
                                             VXGrowthAcrossData* acrossData = nullptr,
                                             Boundary2DResult* passedOver = nullptr);
    // The square the growth starts from: centred on the region, turned to its angle,
    // with corners 1.41 x sizePercent % of the region's shortest side from the centre
    // (pixel-index coordinates, corner 0 first as in the outline). False for a region
    // whose size, centre or angle is not finite.
    static bool StartSquare(const VXRegion* region, float sizePercent, VXPoint* corners);
    // Fits the four sides of corners[0..3] (clockwise) to the symbol's outer edge and
    // intersects them; valid 0 when a side cannot be fitted.
    static VXQuad AlignBoundaryByProximity(VXPoint* corners, VXImage* image, int threshold, int polarity);
    // The same at each of `count` thresholds into quads[0..count-1]: the sides are
    // probed once, and each threshold reads the probes' samples again.
    static void AlignBoundaryByProximity(VXPoint* corners, VXImage* image, const int* thresholds, int count,
                                         int polarity, VXQuad* quads);
    // Fits `side` to the first pixels of the symbol's colour met when walking from it
    // towards `opposite` (the facing side, in the same direction); valid 0 on failure.
    static VXLine AlignLineByProximity(VXLine side, VXLine opposite, VXImage* image, int threshold, int polarity);

    // Tracking points, in pixel-index coordinates; (-1, -1) marks a module not measured.
    // Module centres of a QR timing row between the finder centres `first` and
    // `second`, `side` lying on the symbol's side of them: 7 finder modules, `count`
    // timing modules, 7 finder modules. `out` holds count + 15 points. Returns `count`,
    // or 0 when no scan line measured every module.
    static int GetTrackingPoints(VXImage* image, VXPoint first, VXPoint second, VXPoint side, int threshold,
                                 int count, int lines, VXPoint* out);
    // Centres of the runs between colour changes along from-to; with count > 0 the runs
    // must be within a factor 2 of the expected module and walking stops after `count`.
    // *ok is 1 on a normal end, 0 on failure (returning 0). `out` holds count + 4 points.
    // A position beyond the frame reads `marginColour`, the colour of the symbol's
    // margin (0 light, 1 dark: an inverted symbol's).
    static int GetTrackingPointsUniversal(VXPoint from, VXPoint to, float step, int count, float* ok, VXPoint* out,
                                          VXImage* image, int threshold, int marginColour = 0);

    // Counts the modules across a square boundary and proposes what the symbol can be
    // among `types` (QR, QRMicro, Datamatrix): QR or Micro QR finders with their
    // module-to-image transforms, or a verified Data Matrix size with its transform.
    // `threshold` is the Data Matrix scoring threshold (128 when 0 or less).
    static Boundary2DResult AnalyzeGrid(Boundary2DResult boundary, VXImage* image,
                                        std::vector<NSVexilon::BarcodeType> types, int threshold);

    // Finder search steps. Runs are integer run lengths; a window of `windowRuns` runs
    // centred on `index` is tested for the asked kinds, using runs below `runCount`
    // only. Returns the OR of the kinds that match and writes the module width.
    static int CheckFinderPattern(int* runs, int index, float* unused, float* moduleSize, int windowRuns,
                                  int runCount, int kinds);
    // The same test along column x through row y; writes y minus the middle of the
    // central run. `slope` moves the column per row and must keep it in the image.
    static int ConfirmFinderVertically(uint8_t** rows, int x, int y, int kinds, float moduleSize, int maxY,
                                       uint8_t threshold, float* centreOffset, int slope);
    // Moves (x, y) to the middle of its same-colour run, alternately along the row and
    // the column; 0 (and the centre unchanged) when a run reaches the search box edge.
    static int FixFinderCenter(uint8_t** rows, int width, int height, float* x, float* y, int radius,
                               uint8_t threshold, int iterations);
    // Radial check of a QR finder; -1 when it fails, else 1 for a dark centre, 0 for a
    // light one. Writes the mean outer diameter and, when asked, four outer corners.
    static int QRCrossCheck(VXImage* image, float x, float y, int diameter, int directions,
                            float* meanDiameter, VXQuad* corners, float threshold);
    // The same on the rays' image and centre, reading the grey values the rays have
    // sampled already: the same result, cheaper for a candidate checked at several
    // thresholds.
    static int QRCrossCheck(VXFinderRays& rays, int diameter, int directions, float* meanDiameter, VXQuad* corners,
                            float threshold);
    // Deviation of five radial runs from 1:1:3:1:1; lower is better.
    static float QRGetStatesQuality(int* runs);
    // Appends the finder unless one of the same kind lies within its radius; the list
    // size after insertion, 0 when rejected.
    static int AddNewFinder(VXFinder finder, int kind, int threshold, int minThreshold, int maxThreshold,
                            std::vector<VXFinder>* finders);
    // 1 when a finder of `kind` lies within `distance` of (x, y).
    static int FinderExists(float x, float y, int kind, int distance, std::vector<VXFinder>* finders);

    // Bullseye verification: casts lines through (x, y), counts `rings` runs across
    // the centre on each and judges the outline round (shape 1) or square with four
    // corners (shape 4); shape 0 when it is no bullseye.
    static VXFinder CheckMaxicodeFinder(float x, float y, int rays, float radius, int rings, VXImage* image,
                                        float threshold);
    static BullseyeLine MaxicodeVeryfyFinderLine(float x, float y, float angle, float step, float halfSize,
                                                 float* centreX, float* centreY, int mode, int rings,
                                                 VXImage* image, float threshold);
    // Balance of one line's ring counts; 1 when it passes.
    static int MaxicodeCheckFinderBuffer(float* counts, int start, int rings);
    // Moves a point to the middle of its same-colour area, six walks along (dx, dy)
    // with the two components exchanged after each.
    static VXPoint FindBetterCenter(VXImage* image, float x, float y, float dx, float dy, int threshold);
};
