/*
 * Describes a region as the area between two pairs of parallel lines, and walks and clips ranges
 * on the block grid. A line is x = slope * y + intercept, so a family is one slope with a lowest
 * and a highest intercept. VXVerticesFromLines turns these into corners, in the order round the
 * region that VXRegionArea needs, and VXIsInsideRegion tests points against the lines alone. The
 * lines and corners are stored separately, so after a change to the lines the corners must be
 * computed again.
 */
#include "imaging/LocaliserGeometry.h"

#include <algorithm>

#include "core/VXGeometry.h"

int VXBinDistance(int a, int b) { return VXCircularDifference(a, b, VX_kAngleBins); }

bool VXIsInsideRegion(const float* lines, VXDoubleFloat p) {
    const float i1 = VXLineIntercept(lines[0], p.y, p.x);
    const float i2 = VXLineIntercept(lines[1], p.y, p.x);
    // Points on a boundary line are inside. A NaN intercept fails the comparisons, so such a point
    // is outside.
    return i1 >= lines[2] && i1 <= lines[3] && i2 >= lines[4] && i2 <= lines[5];
}

VXregionVerticesLines VXGeometryOf(const VXRegionLocal& r) {
    VXregionVerticesLines g;
    std::copy(r.vertices, r.vertices + 4, g.vertices);
    g.slope1 = r.slope1;
    g.slope2 = r.slope2;
    g.intercept1Min = r.intercept1Min;
    g.intercept1Max = r.intercept1Max;
    g.intercept2Min = r.intercept2Min;
    g.intercept2Max = r.intercept2Max;
    return g;
}

void VXSetGeometry(VXRegionLocal& r, const VXregionVerticesLines& g) {
    std::copy(g.vertices, g.vertices + 4, r.vertices);
    r.slope1 = g.slope1;
    r.slope2 = g.slope2;
    r.intercept1Min = g.intercept1Min;
    r.intercept1Max = g.intercept1Max;
    r.intercept2Min = g.intercept2Min;
    r.intercept2Max = g.intercept2Max;
}

// Fills six floats, slopes first and then the intercept limits, in the order the array form of
// VXIsInsideRegion reads them.
void VXLinesOf(const VXregionVerticesLines& g, float* lines) {
    lines[0] = g.slope1;
    lines[1] = g.slope2;
    lines[2] = g.intercept1Min;
    lines[3] = g.intercept1Max;
    lines[4] = g.intercept2Min;
    lines[5] = g.intercept2Max;
}

bool VXIsInsideRegion(const VXregionVerticesLines& region, VXDoubleFloat p) {
    float lines[6];
    VXLinesOf(region, lines);
    return VXIsInsideRegion(lines, p);
}

// The sign of the sum depends on which way round the corners run, so it is dropped. Corners (y, x)
// of (0, 0), (0, 2), (3, 2), (3, 0) sum to -12 and give an area of 6.
float VXRegionArea(const VXDoubleFloat* v) {
    const float sum = (v[0].y * v[1].x - v[0].x * v[1].y) + (v[1].y * v[2].x - v[1].x * v[2].y) +
                      (v[2].y * v[3].x - v[2].x * v[3].y) + (v[3].y * v[0].x - v[3].x * v[0].y);
    return sum < 0.0f ? sum * -0.5f : sum * 0.5f;
}

bool VXIsFinite(const VXregionVerticesLines& g) {
    for (const VXDoubleFloat& v : g.vertices) {
        if (!std::isfinite(v.y) || !std::isfinite(v.x)) return false;
    }
    return std::isfinite(g.slope1) && std::isfinite(g.slope2) && std::isfinite(g.intercept1Min) &&
           std::isfinite(g.intercept1Max) && std::isfinite(g.intercept2Min) && std::isfinite(g.intercept2Max);
}

void VXVerticesFromLines(VXregionVerticesLines& g) {
    // Family A takes the smaller slope, so when one slope is VX_kInf it ends up in kB and a single
    // special case is enough.
    const bool aIsFamily1 = !(g.slope1 > g.slope2);
    const float kA = aIsFamily1 ? g.slope1 : g.slope2;
    const float kB = aIsFamily1 ? g.slope2 : g.slope1;
    const float P = aIsFamily1 ? g.intercept1Min : g.intercept2Min;
    const float Q = aIsFamily1 ? g.intercept1Max : g.intercept2Max;
    const float R = aIsFamily1 ? g.intercept2Min : g.intercept1Min;
    const float S = aIsFamily1 ? g.intercept2Max : g.intercept1Max;
    // Lines of this family have constant y, and their intercept is that y. With kA = 0.5, P = 1
    // and S = 6, the first corner is y = 6, x = 4.
    if (kB == VX_kInf) {
        g.vertices[0] = {S, kA * S + P};
        g.vertices[1] = {S, kA * S + Q};
        g.vertices[2] = {R, kA * R + Q};
        g.vertices[3] = {R, kA * R + P};
        return;
    }
    // Neighbouring entries share one line, so the corners run round the region rather than across
    // it.
    const float a[4] = {P, Q, Q, P};
    const float b[4] = {R, R, S, S};
    for (int i = 0; i < 4; ++i) {
        const float y = VXCrossingY(kA, a[i], kB, b[i]);
        g.vertices[i] = {y, kA * y + a[i]};
    }
}

namespace {

// Clamps as double before the casts, because converting a value beyond the int range is undefined.
// On false, first and last are left unwritten.
bool ClipRange(double lo, double hi, int n, int& first, int& last) {
    if (std::isnan(lo) || std::isnan(hi) || n <= 0) return false;
    lo = std::max(lo, 0.0);
    hi = std::min(hi, static_cast<double>(n - 1));
    if (lo > hi) return false;
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
    return true;
}

}  // namespace

// Keeps whole indices that lie within lo..hi: 2.3..5.8 with n = 5 gives 3..4, and 2.3..2.8 holds
// none and returns false.
bool VXClipIndexRange(float lo, float hi, int n, int& first, int& last) {
    return ClipRange(std::ceil(static_cast<double>(lo)), std::floor(static_cast<double>(hi)), n, first, last);
}

// Rounds the ends instead, so it can take in an index just outside the range: 2.3..5.8 with n = 5
// gives 2..4.
bool VXClipRoundedRange(float lo, float hi, int n, int& first, int& last) {
    return ClipRange(std::round(static_cast<double>(lo)), std::round(static_cast<double>(hi)), n, first, last);
}

VXCellWalk::VXCellWalk(float row, float col, float dRow, float dCol, int rows, int cols)
    : posRow_(row),
      posCol_(col),
      dRow_(dRow),
      dCol_(dCol),
      lastRow_(std::round(row)),
      lastCol_(std::round(col)),
      rows_(rows),
      cols_(cols),
      // A straight walk of half-cell steps crosses the grid in fewer steps than this.
      stepsLeft_(4 * (std::max(rows, 0) + std::max(cols, 0)) + 16) {
    // A non-finite start or step leaves no steps, so the first Next returns false.
    if (!std::isfinite(row) || !std::isfinite(col) || !std::isfinite(dRow) || !std::isfinite(dCol)) stepsLeft_ = 0;
}

bool VXCellWalk::Next() {
    while (stepsLeft_ > 0) {
        // Skipped steps use up the budget too, so a zero step ends the walk instead of looping
        // forever.
        --stepsLeft_;
        posRow_ += dRow_;
        posCol_ += dCol_;
        const float r = std::round(posRow_);
        const float c = std::round(posCol_);
        if (r == lastRow_ && c == lastCol_) continue;
        lastRow_ = r;
        lastCol_ = c;
        if (!(r >= 0.0f && r <= static_cast<float>(rows_ - 1) && c >= 0.0f && c <= static_cast<float>(cols_ - 1))) {
            // Leaving the grid ends the walk for good; later calls also return false.
            stepsLeft_ = 0;
            return false;
        }
        row_ = static_cast<int>(r);
        col_ = static_cast<int>(c);
        return true;
    }
    return false;
}
