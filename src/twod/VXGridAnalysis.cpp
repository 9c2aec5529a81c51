// Grid analysis: how many modules a square symbol has across, and what it can be.
//
// Lines parallel to one side are swept over the symbol. Inside a module row the grey
// profile hardly changes from one line to the next; where two module rows meet it
// changes a lot. The mean change between neighbouring profiles therefore falls into
// one valley per module row, and counting the valleys counts the rows.
#include "twod/VXGridAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/VXArrayUtils.h"
#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXLineKernels.h"
#include "core/VXRectangles.h"
#include "twod/DMVersion.h"
#include "twod/VXCommon2D.h"

namespace {

// How far beyond the frame the sweep may reach; its samples there read the symbol's
// margin, so that a symbol flush with the frame, or whose light margin lies on the
// frame's edge, is counted.
constexpr int kSweepMargin = 5;
// The sweep starts this many profiles before the boundary and takes N + 4 profiles
// in all, so that it ends one profile beyond the far side.
constexpr int kProfilesOutside = 2;
constexpr double kValleyLevel = 0.15;      // of the change range
constexpr float kMinChange = 1000000.0f;   // start of the smallest change

// QR: versions 1 to 40 have 4 v + 17 modules; Micro QR M1 to M4 have 11 to 17.
constexpr int kMinQRDimension = 21;
constexpr int kMinMicroDimension = 11;
constexpr int kMaxMicroDimension = 17;
// Data Matrix counts: the square sizes span 10 to 144 modules, counts may fall short.
constexpr int kMinDMCount = 8;
constexpr int kMaxDMCount = 144;
constexpr float kMaxDMShape = 1.2f;  // longer over shorter count: near square

VXPoint Along(VXPoint from, VXPoint step, float count) {
    return VXMakePoint(from.x + count * step.x, from.y + count * step.y);
}

bool Finite(const VXPoint* corners) {
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(corners[k].x) || !std::isfinite(corners[k].y)) return false;
    return true;
}

}  // namespace

int VXGridCountModules(const VXPoint* corners, int side, VXImage* image, int polarity) {
    if (!Finite(corners)) return -1;
    const float half = 0.5f * VXDistanceBetweenTwoPoints(corners[3], corners[0]);
    const int n = half <= kVXGridMinProfiles   ? kVXGridMinProfiles
                  : half >= kVXGridMaxProfiles ? kVXGridMaxProfiles
                                               : static_cast<int>(half);
    const int samples = n / 4;

    const VXPoint p = corners[side & 3];
    const VXPoint q = corners[(side + 1) & 3];
    const VXPoint towardsP = corners[(side + 3) & 3];
    const VXPoint towardsQ = corners[(side + 2) & 3];
    const VXPoint a = VXMakePoint((towardsP.x - p.x) / n, (towardsP.y - p.y) / n);
    const VXPoint b = VXMakePoint((towardsQ.x - q.x) / n, (towardsQ.y - q.y) / n);

    // The sweep covers the quadrilateral of its first and last lines; checking their
    // four ends keeps every sample within the frame grown by the margin.
    const float first = -kProfilesOutside;
    const float last = static_cast<float>(n + kProfilesOutside);
    const float right = static_cast<float>(VXFrameColumns(image) + kSweepMargin);
    const float bottom = static_cast<float>(VXFrameRows(image) + kSweepMargin);
    // A sweep whose ends lie a pixel or more inside the frame has every sample in it:
    // the samples then read their pixels without the test for the margin.
    bool inside = true;
    const float innerRight = static_cast<float>(VXFrameColumns(image)) - 2.0f;
    const float innerBottom = static_cast<float>(VXFrameRows(image)) - 2.0f;
    float top = innerBottom;
    float low = 0.0f;
    for (const VXPoint end : {Along(p, a, first), Along(p, a, last), Along(q, b, first), Along(q, b, last)}) {
        if (!(end.x > -kSweepMargin && end.x < right && end.y > -kSweepMargin && end.y < bottom)) return -1;
        if (!(end.x >= 1.0f && end.y >= 1.0f && end.x <= innerRight && end.y <= innerBottom)) inside = false;
        top = std::min(top, end.y);
        low = std::max(low, end.y);
    }
    const int margin = VXGridMarginGrey(polarity);
    // Inside the frame a vector of positions is read at once where the vector form can
    // address the rows; the positions are those the one-at-a-time read computes. The
    // vector form is given whole vectors (up to sixteen lanes): the positions past the
    // profile's last lie on its line beyond it, are read within the frame (or stop the
    // vector form, which then leaves them) and are never used.
    const VXLineKernels* vector = inside ? VXActiveLineKernels() : nullptr;
    const VXLineRows span =
        vector != nullptr ? VXEvenRows(image, static_cast<int>(top) - 1, static_cast<int>(low) + 2) : VXLineRows();
    if (span.rowHi < span.rowLo) vector = nullptr;
    constexpr int kLanes = 16;
    constexpr int kMostSamples = (kVXGridMaxProfiles / 4 + kLanes - 1) / kLanes * kLanes;
    const int wholeVectors = (samples + kLanes - 1) / kLanes * kLanes;
    float xs[kMostSamples];
    float ys[kMostSamples];
    // Greys of the profile being read and of the one before it. Past a profile's
    // samples lie zeros up to a whole number of kSumBlock bytes: the change is summed
    // over whole blocks (the zeros add nothing), with no loop over a remainder.
    constexpr int kSumBlock = 16;
    const int summed = (samples + kSumBlock - 1) / kSumBlock * kSumBlock;
    uint8_t greys[2][kMostSamples + kSumBlock];
    uint8_t* current = greys[0];
    uint8_t* previous = greys[1];

    const int profiles = n + 2 * kProfilesOutside;
    std::vector<float> change(profiles - 1);
    float largest = 0.0f;
    float smallest = kMinChange;
    for (int i = 0; i < profiles; ++i) {
        const VXPoint left = Along(p, a, static_cast<float>(i - kProfilesOutside));
        const VXPoint right = Along(q, b, static_cast<float>(i - kProfilesOutside));
        const float dx = (right.x - left.x) / samples;
        const float dy = (right.y - left.y) / samples;
        if (vector != nullptr) {
            for (int j = 0; j < wholeVectors; ++j) {
                xs[j] = left.x + j * dx;
                ys[j] = left.y + j * dy;
            }
            const int done = vector->sampleNearest(xs, ys, wholeVectors, span, current);
            for (int j = done; j < samples; ++j)
                current[j] = image->rows[static_cast<int>(ys[j] + 0.5f)][static_cast<int>(xs[j] + 0.5f)];
        } else if (inside) {
            for (int j = 0; j < samples; ++j)
                current[j] = image->rows[static_cast<int>(left.y + j * dy + 0.5f)][static_cast<int>(left.x + j * dx + 0.5f)];
        } else {
            for (int j = 0; j < samples; ++j)
                current[j] = static_cast<uint8_t>(VXGridPixel(image, left.x + j * dx, left.y + j * dy, margin));
        }
        std::memset(current + samples, 0, kSumBlock);
        if (i > 0) {
            int sum = 0;
            for (int j = 0; j < summed; ++j) sum += std::abs(static_cast<int>(current[j]) - previous[j]);
            const float d = static_cast<float>(sum) / samples;
            change[i - 1] = d;
            if (d > largest) largest = d;
            if (d < smallest) smallest = d;
        }
        std::swap(previous, current);
    }
    // The counter takes the valley level but judges valleys by their rhythm alone.
    const float level = static_cast<float>(
        std::trunc((static_cast<double>(largest) - smallest) * kValleyLevel + smallest));
    return VXCountValleysInArray(change.data(), profiles - 1, level, 0);
}

TransformationMatrix VXGridTransform(const VXPoint* corners, int first, float x0, float y0, float x1, float y1) {
    const VXPoint& c0 = corners[first & 3];
    const VXPoint& c1 = corners[(first + 1) & 3];
    const VXPoint& c2 = corners[(first + 2) & 3];
    const VXPoint& c3 = corners[(first + 3) & 3];
    return quadrilateralToQuadrilateral(x0, y0, x1, y0, x1, y1, x0, y1, c0.x, c0.y, c1.x, c1.y, c2.x, c2.y,
                                        c3.x, c3.y);
}

int VXGridCountMemo::Count(const VXPoint* corners, int side, VXImage* image, int polarity) {
    auto same = [&](const Entry& e) {
        if (e.side != side || e.polarity != polarity || e.image != image) return false;
        for (int k = 0; k < 4; ++k)
            if (!(e.corners[k].x == corners[k].x && e.corners[k].y == corners[k].y)) return false;
        return true;
    };
    for (const Entry& e : entries_)
        if (same(e)) return e.count;
    const int count = VXGridCountModules(corners, side, image, polarity);
    // A few boundaries per attempt are analysed; past that, counts are simply made again.
    constexpr size_t kMaxEntries = 64;
    if (entries_.size() < kMaxEntries) {
        Entry e{{corners[0], corners[1], corners[2], corners[3]}, side, polarity, image, count};
        entries_.push_back(e);
    }
    return count;
}

Boundary2DResult VXCommon2D::AnalyzeGrid(Boundary2DResult boundary, VXImage* image,
                                         std::vector<NSVexilon::BarcodeType> types, int threshold) {
    VXGridCountMemo memo;
    return VXAnalyzeGrid(boundary, image, types, threshold, memo);
}

Boundary2DResult VXAnalyzeGrid(const Boundary2DResult& boundary, VXImage* image,
                               const std::vector<NSVexilon::BarcodeType>& types, int threshold,
                               VXGridCountMemo& memo) {
    Boundary2DResult result;
    result.countedGrid = 1;
    if (image == nullptr || image->rows == nullptr) return result;
    const VXPoint* corners = boundary.quad.corners;
    const bool qr = VXVectorElementExist(types, NSVexilon::QR);
    const bool micro = VXVectorElementExist(types, NSVexilon::QRMicro);
    const bool datamatrix = VXVectorElementExist(types, NSVexilon::Datamatrix);

    int rows = memo.Count(corners, 0, image, boundary.polarity);
    if (rows < 0) return result;
    int columns = 0;
    if (datamatrix && rows != 0) {
        columns = memo.Count(corners, 1, image, boundary.polarity);
        if (columns < 0) return result;
        if (columns == 0) rows = 0;
    }

    const bool qrDimension = qr && rows >= kMinQRDimension && rows % 4 == 1;
    const bool microDimension = micro && rows >= kMinMicroDimension && rows <= kMaxMicroDimension && rows % 2 == 1;
    if (qrDimension || microDimension) {
        result.columns = rows;
        result.rows = rows;
        VXGridProposeQR(corners, rows, !qrDimension, image, &result, boundary.polarity);
        result.found = 1;
        return result;
    }

    const bool nearSquare = VXPositiveDeviation(static_cast<float>(columns), static_cast<float>(rows)) < kMaxDMShape;
    if (datamatrix && rows >= kMinDMCount && rows <= kMaxDMCount && columns >= kMinDMCount &&
        columns <= kMaxDMCount && nearSquare) {
        result.dmVersion = VXGridDatamatrixSize(columns, rows);
        if (result.dmVersion != nullptr) {
            // The counts, not the size: the verification shifts the size over them.
            result.columns = columns;
            result.rows = rows;
            VXGridCheckDatamatrix(corners, boundary.polarity, threshold, image, &result);
        }
    }
    return result;
}
