// The Data Matrix road of the grid analysis: the counted grid is matched to a size of
// the table and the size is verified against the symbol's fixed pattern, the solid
// bars and clock tracks of every data region, under the four orientations and the
// shifts that the counting may be off by.
#include <algorithm>
#include <cstdint>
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

// Whether each lattice point of the counted grid, under one orientation's transform,
// has the symbol's colour: dark modules (polarity 0) lie below the threshold; any
// other polarity is read as light modules on a dark ground. Beyond the frame lies the
// symbol's margin, never of the modules' colour. The placements of one orientation
// look at nearly the same points, so each point is transformed and read once.
class ColourLattice {
public:
    ColourLattice(int x0, int y0, int x1, int y1, int polarity, float threshold, const TransformationMatrix& t,
                  VXImage* image)
        : x0_(x0), y0_(y0), columns_(x1 - x0 + 1), rows_(y1 - y0 + 1), polarity_(polarity), threshold_(threshold),
          t_(t), image_(image), known_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), kUnknown) {}

    // The lattice index of (x, y), which must lie in the lattice.
    size_t IndexOf(int x, int y) const {
        return static_cast<size_t>(y - y0_) * static_cast<size_t>(columns_) + static_cast<size_t>(x - x0_);
    }
    int Columns() const { return columns_; }

    // The colour at lattice index `index`, the point (x, y).
    bool At(size_t index, int x, int y) {
        int8_t& v = known_[index];
        if (v == kUnknown) v = Read(x, y) ? 1 : 0;
        return v == 1;
    }

private:
    static constexpr int8_t kUnknown = -1;

    bool Read(int x, int y) const {
        VXPoint q = VXMakePoint(static_cast<float>(x), static_cast<float>(y));
        transformPointsVX(&q, 1, t_);
        if (!VXInsideFrame(image_, q.x, q.y)) return false;
        const float v = VXFrameBilinear(image_, q.x, q.y);
        return polarity_ == 0 ? v < threshold_ : v > threshold_;
    }

    int x0_;
    int y0_;
    int columns_;
    int rows_;
    int polarity_;
    float threshold_;
    TransformationMatrix t_;
    VXImage* image_;
    std::vector<int8_t> known_;
};

// The points of a pattern as integer positions, with the colour each should have.
struct LatticePoint {
    int x;
    int y;
    bool module;
};

std::vector<LatticePoint> LatticePoints(const PatternPoints& pattern) {
    std::vector<LatticePoint> points;
    points.reserve(pattern.modules.size() + pattern.ground.size());
    for (const VXPoint& p : pattern.modules) points.push_back({static_cast<int>(p.x), static_cast<int>(p.y), true});
    for (const VXPoint& p : pattern.ground) points.push_back({static_cast<int>(p.x), static_cast<int>(p.y), false});
    return points;
}

// Points of the pattern shifted by (sx, sy) that agree with their expected colour;
// `offsets` holds each point's lattice index at no shift. The lattice spans every
// shift tried, so no shifted point falls outside it. The count stops, at a value not
// above `floor`, once the points left could not lift it above `floor` even if all of
// them agreed: such a shift cannot beat the placement that set the floor.
int Agreeing(const std::vector<LatticePoint>& points, const std::vector<size_t>& offsets, int sx, int sy,
             ColourLattice& lattice, int floor) {
    const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(sy) * lattice.Columns() + sx;
    constexpr size_t kBoundEvery = 16;  // points between two looks at the bound
    int agree = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i % kBoundEvery == 0 && static_cast<long long>(agree) + static_cast<long long>(points.size() - i) <=
                                        static_cast<long long>(floor))
            return agree;
        const LatticePoint& p = points[i];
        const size_t index = static_cast<size_t>(static_cast<std::ptrdiff_t>(offsets[i]) + shift);
        if (lattice.At(index, p.x + sx, p.y + sy) == p.module) ++agree;
    }
    return agree;
}

// The smallest and largest coordinates of a pattern's points.
struct Extent {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Extent ExtentOf(const PatternPoints& p) {
    Extent e;
    bool first = true;
    for (const std::vector<VXPoint>* list : {&p.modules, &p.ground})
        for (const VXPoint& q : *list) {
            const int x = static_cast<int>(q.x), y = static_cast<int>(q.y);
            if (first || x < e.x0) e.x0 = x;
            if (first || x > e.x1) e.x1 = x;
            if (first || y < e.y0) e.y0 = y;
            if (first || y > e.y1) e.y1 = y;
            first = false;
        }
    return e;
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

    const PatternPoints pattern = Pattern(size, layout, counted, 0, 0);
    const size_t all = pattern.modules.size() + pattern.ground.size();
    const Extent extent = ExtentOf(pattern);
    const std::vector<LatticePoint> points = LatticePoints(pattern);
    std::vector<size_t> offsets;
    offsets.reserve(points.size());
    Placement best;
    // The agreeing points of the best placement: a placement with no more agreeing
    // points scores no higher (the same division of a count not above it), so its
    // count may stop there.
    int bestAgree = -1;
    for (int o = 0; o < 4; ++o) {
        const int gx = o % 2 == 0 ? result->columns : result->rows;
        const int gy = o % 2 == 0 ? result->rows : result->columns;
        const TransformationMatrix t =
            VXGridTransform(corners, o, -0.5f, -0.5f, static_cast<float>(gx) - 0.5f, static_cast<float>(gy) - 0.5f);
        const int dy = size.symbolColumns - gy;
        const int dx = size.symbolColumns - gx;
        // No placement fits a grid wider than the size.
        if (dy < 0 || dx < 0 || all == 0) continue;
        // Every placement reads the pattern's points shifted by (sx, sy).
        ColourLattice lattice(extent.x0 - dx, extent.y0 - dy, extent.x1 + dx, extent.y1 + dy, polarity, scoring, t,
                              image);
        offsets.clear();
        for (const LatticePoint& p : points) offsets.push_back(lattice.IndexOf(p.x, p.y));
        for (int sy = -dy; sy <= dy; ++sy) {
            for (int sx = -dx; sx <= dx; ++sx) {
                const int agree = Agreeing(points, offsets, sx, sy, lattice, bestAgree);
                const float score = static_cast<float>(agree) / static_cast<float>(all);
                if (score > best.score) {
                    best = {score, o, sx, sy};
                    bestAgree = agree;
                }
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
