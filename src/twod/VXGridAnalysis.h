// The steps of the grid analysis (VXCommon2D::AnalyzeGrid), shared by its source files
// and reachable by the tests. Corners c0..c3 are a boundary's corners in its order.
#pragma once

#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXBilinear.h"
#include "core/VXImage.h"
#include "core/VXTypes.h"
#include "records/Config.h"
#include "twod/Boundary2DResult.h"

// The grey of a symbol's margin under its polarity: white around dark modules (0, or
// not known), black around light ones (1).
inline int VXGridMarginGrey(int polarity) { return polarity == 1 ? 0 : 255; }

// The pixel nearest to (x, y) in the row table's convention (pixel (c, r) at the
// integer position); beyond the frame (`VXImage::frame`), the working image's padding
// included, `beyond`: the symbol's margin.
inline int VXGridPixel(VXImage* image, float x, float y, int beyond) {
    const float rx = x + 0.5f;
    const float ry = y + 0.5f;
    if (!(rx >= 0.0f && rx < static_cast<float>(VXFrameColumns(image)) && ry >= 0.0f &&
          ry < static_cast<float>(VXFrameRows(image))))
        return beyond;
    return image->rows[static_cast<int>(ry)][static_cast<int>(rx)];
}

// Profiles swept across the symbol per counted side: from 125 to 250 by its size.
constexpr int kVXGridMinProfiles = 125;
constexpr int kVXGridMaxProfiles = 250;

// Module rows counted by sweeping lines parallel to side `side` (c[side] -> c[side+1])
// towards the opposite side: side 0 counts along c0 -> c3 (rows), side 1 along
// c0 -> c1 (columns). -1 when the sweep would reach more than 5 px beyond the frame;
// its samples beyond the frame read the margin of a symbol of `polarity`.
int VXGridCountModules(const VXPoint* corners, int side, VXImage* image, int polarity = 0);

// Module counts already made, so that a boundary analysed again (the same corners found
// at another threshold) is not swept again: the count depends on nothing but the
// corners, the side, the image and the polarity.
class VXGridCountMemo {
public:
    // VXGridCountModules(corners, side, image, polarity), counted once for each.
    int Count(const VXPoint* corners, int side, VXImage* image, int polarity);
    // Forgets every count and releases their memory.
    void Release() { std::vector<Entry>().swap(entries_); }

private:
    struct Entry {
        VXPoint corners[4];
        int side;
        int polarity;
        const VXImage* image;
        int count;
    };
    std::vector<Entry> entries_;
};

// VXCommon2D::AnalyzeGrid with its module counts taken through `memo`.
Boundary2DResult VXAnalyzeGrid(const Boundary2DResult& boundary, VXImage* image,
                               const std::vector<NSVexilon::BarcodeType>& types, int threshold,
                               VXGridCountMemo& memo);

// The transform that maps the module square (x0, y0), (x1, y0), (x1, y1), (x0, y1)
// onto corners c[first], c[first+1], c[first+2], c[first+3] (indices modulo 4).
TransformationMatrix VXGridTransform(const VXPoint* corners, int first, float x0, float y0, float x1, float y1);

// The QR (micro false) or Micro QR road for an n x n grid: finder records tested in the
// four corners, the candidates and their transforms pushed into `result`.
void VXGridProposeQR(const VXPoint* corners, int n, bool micro, VXImage* image, Boundary2DResult* result,
                     int polarity = 0);

// The square Data Matrix size nearest above the counts `columns` x `rows` (counts fall
// short of the symbol by up to 2 modules, 3 from 27 on); null when none.
const DMVersion* VXGridDatamatrixSize(int columns, int rows);

// The Data Matrix road for the size in result->dmVersion over the counted grid in
// result->columns x rows: the size verified against the symbol's solid bars and clock
// tracks, and the transform of the symbol or, unverified, of the counted grid.
// `polarity` 0 reads dark modules, any other value light ones.
void VXGridCheckDatamatrix(const VXPoint* corners, int polarity, int threshold, VXImage* image,
                           Boundary2DResult* result);
