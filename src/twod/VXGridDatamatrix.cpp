// The Data Matrix road of the grid analysis: the counted grid is matched to a size of
// the table and the size is verified against the symbol's fixed pattern, the solid
// bars and clock tracks of every data region, under the four orientations and the
// shifts that the counting may be off by.
#include <algorithm>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "twod/DMVersion.h"
#include "twod/VXGridAnalysis.h"

namespace {

// Sizes from 32 x 32 on have several data regions across: their outer solid bars,
// which the boundary hugs, take no part and a looser share suffices.
constexpr int kLargeSize = 27;
constexpr float kLargeAccepted = 0.5f;
constexpr float kSmallAccepted = 0.9f;
constexpr int kDefaultThreshold = 128;

// The points of the fixed pattern in the counted grid: those expected in the symbol's
// colour, and the light modules between the dark ones of a clock track.
struct PatternPoints {
    std::vector<VXPoint> modules;
    std::vector<VXPoint> ground;
};

void Add(std::vector<VXPoint>& list, int x, int y) {
    list.push_back(VXMakePoint(static_cast<float>(x), static_cast<float>(y)));
}

PatternPoints Pattern(const DMVersion& size, const DMVersionExtras& layout, int counted, int sx, int sy) {
    const bool large = size.symbolColumns >= kLargeSize;
    const int s = size.regionColumns;
    PatternPoints p;
    for (size_t g = large ? 1 : 0; g < layout.regionStarts.size(); ++g) {
        const int x = layout.regionStarts[g] + sx;
        for (int e = 0; e < counted; ++e) Add(p.modules, x, sy + e);
        for (int e = 0; e < counted; ++e) Add(e % 2 == 1 ? p.modules : p.ground, x + s + 1, sy + e);
    }
    const size_t rows = layout.regionEnds.size() - (large ? 1 : 0);
    for (size_t g = 0; g < rows; ++g) {
        const int y = layout.regionEnds[g] + sy;
        for (int e = 0; e < counted; ++e) Add(p.modules, sx + e, y);
        for (int e = 0; e < counted; ++e) Add(e % 2 == 0 ? p.modules : p.ground, sx + e, y - s - 1);
    }
    return p;
}

// Points that agree with their expected colour. Dark modules (polarity 0) lie below
// the threshold; any other polarity is read as light modules on a dark ground. Beyond
// the frame lies the symbol's margin, never of the modules' colour.
int Agreeing(std::vector<VXPoint>& points, bool expectModule, int polarity, float threshold,
             const TransformationMatrix& t, VXImage* image) {
    transformPointsVX(points.data(), static_cast<int>(points.size()), t);
    int agree = 0;
    for (const VXPoint& q : points) {
        bool symbolColour = false;
        if (VXInsideFrame(image, q.x, q.y)) {
            const float v = VXFrameBilinear(image, q.x, q.y);
            symbolColour = polarity == 0 ? v < threshold : v > threshold;
        }
        if (symbolColour == expectModule) ++agree;
    }
    return agree;
}

struct Placement {
    float score = -1.0f;
    int orientation = 0;
    int sx = 0;
    int sy = 0;
};

}  // namespace

const DMVersion* VXGridDatamatrixSize(int columns, int rows) {
    const int smaller = std::min(columns, rows);
    const int offsets = smaller >= kLargeSize ? 4 : 3;
    for (int i = 0; i < offsets; ++i) {
        for (int j = 0; j < offsets; ++j) {
            // Small symbols are never counted in full: the counts themselves are not tried.
            if (i == 0 && j == 0 && smaller < kLargeSize) continue;
            const DMVersion* size = VersionForDimensions(columns + j, rows + i, 0, nullptr);
            // Only squares can be verified here; near-square counts may still hit a
            // rectangle of the table, which is passed over.
            if (size != nullptr && size->IsSquare()) return size;
        }
    }
    return nullptr;
}

void VXGridCheckDatamatrix(const VXPoint* corners, int polarity, int threshold, VXImage* image,
                           Boundary2DResult* result) {
    const DMVersion& size = *result->dmVersion;
    DMVersionExtras layout;
    VersionForDimensions(size.symbolColumns, size.symbolRows, 1, &layout);
    const float scoring = static_cast<float>(threshold > 0 ? threshold : kDefaultThreshold);
    const int counted = result->columns;

    Placement best;
    for (int o = 0; o < 4; ++o) {
        const int gx = o % 2 == 0 ? result->columns : result->rows;
        const int gy = o % 2 == 0 ? result->rows : result->columns;
        const TransformationMatrix t =
            VXGridTransform(corners, o, -0.5f, -0.5f, static_cast<float>(gx) - 0.5f, static_cast<float>(gy) - 0.5f);
        const int dy = size.symbolColumns - gy;
        const int dx = size.symbolColumns - gx;
        if (dy < 0) continue;
        for (int sy = -dy; sy <= dy; ++sy) {
            for (int sx = -dx; sx <= dx; ++sx) {
                PatternPoints p = Pattern(size, layout, counted, sx, sy);
                const size_t all = p.modules.size() + p.ground.size();
                if (all == 0) continue;
                const int agree = Agreeing(p.modules, true, polarity, scoring, t, image) +
                                  Agreeing(p.ground, false, polarity, scoring, t, image);
                const float score = static_cast<float>(agree) / static_cast<float>(all);
                if (score > best.score) best = {score, o, sx, sy};
            }
        }
    }

    const bool large = size.symbolColumns >= kLargeSize;
    const bool verified = best.score > (large ? kLargeAccepted : kSmallAccepted);
    if (verified) {
        const int o = best.orientation;
        const float gx = static_cast<float>(o % 2 == 0 ? result->columns : result->rows);
        const float gy = static_cast<float>(o % 2 == 0 ? result->rows : result->columns);
        const TransformationMatrix t = VXGridTransform(corners, o, -0.5f, -0.5f, gx - 0.5f, gy - 0.5f);
        const float r = static_cast<float>(size.symbolRows);
        const float x0 = best.sx - 0.5f, y0 = best.sy - 0.5f;
        VXPoint symbol[4] = {VXMakePoint(x0, y0), VXMakePoint(x0 + r, y0), VXMakePoint(x0 + r, y0 + r),
                             VXMakePoint(x0, y0 + r)};
        transformPointsVX(symbol, 4, t);
        result->dmTransforms.assign(1, VXGridTransform(symbol, 0, -0.5f, -0.5f, r - 0.5f, r - 0.5f));
        for (int k = 0; k < 4; ++k) {
            result->quad.corners[k].x = symbol[k].x;
            result->quad.corners[k].y = symbol[k].y;
        }
        result->columns = size.symbolRows;
        result->rows = size.symbolRows;
        result->countedGrid = 0;
        result->polarity = polarity;
        result->found = 1;
    } else if (!large) {
        // A small symbol keeps its counted grid: the sampler can still try the size.
        result->dmTransforms.assign(1, VXGridTransform(corners, 0, -0.5f, -0.5f, result->columns - 0.5f,
                                                       result->rows - 0.5f));
        for (int k = 0; k < 4; ++k) {
            result->quad.corners[k].x = corners[k].x;
            result->quad.corners[k].y = corners[k].y;
        }
        result->countedGrid = 1;
        result->polarity = polarity;
        result->found = 1;
    } else {
        result->dmVersion = nullptr;
        result->dmTransforms.clear();
        result->found = 0;
    }
}
