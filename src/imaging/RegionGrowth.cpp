/*
 * Turns grid-unit strips, each a slope with an intercept range, into cells, pixel lines and
 * accept-or-reject decisions for region growth. The functions hold no state, so everything passes
 * through arguments. A region is two strips of different slope: one routine finds a first cell
 * inside both for the fill to start from, and another converts the same strips to pixels. In grid
 * units a cell's centre has whole-number coordinates, while block sizes, widths, heights and
 * extents are in pixels, so the two must not be mixed.
 */
#include "imaging/RegionGrowth.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/VXPi.h"

namespace {

constexpr float kTrimFactor = 2.2f;
constexpr int kMaxTrims = 4;
constexpr float kMin1DWidth = 50.0f;
constexpr float kMin1DAcceptance = 0.7f;
constexpr float kMin2DExtent = 30.0f;
constexpr float kMin2DAcceptance = 0.6f;
constexpr float kRadiansPerBin = kVXPiF / 36.0f;

// Probes around the start cell, in (row, column) offsets.
constexpr int kFillProbes[9][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}};

// ceil or floor of v kept inside 0 .. n - 1; false for a value that is not a number.
bool ClampIndex(double v, int n, int& index) {
    // Clamping happens in double before the cast, because converting NaN or an out-of-range value
    // to int is undefined. Infinities end up at a grid edge.
    if (std::isnan(v) || n <= 0) return false;
    index = static_cast<int>(std::min(std::max(v, 0.0), static_cast<double>(n - 1)));
    return true;
}

// Crossing of the line (sa, ca) with the line (sb, cb) of another family, in grid (row, col).
VXDoubleFloat Crossing(float sa, float ca, float sb, float cb) {
    if (sa == VX_kInf) return {ca, sb * ca + cb};
    if (sb == VX_kInf) return {cb, sa * cb + ca};
    // Equates sa * r + ca with sb * r + cb, so the slopes must differ. Lines (1, 2) and (-1, 6)
    // give r = 4 / 2 = 2 and x = 4.
    const float r = (cb - ca) / (sa - sb);
    return {r, sa * r + ca};
}

}  // namespace

// Bin 0 steps half a row down and bin 18 half a column right; adding 36 reverses the step.
VXGridStep VXHalfStep(float bins) {
    const float t = bins * kRadiansPerBin;
    return {0.5f * std::cos(t), 0.5f * std::sin(t)};
}

// Equals dCol / dRow of VXHalfStep, so these lines run along that step. Bin 18 falls in the narrow
// window that yields VX_kInf. Pass wrapped bins: the window covers only the quarter turn itself,
// not 54.
float VXSlopeOfBins(float bins) { return VXSlopeOfDirection(bins * kRadiansPerBin); }

void VXCellCornerRange(float slope, int row, int col, float& lo, float& hi) {
    const float r = static_cast<float>(row), c = static_cast<float>(col);
    if (slope == VX_kInf) {
        lo = r - 0.5f;
        hi = r + 0.5f;
        return;
    }
    // The intercept is linear in y and x, so its extremes over the cell lie at corners. Slope 1 at
    // cell (2, 5) gives 3, 4, 2 and 3, hence the range 2..4.
    lo = hi = VXLineIntercept(slope, r - 0.5f, c - 0.5f);
    const float corners[3][2] = {{r - 0.5f, c + 0.5f}, {r + 0.5f, c - 0.5f}, {r + 0.5f, c + 0.5f}};
    for (const auto& p : corners) {
        const float v = VXLineIntercept(slope, p[0], p[1]);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

float VXPixelIntercept(float gridIntercept, float slope, int blockSize) {
    const float h = static_cast<float>(blockSize / 2);
    if (slope == VX_kInf) return gridIntercept * blockSize + h;
    // Follows from mapping both coordinates by v * blockSize + h: x - slope * y then gains h -
    // slope * h. Slope 0, intercept 3 and block size 16 give 56.
    return gridIntercept * blockSize + (1.0f - slope) * h;
}

float VXLineSpacing(float lo, float hi, float slope) {
    if (slope == VX_kInf) return hi - lo;
    // Intercepts differ along x, not square to the lines, so the root corrects for the tilt: 10
    // apart at slope 1 is about 7.07.
    return (hi - lo) / std::sqrt(slope * slope + 1.0f);
}

bool VXCellInside(const VXregionVerticesLines& s, int row, int col) {
    const float r = static_cast<float>(row), c = static_cast<float>(col);
    const float i1 = VXLineIntercept(s.slope1, r, c);
    const float i2 = VXLineIntercept(s.slope2, r, c);
    return i1 >= s.intercept1Min && i1 <= s.intercept1Max && i2 >= s.intercept2Min && i2 <= s.intercept2Max;
}

bool VXFindFillStart(const VXregionVerticesLines& s, int rows, int cols, int& row, int& col) {
    // Family A has the larger slope (a family of rows counts as the largest).
    const bool aIsFamily1 = s.slope1 > s.slope2 || s.slope1 == VX_kInf;
    const float sA = aIsFamily1 ? s.slope1 : s.slope2;
    const float sB = aIsFamily1 ? s.slope2 : s.slope1;
    const float loA = aIsFamily1 ? s.intercept1Min : s.intercept2Min;
    const float hiA = aIsFamily1 ? s.intercept1Max : s.intercept2Max;
    const float loB = aIsFamily1 ? s.intercept2Min : s.intercept1Min;
    // The top vertex is where A's high line meets B's low line; no point inside both strips has a
    // smaller y. With sA = 1, hiA = 2, sB = -1, loB = 4 it is y = 1, x = 3.
    const float t = sA == VX_kInf ? loA : (loB - hiA) / (sA - sB);
    int r0, c0;
    if (!ClampIndex(std::ceil(static_cast<double>(t)), rows, r0) ||
        !ClampIndex(std::floor(static_cast<double>(t * sB + loB)), cols, c0)) {
        return false;
    }
    // Rounding and clamping can put the start outside a slanted or thin region, so nearby cells
    // are tried too. Offsets are never negative, so only the upper grid limits need checking.
    for (const auto& p : kFillProbes) {
        const int r = r0 + p[0], c = c0 + p[1];
        if (r < rows && c < cols && VXCellInside(s, r, c)) {
            row = r;
            col = c;
            return true;
        }
    }
    return false;
}

void VXGrownGeometry(const VXregionVerticesLines& strips, int blockSize, VXDoubleFloat* vertices, float* lines) {
    VXregionVerticesLines g = strips;
    VXVerticesFromLines(g);
    const float h = static_cast<float>(blockSize / 2);
    for (int i = 0; i < 4; ++i) {
        // Must use the same scale and half block as VXPixelIntercept, or the vertices would leave
        // their lines.
        vertices[i] = {g.vertices[i].y * blockSize + h, g.vertices[i].x * blockSize + h};
    }
    lines[0] = strips.slope1;
    lines[1] = strips.slope2;
    lines[2] = VXPixelIntercept(strips.intercept1Min, strips.slope1, blockSize);
    lines[3] = VXPixelIntercept(strips.intercept1Max, strips.slope1, blockSize);
    lines[4] = VXPixelIntercept(strips.intercept2Min, strips.slope2, blockSize);
    lines[5] = VXPixelIntercept(strips.intercept2Max, strips.slope2, blockSize);
}

bool VXMidCell(float slope, float intercept, float otherSlope, float lo, float hi, int rows, int cols,
               VXDoubleInt& cell) {
    const VXDoubleFloat a = Crossing(slope, intercept, otherSlope, lo);
    const VXDoubleFloat b = Crossing(slope, intercept, otherSlope, hi);
    const float r = std::round((a.y + b.y) * 0.5f), c = std::round((a.x + b.x) * 0.5f);
    // Written as a negated range test so that NaN, for instance from parallel lines, is rejected
    // before the casts.
    if (!(r >= 0.0f && r <= static_cast<float>(rows - 1) && c >= 0.0f && c <= static_cast<float>(cols - 1))) {
        return false;
    }
    cell = {static_cast<int>(r), static_cast<int>(c)};
    return true;
}

// Needs a non-empty list, since an empty one divides zero by zero.
float VXMean(const std::vector<float>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0f) / static_cast<float>(v.size());
}

void VXTrimBarEndSamples(std::vector<float>& v) {
    if (v.size() < 3) return;
    for (int removed = 0; removed < kMaxTrims;) {
        const float first = v.front(), last = v.back(), mean = VXMean(v);
        // Needs ascending order. For 0, 10, 10, 10 the mean is 7.5, and the spread 10 exceeds 2.2
        // * 2.5, so the 0 goes.
        if (last - first > kTrimFactor * (last - mean)) {
            v.erase(v.begin());
        } else if (last - first > kTrimFactor * (mean - first)) {
            v.pop_back();
        } else {
            return;
        }
        ++removed;
        // The limit tightens with each removal: four samples can lose one, five or six can lose
        // two.
        if (static_cast<int>(v.size()) - removed <= 2) return;
    }
}

bool VXIs1DShapeValid(float width, float height, int blockSize) {
    // The least width-to-height ratio falls from 0.5 at width 50 (height up to 100) to about 0.33
    // from width 200 on.
    const float f = width > 200.0f ? 0.33f : (500.0f - width) / 900.0f;
    return height >= 2.0f * static_cast<float>(blockSize) && width >= kMin1DWidth && width >= f * height;
}

bool VXIs1DRegionAccepted(int cells, int n1D, int n2D, int nTex) {
    // Also keeps the division below from a zero count, which is what an invalid shape leaves.
    if (cells < 3) return false;
    return (n1D + 0.75f * n2D + 0.75f * nTex) / static_cast<float>(cells) >= kMin1DAcceptance;
}

bool VXIs2DShapeValid(float extent1, float extent2) { return extent1 >= kMin2DExtent && extent2 >= kMin2DExtent; }

bool VXIs2DRegionAccepted(int cells, int n1D, int n2D, int nTex, bool hit1D) {
    if (cells < 3) return false;
    // With ten 1-D cells, the 2-D and textured cells must number at least 13, or only 6 when hit1D
    // is set.
    const float f = hit1D ? 0.5f : 1.25f;
    if (!(static_cast<float>(n2D + nTex) > static_cast<float>(n1D) * f)) return false;
    return (1.5f * n2D + 0.5f * n1D + 0.9f * nTex) / static_cast<float>(cells) >= kMin2DAcceptance;
}
