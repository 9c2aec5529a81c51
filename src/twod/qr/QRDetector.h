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

class QRDetector {
public:
    explicit QRDetector(QRContainer* container) : container(container) {}

    // Triplet road: 1 when a grid was sampled, 0 when the triplet is rejected.
    int DetectByTriplet();
    // Micro QR from one finder, and QR or Micro QR from a boundary: these roads find
    // nothing yet.
    int DetectMicroFromFinder();
    int DetectByBoundary(Boundary2DResult& boundary);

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
    static int FoundPatternCrossAlign(const int* runs, float moduleSize);
    static int AboutEquals(const VXQRAlign& align, float moduleSize, float y, float x);
    float GetAlignModuleSize(float x, float y, int threshold, float angle);

    // Samples every module centre into moduleGrid and sets the symbol's corners;
    // with transposeOnly set, only transposes the grid.
    void SampleGrid(TransformationMatrix* transform);
    // The sampler; may replace `transform` by one refined on the symbol's edges.
    // -1 for an invalid version.
    int QRsampleGrid(TransformationMatrix& transform, Version version, int transposeOnly);
    // The smallest rectangle of four found alignment patterns around (or nearest to)
    // grid cell (column, row): its grid corners and their mean threshold; -1 for none.
    int FindClosestRect(int column, int row, int* c0, int* r0, int* c1, int* r1, int* threshold, int count);

    QRContainer* container;  // not owned

private:
    bool IsDark(float x, float y, int threshold) const;
    bool IsDarkPixel(int x, int y) const;
    int TrackTimingLine(bool row, TransformationMatrix& transform, VXPoint* track);
};
