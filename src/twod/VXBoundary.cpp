// Boundary of a square matrix symbol found without a finder: a square grown from the
// region's centre until its sides lie on the quiet zone, then fitted to the edge.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXLineFit.h"
#include "core/VXLineProbes.h"
#include "core/VXRectangles.h"
#include "core/VXWalkSpan.h"
#include "twod/VXCommon2D.h"

namespace {

constexpr float kStartSquareFactor = 1.41f;  // start corners lie 1.41 r from the centre
constexpr float kRegionScale = 1.2f;         // how far beyond its region a side may grow
constexpr float kSymbolShare = 0.1f;         // share of symbol pixels that keeps a side growing
constexpr int kStartMargin = 4;
constexpr int kFirstRegionTest = 11;  // tests of a side before the region is checked
constexpr int kRegionTestEvery = 10;
constexpr float kSideTrim = 0.05f;  // each end of a side left out of the fit
constexpr int kFitPoints = 10;
constexpr float kFitDistance = 5.0f;

// Inside the caller's frame by `margin` pixels (a negative margin reaches beyond it).
bool InsideFrame(VXPoint p, const VXImage* image, int margin) {
    const float lo = static_cast<float>(margin);
    return lo < p.x && p.x < static_cast<float>(VXFrameColumns(image) - margin) && lo < p.y &&
           p.y < static_cast<float>(VXFrameRows(image) - margin);
}

// A grown square with a side beyond the frame's edge (which lies half a pixel beyond
// its outermost pixels): the edge closed that side.
bool BeyondFrame(const VXPoint* corners, const VXImage* image) {
    const float right = static_cast<float>(VXFrameColumns(image)) - 0.5f;
    const float bottom = static_cast<float>(VXFrameRows(image)) - 0.5f;
    for (int c = 0; c < 4; ++c)
        if (!(corners[c].x >= -0.5f && corners[c].y >= -0.5f && corners[c].x <= right && corners[c].y <= bottom))
            return true;
    return false;
}

// The outermost modules of a square matrix symbol flush with the frame: a solid bar
// (nearly all of the symbol's colour) or a clock track (runs of both colours about as
// long as one another).
constexpr int kMinEdgeSamples = 8;
constexpr float kSolidShare = 0.8f;
constexpr float kClockShareLow = 0.25f;
constexpr float kClockShareHigh = 0.75f;
constexpr size_t kMinClockRuns = 6;  // between the first and the last, which the corners may cut
constexpr float kClockRunSpread = 2.5f;
// A solid bar reaches in from the edge less than this share of the square's width, at
// the middle one of this many places along it.
constexpr float kMaxBarShare = 0.25f;
constexpr int kBarProbes = 7;
// Across the symbol's data, a bar is also judged a pixel in from each of its ends.
constexpr int kBarEndInset = 1;
constexpr int kMinBarLimit = 24;  // pixels: a square still growing is judged from this width on

// A side stopped on a row of light modules is pushed across it up to this many times
// the width of the bars it crosses, and a pixel (a bar's edge pixels, between its
// colour and the ground's, may count as neither). The bars may lie beyond the side's
// ends by up to kBeyondEndShare of its length (kBeyondStartShare for a side of the
// start square, which lies about the symbol's middle). Rows are sampled about every
// pixel, over sides up to kMaxRowLength pixels (longer ones are not pushed); a row's
// middle, from kClearMiddleFrom of its length off each end, must be clear.
constexpr float kAcrossBarWidths = 2.0f;
constexpr float kBeyondEndShare = 1.0f / 3.0f;
constexpr float kBeyondStartShare = 1.5f;
constexpr float kClearMiddleFrom = 0.3f;
constexpr int kMaxRowSamples = 4096;
constexpr float kMaxRowLength = 4095.0f;

// What a grown square's side shows of the frame's outermost pixels along it: Open when
// it is not on the frame's edge, else Solid, Clock or Neither.
enum class EdgeSide { Open, Solid, Clock, Neither };

EdgeSide Classify(const std::vector<uint8_t>& symbol) {
    size_t members = 0;
    std::vector<int> runs;
    for (size_t i = 0; i < symbol.size(); ++i) {
        members += symbol[i];
        if (i == 0 || symbol[i] != symbol[i - 1]) runs.push_back(0);
        ++runs.back();
    }
    const float share = static_cast<float>(members) / static_cast<float>(symbol.size());
    if (share >= kSolidShare) return EdgeSide::Solid;
    if (share < kClockShareLow || share > kClockShareHigh) return EdgeSide::Neither;
    // Too few runs to judge their rhythm: a part of a clock track, as a side meets the
    // frame's edge while the others still grow.
    if (runs.size() < kMinClockRuns + 2) return EdgeSide::Clock;
    std::vector<int> inner(runs.begin() + 1, runs.end() - 1);
    std::vector<int> sorted = inner;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const float median = static_cast<float>(sorted[sorted.size() / 2]);
    for (int r : inner)
        if (static_cast<float>(r) > kClockRunSpread * median || kClockRunSpread * static_cast<float>(r) < median)
            return EdgeSide::Neither;
    return EdgeSide::Clock;
}

// The side from corner k to corner k + 1 of a square when the frame's edge closed it
// (both its ends beyond the same edge): what the frame's outermost pixels along it
// show, Solid or Clock as the outer modules of a square symbol flush with the frame, or
// Neither. A solid bar is a symbol's outer row of modules, thin beside the square (the
// ground of a picture, a dark border, is not); a square still `grown` less than a few
// bars wide is not judged by it. Open (not on the frame's edge) for any other side.
// The middle place may find the modules next to the bar, the symbol's data, of its
// colour (at most places they may be): with `acrossData`, a bar thick there but thin
// at one of its ends is noted, or taken for Solid when applied. At one end of each of a
// Data Matrix symbol's solid bars a clock track meets it, whose module next to the
// bar is of the other colour (at the other end the bar meets the other bar).
EdgeSide SideOnFrameEdge(const VXPoint* corners, int k, const VXImage* image, int threshold, int polarity,
                         bool grown, VXGrowthAcrossData* acrossData) {
    const VXPoint a = corners[k], b = corners[(k + 1) % 4];
    const int columns = VXFrameColumns(image), rows = VXFrameRows(image);
    const float right = static_cast<float>(columns) - 0.5f, bottom = static_cast<float>(rows) - 0.5f;
    const bool left = a.x < -0.5f && b.x < -0.5f, beyondRight = a.x > right && b.x > right;
    const bool top = a.y < -0.5f && b.y < -0.5f, below = a.y > bottom && b.y > bottom;
    if (!(left || beyondRight || top || below)) return EdgeSide::Open;
    const bool column = left || beyondRight;
    // Pixel `along` the edge, `depth` pixels in from it, in the symbol's colour.
    auto symbolColour = [&](int along, int depth) {
        const int x = column ? (left ? depth : columns - 1 - depth) : along;
        const int y = column ? along : (top ? depth : rows - 1 - depth);
        const int v = image->rows[y][x];
        return static_cast<uint8_t>(polarity == 0 ? v < threshold : v > threshold);
    };
    // The span of the side along the edge, on the frame's pixels.
    const float from = column ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const float to = column ? std::max(a.y, b.y) : std::max(a.x, b.x);
    int first = std::max(0, static_cast<int>(std::ceil(from)));
    int end = std::min((column ? rows : columns) - 1, static_cast<int>(std::floor(to)));
    // Where the symbol meets the edge: a turned symbol may touch it with a corner only.
    while (end >= first && symbolColour(end, 0) == 0) --end;
    while (first <= end && symbolColour(first, 0) == 0) ++first;
    if (end - first + 1 < kMinEdgeSamples) return EdgeSide::Clock;  // too short to tell
    std::vector<uint8_t> symbol;
    for (int i = first; i <= end; ++i) symbol.push_back(symbolColour(i, 0));
    const EdgeSide side = Classify(symbol);
    if (side != EdgeSide::Solid) return side;

    // How far the symbol's colour reaches in from the edge, at a few places along it:
    // about a module on a symbol's solid bar, across the square on a ground.
    const VXPoint m = VXMiddlePoint(a, b);
    const VXPoint o = VXMiddlePoint(corners[(k + 2) % 4], corners[(k + 3) % 4]);
    const float across = VXDistanceBetweenTwoPoints(m, o);
    const int limit = std::min(static_cast<int>(across * kMaxBarShare) + 1, (column ? columns : rows) - 1);
    // While the square still grows its width may be a small part of the symbol's.
    if (!grown && limit < kMinBarLimit) return side;
    // How far in the symbol's colour reaches at pixel `along` the edge.
    auto depthAlong = [&](int along) {
        int depth = 0;
        while (depth < limit && symbolColour(along, depth) != 0) ++depth;
        return depth;
    };
    int depths[kBarProbes];
    for (int p = 0; p < kBarProbes; ++p) depths[p] = depthAlong(first + (end - first) * (2 * p + 1) / (2 * kBarProbes));
    std::nth_element(depths, depths + kBarProbes / 2, depths + kBarProbes);
    if (depths[kBarProbes / 2] < limit) return EdgeSide::Solid;
    if (acrossData == nullptr) return EdgeSide::Neither;
    if (!(depthAlong(first + kBarEndInset) < limit || depthAlong(end - kBarEndInset) < limit))
        return EdgeSide::Neither;
    if (acrossData->applied) return EdgeSide::Solid;
    acrossData->differs = true;
    return EdgeSide::Neither;
}

// Every side of a grown square that the frame's edge closed lies, over its whole
// length, on a solid bar or a clock track, and a square the frame's edge closes on all
// four sides has its solid bars side by side (the L) and its clock tracks opposite
// them.
bool FrameClosesOnOuterModules(const VXPoint* corners, const VXImage* image, int threshold, int polarity,
                               VXGrowthAcrossData* across) {
    EdgeSide sides[4];
    bool open = false;
    for (int k = 0; k < 4; ++k) {
        sides[k] = SideOnFrameEdge(corners, k, image, threshold, polarity, true, across);
        if (sides[k] == EdgeSide::Neither) return false;
        open = open || sides[k] == EdgeSide::Open;
    }
    if (open) return true;
    for (int k = 0; k < 4; ++k)
        if (sides[k] == EdgeSide::Solid && sides[(k + 1) % 4] == EdgeSide::Solid &&
            sides[(k + 2) % 4] == EdgeSide::Clock && sides[(k + 3) % 4] == EdgeSide::Clock)
            return true;
    return false;
}

int GrowthStep(int speed) {
    switch (speed) {
        case NSVexilon::Fast: return 3;
        case NSVexilon::Normal: return 2;
        default: return 1;
    }
}

// The square being grown: its corners and the two growth directions.
class Growth {
public:
    Growth(VXImage* image, VXRegion* region, int threshold, int polarity, int step, VXGrowthAcrossData* across)
        : image_(image),
          region_(region),
          threshold_(threshold),
          polarity_(polarity),
          step_(step),
          across_(across),
          reach_(0.5f + static_cast<float>(step)),
          right_(static_cast<float>(VXFrameColumns(image)) - 1.0f + reach_),
          bottom_(static_cast<float>(VXFrameRows(image)) - 1.0f + reach_) {}

    VXPoint corners[4];

    VXGrowthAcrossData* AcrossData() const { return across_; }

    // Whether the side between corners i and j would be pushed along d across a light
    // row. Whether a side of the start square would move at all: across a row whose
    // bars lie beyond its ends by up to one and a half times its length (the start
    // square lies about the middle of the symbol, a quarter of its side across).
    bool CanCross(int i, int j, VXPoint d) const {
        return AcrossLightRow(corners[i], corners[j], d, kBeyondEndShare) > 0;
    }
    bool CanGrow(int i, int j, VXPoint d) const {
        return Touches(corners[i], corners[j]) || AcrossLightRow(corners[i], corners[j], d, kBeyondStartShare) > 0;
    }

    // Symbol pixels on the segment: the side has not reached the quiet zone yet. Beyond
    // the frame lies the symbol's margin: a side there touches nothing.
    bool Touches(VXPoint a, VXPoint b) const {
        return VXLineHasBlacksInFrame(a, b, image_, static_cast<unsigned char>(threshold_), kSymbolShare, 1,
                                      polarity_, nullptr, nullptr) != 0;
    }
    // A side may stand up to one step beyond the frame's edge (which lies half a pixel
    // beyond its outermost pixels): a symbol flush with the edge, or with its margin
    // ending there, is closed on the first line beyond its modules, whichever step
    // brings the side there. A symbol cut by the edge is closed there too, and its
    // error correction refuses it.
    bool InImage(VXPoint p) const {
        return p.x >= -reach_ && p.y >= -reach_ && p.x <= right_ && p.y <= bottom_;
    }
    // The enlarged region, a position beyond the frame taken at the frame's edge: a
    // region reaching the edge holds a side standing just outside it.
    bool InRegion(VXPoint p) const {
        p.x = std::min(std::max(p.x, 0.0f), static_cast<float>(VXFrameColumns(image_) - 1));
        p.y = std::min(std::max(p.y, 0.0f), static_cast<float>(VXFrameRows(image_) - 1));
        return VXIsPointInsideRegion(p, image_, region_, kRegionScale);
    }

    // Pushes the side between corners i and j outward along d; false when the side
    // ended outside the image or the enlarged region. `moved` tells whether it grew.
    bool GrowSide(int i, int j, VXPoint d, bool* moved) {
        VXPoint& a = corners[i];
        VXPoint& b = corners[j];
        const float sx = d.x * static_cast<float>(step_);
        const float sy = d.y * static_cast<float>(step_);
        *moved = false;
        for (int tests = 1; InImage(a) && InImage(b); ++tests) {
            if (!Touches(a, b)) {
                const int across =
                    across_ != nullptr && across_->applied ? AcrossLightRow(a, b, d, kBeyondEndShare) : 0;
                if (across == 0) break;
                Move(a, b, d.x * static_cast<float>(across), d.y * static_cast<float>(across));
                *moved = true;
                continue;
            }
            Move(a, b, sx, sy);
            *moved = true;
            if (tests >= kFirstRegionTest && (tests - kFirstRegionTest) % kRegionTestEvery == 0 &&
                !(InRegion(a) && InRegion(b)))
                break;
        }
        if (!(InImage(a) && InImage(b) && InRegion(a) && InRegion(b))) return false;
        if (*moved && step_ >= 2) {
            // Back to the first clear line, to the pixel.
            for (int k = 0; k < step_; ++k) {
                Move(a, b, -d.x, -d.y);
                if (Touches(a, b)) break;
            }
            Move(a, b, d.x, d.y);
        }
        // Closed by the frame's edge: only on the outer modules of a symbol flush with
        // it. A side that ran to the frame's edge through anything else (a ground, a
        // picture) does not close there: the symbol's colour runs on off the frame.
        return SideOnFrameEdge(corners, i, image_, threshold_, polarity_, false, across_) != EdgeSide::Neither;
    }

private:
    // A side a-b that stopped on a row of modules light but for the bars it crosses at
    // its ends: the whole pixels along d (a unit vector) to the first line beyond that
    // touches the symbol, every line before it still meeting bars at its ends only and
    // none further than twice their width and a pixel; 0 when there is none. A margin
    // meets nothing, the frame's edge neither: a side there is never moved.
    int AcrossLightRow(VXPoint a, VXPoint b, VXPoint d, float beyondShare) const {
        const float width = EndBarsWidth(a, b, beyondShare);
        const int reach = width > 0.0f ? static_cast<int>(kAcrossBarWidths * width) + 1 : 0;
        for (int k = 1; k <= reach; ++k) {
            const VXPoint fa = VXMakePoint(a.x + d.x * static_cast<float>(k), a.y + d.y * static_cast<float>(k));
            const VXPoint fb = VXMakePoint(b.x + d.x * static_cast<float>(k), b.y + d.y * static_cast<float>(k));
            if (!InImage(fa) || !InImage(fb)) return 0;
            if (Touches(fa, fb)) return k;
            if (!(EndBarsWidth(fa, fb, beyondShare) > 0.0f)) return 0;
        }
        return 0;
    }

    // The widest run of the symbol's colour along a-b, in pixels, when every such run
    // lies at an end of the segment: at most one at each, beyond the end (within
    // `beyondShare` of the segment's length: a crossing bar that a neighbouring side,
    // stopped on a light row of its own, keeps beyond the corner) or no further in from
    // it than its own width and the growth's step; 0 when there is none, or one lies
    // elsewhere.
    // The middle of the segment, which no bar reaches on a row the growth stopped on
    // (a tenth of its samples at most are of the symbol's colour), is tested clear as
    // the growth tests a side; the rest is read about every pixel, the nearest pixel's,
    // and beyond the frame is of neither colour.
    float EndBarsWidth(VXPoint a, VXPoint b, float beyondShare) const {
        const float length = VXDistanceBetweenTwoPoints(a, b);
        if (!(length >= 1.0f) || length > kMaxRowLength) return 0.0f;
        const VXPoint m1 = VXMakePoint(a.x + kClearMiddleFrom * (b.x - a.x), a.y + kClearMiddleFrom * (b.y - a.y));
        const VXPoint m2 = VXMakePoint(b.x + kClearMiddleFrom * (a.x - b.x), b.y + kClearMiddleFrom * (a.y - b.y));
        if (VXLineHasBlacksInFrame(m1, m2, image_, static_cast<unsigned char>(threshold_), 0.0f, 1, polarity_, nullptr,
                                   nullptr) != 0)
            return 0.0f;
        const float beyond = length * beyondShare;
        const float total = length + 2.0f * beyond;
        const int n = std::min(static_cast<int>(total) + 1, kMaxRowSamples);
        const float spacing = total / static_cast<float>(n - 1);
        const float ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
        // Sample i lies at `origin` + i steps, pixel-index coordinates moved by half a
        // pixel so that truncation finds the nearest pixel.
        const float originX = a.x - ux * beyond + 0.5f, originY = a.y - uy * beyond + 0.5f;
        const float sx = ux * spacing, sy = uy * spacing;
        const float columns = static_cast<float>(VXFrameColumns(image_));
        const float rows = static_cast<float>(VXFrameRows(image_));
        // The one run of the symbol's colour among samples [from, to), as its first
        // sample and its length (0 for none); false when there are more.
        auto onlyRun = [&](int from, int to, int* begin, int* run) {
            *run = 0;
            float x = originX + sx * static_cast<float>(from), y = originY + sy * static_cast<float>(from);
            bool inRun = false;
            for (int i = from; i < to; ++i, x += sx, y += sy) {
                bool member = false;
                if (x >= 0.0f && x < columns && y >= 0.0f && y < rows) {
                    const int v = image_->rows[static_cast<int>(y)][static_cast<int>(x)];
                    member = polarity_ == 0 ? v < threshold_ : v > threshold_;
                }
                if (member && !inRun) {
                    if (*run > 0) return false;
                    *begin = i;
                }
                if (member) ++*run;
                inRun = member;
            }
            return true;
        };
        // The segment's ends and its middle's, as sample indices, and how far in from an
        // end a run may lie.
        const float start = beyond / spacing, end = (beyond + length) / spacing;
        const int middleFrom = static_cast<int>((beyond + kClearMiddleFrom * length) / spacing);
        const int middleTo = static_cast<int>(std::ceil((beyond + (1.0f - kClearMiddleFrom) * length) / spacing));
        const float slack = static_cast<float>(step_ + 1) / spacing;
        int begin = 0, first = 0, last = 0;
        if (!onlyRun(0, middleFrom, &begin, &first)) return 0.0f;
        if (first > 0 && static_cast<float>(begin) > start + static_cast<float>(first) + slack) return 0.0f;
        if (!onlyRun(middleTo, n, &begin, &last)) return 0.0f;
        if (last > 0 && static_cast<float>(begin + last - 1) < end - static_cast<float>(last) - slack) return 0.0f;
        return static_cast<float>(std::max(first, last)) * spacing;
    }

    static void Move(VXPoint& a, VXPoint& b, float dx, float dy) {
        a.x += dx;
        a.y += dy;
        b.x += dx;
        b.y += dy;
    }

    VXImage* image_;
    VXRegion* region_;
    int threshold_;
    int polarity_;
    int step_;
    VXGrowthAcrossData* across_;
    // Where InImage ends, worked out once.
    float reach_;
    float right_;
    float bottom_;
};

// Grows the start square under one polarity; false when it cannot close on a symbol.
bool GrowSquare(Growth& g, const VXPoint* start, VXImage* image, float angle) {
    for (int c = 0; c < 4; ++c) {
        g.corners[c] = start[c];
        if (!InsideFrame(start[c], image, kStartMargin)) return false;
    }
    const VXPoint d1 = VXMakePoint(std::cos(angle), -std::sin(angle));  // outward normal of side 1-2
    const VXPoint d2 = VXMakePoint(std::sin(angle), std::cos(angle));   // outward normal of side 2-3
    const struct {
        int i, j;
        VXPoint d;
    } sides[4] = {{1, 2, d1}, {2, 3, d2}, {3, 0, VXMakePoint(-d1.x, -d1.y)}, {0, 1, VXMakePoint(-d2.x, -d2.y)}};

    // Every pass that moves a side moves it by at least a pixel net of the back-off,
    // and no side may go more than a step beyond the image, so the passes end.
    VXGrowthAcrossData* across = g.AcrossData();
    bool everMoved[4] = {false, false, false, false};
    for (bool firstPass = true;; firstPass = false) {
        bool anyMoved = false;
        bool allMoved = true;
        bool moved[4] = {false, false, false, false};
        for (int k = 0; k < 4; ++k) {
            const auto& s = sides[k];
            if (!g.GrowSide(s.i, s.j, s.d, &moved[k])) return false;
            anyMoved = anyMoved || moved[k];
            allMoved = allMoved && moved[k];
            everMoved[k] = everMoved[k] || moved[k];
        }
        // Without crossing light rows: would a side, where it stopped, be pushed across
        // one? Looked at after the first pass and the last (a side stopped on such a row
        // mostly stops there again), not on every stop.
        if (across != nullptr && !across->applied && (firstPass || !anyMoved) && !across->differs)
            for (int k = 0; k < 4 && !across->differs; ++k)
                if (g.CanCross(sides[k].i, sides[k].j, sides[k].d)) across->differs = true;
        if (firstPass && !allMoved) {
            // A start square inside a symbol may have a side on a stretch of light
            // modules. Once the other sides have grown, that side, longer, meets the
            // symbol (or lies on a row it can be pushed across), and the growth goes
            // on; every side must have moved by the time it ends.
            if (!anyMoved || across == nullptr) return false;
            for (int k = 0; k < 4; ++k)
                if (!moved[k] && !g.CanGrow(sides[k].i, sides[k].j, sides[k].d)) return false;
            if (!across->applied) {
                across->differs = true;
                return false;
            }
        }
        if (!anyMoved) return everMoved[0] && everMoved[1] && everMoved[2] && everMoved[3];
    }
}

// Marks each corner by the first segment across it, walking outward from the corner
// along its two sides, that touches the symbol; false when one never does.
bool SharpenCorners(VXPoint* corners, VXImage* image, int threshold, int polarity) {
    VXPoint marked[4];
    for (int i = 0; i < 4; ++i) {
        const VXPoint c = corners[i];
        const VXPoint prev = corners[(i + 3) % 4];
        const VXPoint next = corners[(i + 1) % 4];
        const float toPrev = VXDistanceBetweenTwoPoints(c, prev);
        const float toNext = VXDistanceBetweenTwoPoints(c, next);
        if (!(toPrev > 0.0f) || !(toNext > 0.0f)) return false;
        const VXPoint ua = VXMakePoint((prev.x - c.x) / toPrev, (prev.y - c.y) / toPrev);
        const VXPoint ub = VXMakePoint((next.x - c.x) / toNext, (next.y - c.y) / toNext);
        const int n = static_cast<int>(0.5f * toNext);
        bool hit = false;
        for (int k = 0; k < n && !hit; ++k) {
            const VXPoint a = VXMakePoint(c.x + static_cast<float>(k) * ua.x, c.y + static_cast<float>(k) * ua.y);
            const VXPoint b = VXMakePoint(c.x + static_cast<float>(k) * ub.x, c.y + static_cast<float>(k) * ub.y);
            VXPoint nearB, nearA;
            if (VXLineHasBlacksInFrame(b, a, image, static_cast<unsigned char>(threshold), 0.0f, 1, polarity, &nearB,
                                       &nearA) > 0) {
                marked[i] = VXMiddlePoint(nearB, nearA);
                hit = true;
            }
        }
        if (!hit) return false;
    }
    for (int i = 0; i < 4; ++i) {
        corners[i].x = marked[i].x;
        corners[i].y = marked[i].y;
    }
    return true;
}

VXPoint Trimmed(VXPoint from, VXPoint to, float share) {
    return VXMakePoint(from.x + share * (to.x - from.x), from.y + share * (to.y - from.y));
}

}  // namespace

bool VXCommon2D::StartSquare(const VXRegion* region, float sizePercent, VXPoint* corners) {
    VXPoint centre = VXMakePoint(0.0f, 0.0f);
    for (const VXPoint& c : region->corners) {
        centre.x += c.x / 4.0f;
        centre.y += c.y / 4.0f;
    }
    float shortest = 1000000.0f;
    for (int c = 0; c < 4; ++c)
        shortest = std::min(shortest, VXDistanceBetweenTwoPoints(region->corners[c], region->corners[(c + 1) % 4]));
    const float r = shortest * sizePercent / 100.0f;
    const float a = region->angle;
    if (!std::isfinite(r) || !std::isfinite(a) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
    const float turns[4] = {1.25f * kVXPiF, 1.75f * kVXPiF, 0.25f * kVXPiF, 0.75f * kVXPiF};
    for (int c = 0; c < 4; ++c)
        corners[c] = VXMakePoint(centre.x + kStartSquareFactor * r * std::cos(turns[c] - a),
                                 centre.y + kStartSquareFactor * r * std::sin(turns[c] - a));
    return true;
}

Boundary2DResult VXCommon2D::DetectBoundaries(NSVexilon::Config* config, VXImage* image, VXRegion* region,
                                              float sizePercent, int threshold, int polarity,
                                              VXBoundarySides* sides, VXGrowthAcrossData* acrossData,
                                              Boundary2DResult* passedOver) {
    Boundary2DResult result;
    if (passedOver != nullptr) *passedOver = Boundary2DResult();
    if (config == nullptr || image == nullptr || image->rows == nullptr || region == nullptr) return result;
    const int step = GrowthStep(config->decodingSpeed);

    VXPoint start[4];
    if (!StartSquare(region, sizePercent, start)) return result;
    const float a = region->angle;

    const int tries[2] = {polarity == -1 ? 0 : polarity, 1};
    const int tryCount = polarity == -1 ? 2 : 1;
    // The frame's edge closes a growth of either polarity, as the margin of a symbol
    // of either colour: a dark symbol flush with the frame, and the dark ground around
    // a light symbol when it reaches the frame's edge. A first square closed there is
    // kept only when the other polarity closes on the frame's edge too, or not at all.
    // Inside a dark symbol flush with the frame the light growth may close too, on
    // the data of a symbol with data regions all round (the solid bars of the inner
    // regions ring it): the dark square is then handed to the caller beside it.
    Boundary2DResult closedByFrame;
    for (int t = 0; t < tryCount; ++t) {
        const int p = tries[t];
        Growth g(image, region, threshold, p, step, acrossData);
        if (!GrowSquare(g, start, image, a) || !FrameClosesOnOuterModules(g.corners, image, threshold, p, acrossData))
            continue;
        const bool beyond = BeyondFrame(g.corners, image);

        Boundary2DResult grown;
        grown.found = 1;
        grown.polarity = p;
        const VXQuad aligned = sides != nullptr ? sides->Align(g.corners, image, threshold, p)
                                                : AlignBoundaryByProximity(g.corners, image, threshold, p);
        if (aligned.valid == 1) {
            grown.quad = aligned;
            grown.aligned = 1;
        } else {
            SharpenCorners(g.corners, image, threshold, p);
            for (int c = 0; c < 4; ++c) {
                grown.quad.corners[c].x = g.corners[c].x;
                grown.quad.corners[c].y = g.corners[c].y;
            }
        }
        if (t + 1 < tryCount && beyond) {
            closedByFrame = grown;
            continue;
        }
        if (closedByFrame.found == 1 && beyond) return closedByFrame;
        if (closedByFrame.found == 1 && passedOver != nullptr) *passedOver = closedByFrame;
        return grown;
    }
    return closedByFrame.found == 1 ? closedByFrame : result;
}

namespace {

// One walk from a point of a side towards the opposite side, pixel by pixel, in
// search of the first position of the symbol's colour. The grey values are taken as
// far as a search has needed them and kept, so that a search at another threshold
// reads them again (a probe takes only what was walked: most meet the symbol within a
// few pixels of its side, far short of their reach); the search finds what
// VXFindFirstBlackPointInFrame finds (the same positions, stepped by the same
// additions). Only the greys are kept, a position beyond the frame as NaN; the one
// position a fit asks for is stepped to again by the same additions. The first greys
// are kept in the probe itself, so that the walks of a small frame's probes allocate
// nothing; a probe that walks further keeps the rest in a list of its own.
constexpr size_t kInlineSamples = 16;
// A float addition rounds by at most 2^-24 of its result: four times that bounds it
// with room for the rounding of the bound's own arithmetic.
constexpr double kRoundingShare = 1.0 / 4194304.0;  // 2^-22

class SideProbe {
public:
    SideProbe(const VXFrameGreys& frame, VXPoint start, float dx, float dy, int maxSteps, float reach)
        : start_(start), dx_(dx), dy_(dy), reach_(reach) {
        if (maxSteps <= 0) return;
        // A walk from a start inside the frame to an end inside it keeps every step
        // (the span the general routine finds, which reaches a pixel beyond the frame).
        const double endX = static_cast<double>(start.x) + static_cast<double>(maxSteps - 1) * dx;
        const double endY = static_cast<double>(start.y) + static_cast<double>(maxSteps - 1) * dy;
        const double right = static_cast<double>(frame.right), bottom = static_cast<double>(frame.bottom);
        auto within = [&](double x0, double y0, double x1, double y1) {
            return start.x >= x0 && start.y >= y0 && start.x <= x1 && start.y <= y1 && endX >= x0 && endY >= y0 &&
                   endX <= x1 && endY <= y1;
        };
        // The positions are added up in floats: each addition rounds by at most half a
        // unit in the last place of a coordinate, so they stay within `drift` of the
        // walk's line. A walk that keeps that far inside the outermost pixels' centres
        // reads every position between four frame pixels, unclamped.
        const double drift =
            static_cast<double>(maxSteps) * (std::max(right, bottom) + 2.0) * kRoundingShare + 1e-6;
        const bool moves = dx != 0.0f || dy != 0.0f;
        if (moves && within(drift, drift, frame.lastColumn - drift, frame.lastRow - drift)) {
            count_ = static_cast<size_t>(maxSteps);
            first_ = start;
            inside_ = true;
        } else if (moves && within(-0.5, -0.5, right, bottom)) {
            count_ = static_cast<size_t>(maxSteps);
            first_ = start;
        } else {
            const VXWalkSpan span = VXWalkSpanInRect(start, dx, dy, maxSteps, -0.5f, -0.5f, frame.right, frame.bottom);
            if (span.Empty()) return;
            count_ = static_cast<size_t>(span.last - span.first + 1);
            first_ = VXWalkPosition(start, dx, dy, span.first);
        }
        next_ = first_;
    }

    VXPoint Start() const { return start_; }
    // A point's weight: the distance it could have been met at, less its own.
    float Reach() const { return reach_; }
    // Positions that can lie in the frame: the most the probe keeps.
    size_t Count() const { return count_; }

    // The index of the first position of the symbol's colour at `threshold` (dark, or
    // light for `invert` 1); Count() when there is none. A position beyond the frame
    // (NaN) is of neither colour: it fails both tests.
    size_t First(const VXFrameGreys& frame, int threshold, int invert) {
        const float t = static_cast<float>(threshold);
        return invert == 0 ? Search(frame, [t](float grey) { return grey < t; })
                           : Search(frame, [t](float grey) { return grey >= t; });
    }

    // The position of index i (below Count(), taken by First), valid 1.
    VXPoint At(size_t i) const {
        VXPoint at = first_;
        for (size_t k = 0; k < i; ++k) {
            at.x += dx_;
            at.y += dy_;
        }
        VXPoint result = start_;
        result.x = at.x;
        result.y = at.y;
        result.valid = 1;
        return result;
    }

private:
    // The first index whose grey is `wanted`: the kept greys first, then new ones.
    template <typename Wanted>
    size_t Search(const VXFrameGreys& frame, Wanted wanted) {
        const size_t kept = std::min(taken_, count_);
        const size_t inline_ = std::min(kept, kInlineSamples);
        for (size_t i = 0; i < inline_; ++i)
            if (wanted(greys_[i])) return i;
        for (size_t i = inline_; i < kept; ++i)
            if (wanted(more_[i - kInlineSamples])) return i;
        for (size_t i = kept; i < count_; ++i)
            if (wanted(Take(frame))) return i;
        return count_;
    }

    float Take(const VXFrameGreys& frame) {
        const float grey = inside_ ? VXBilinearOnPixels(frame.rows, frame.lastColumn, frame.lastRow, next_.x, next_.y)
                                   : frame.At(next_.x, next_.y);
        if (taken_ < kInlineSamples)
            greys_[taken_] = grey;
        else
            more_.push_back(grey);
        ++taken_;
        next_.x += dx_;
        next_.y += dy_;
        return grey;
    }

    VXPoint start_;
    float dx_;
    float dy_;
    float reach_;
    bool inside_ = false;             // every position between four frame pixels
    size_t count_ = 0;                // positions that can lie in the frame
    size_t taken_ = 0;                // positions taken so far
    float greys_[kInlineSamples];     // the first greys taken
    std::vector<float> more_;         // the rest
    VXPoint first_;                   // the first position that can lie in the frame
    VXPoint next_;                    // the position taken next
};

// The probes of one side, walked from it towards the facing side (the same way round),
// both trimmed at their ends, and the line fitted to what they meet.
class SideFit {
public:
    SideFit(VXLine side, VXLine opposite, const VXImage* image) : image_(image) {
        if (image == nullptr || image->rows == nullptr) return;
        const VXFrameGreys frame(image);
        s_ = Trimmed(side.start, side.end, kSideTrim);
        e_ = Trimmed(side.end, side.start, kSideTrim);
        o1_ = Trimmed(opposite.start, opposite.end, kSideTrim);
        o2_ = Trimmed(opposite.end, opposite.start, kSideTrim);
        const float length = VXDistanceBetweenTwoPoints(s_, e_);
        // A side shorter than a pixel, or beyond any image, has nothing to fit.
        if (!(length >= 1.0f) || length > static_cast<float>(image->width) + static_cast<float>(image->height))
            return;
        usable_ = true;
        const int spacing = length <= 40.0f ? 1 : static_cast<int>(length) / 40;
        const float samples = length / static_cast<float>(spacing);
        probes_.reserve(static_cast<size_t>(samples) + 1);
        for (int m = 0; static_cast<float>(m) < samples; ++m) {
            const float f = static_cast<float>(m * spacing) / length;
            const VXPoint a = VXMakePoint(s_.x + f * (e_.x - s_.x), s_.y + f * (e_.y - s_.y));
            const VXPoint b = VXMakePoint(o1_.x + f * (o2_.x - o1_.x), o1_.y + f * (o2_.y - o1_.y));
            const float d = VXDistanceBetweenTwoPoints(a, b);
            if (!(d > 0.0f)) continue;
            probes_.emplace_back(frame, a, (b.x - a.x) / d, (b.y - a.y) / d, static_cast<int>(d / 8.0f), d / 8.0f);
        }
        points_.reserve(probes_.size());
        met_.resize(probes_.size());
    }

    VXLine Fit(int threshold, int polarity) {
        VXLine failed;
        if (!usable_) return failed;
        // The line depends on nothing but the positions the probes meet: a threshold
        // at which every probe meets what it met at the last one gives the same line.
        bool same = fitted_;
        const VXFrameGreys frame(image_);
        for (size_t k = 0; k < probes_.size(); ++k) {
            const size_t first = probes_[k].First(frame, threshold, polarity);
            if (first != met_[k]) same = false;
            met_[k] = first;
        }
        if (same) return lastLine_;
        fitted_ = true;
        lastLine_ = FitMet();
        return lastLine_;
    }

private:
    // The line through the positions the probes met.
    VXLine FitMet() {
        VXLine failed;
        std::vector<VXPoint>& points = points_;
        points.clear();
        for (size_t k = 0; k < probes_.size(); ++k) {
            const SideProbe& probe = probes_[k];
            if (met_[k] == probe.Count()) continue;
            VXPoint p = probe.At(met_[k]);
            // Points met close to the side weigh most.
            const float w = probe.Reach() - VXDistanceBetweenTwoPoints(p, probe.Start());
            p.weight = w > 1.0f ? w : 1.01f;
            points.push_back(p);
        }

        // The weighted fit refuses a set of points in one exact column, which is what
        // the upright side of an upright symbol gives: a steep side is fitted with x and
        // y exchanged.
        const bool steep = std::fabs(e_.y - s_.y) > std::fabs(e_.x - s_.x);
        auto fit = [&]() {
            if (!steep) return VXLineFromPointsArrayWithCorrection(&points, 0, kFitPoints, kFitDistance);
            for (VXPoint& p : points) std::swap(p.x, p.y);
            VXLine l = VXLineFromPointsArrayWithCorrection(&points, 0, kFitPoints, kFitDistance);
            for (VXPoint& p : points) std::swap(p.x, p.y);
            std::swap(l.start.x, l.start.y);
            std::swap(l.end.x, l.end.y);
            return l;
        };
        VXLine line = fit();
        if (line.valid != 1) return failed;
        // Points met deeper inside the symbol than the fitted edge (between it and the
        // opposite side) are dropped, and the edge refitted on the outermost ones.
        VXPoint from = line.start;
        VXPoint to = line.end;
        if (VXDistanceBetweenTwoPoints(from, s_) > VXDistanceBetweenTwoPoints(to, s_)) std::swap(from, to);
        const VXQuadTest between(from, to, o2_, o1_);
        points.erase(std::remove_if(points.begin(), points.end(), [&](const VXPoint& p) { return between(p); }),
                     points.end());
        if (points.size() > static_cast<size_t>(kFitPoints)) {
            line = fit();
            if (line.valid != 1) return failed;
        }
        return line;
    }

    const VXImage* image_;
    bool usable_ = false;
    VXPoint s_, e_, o1_, o2_;
    std::vector<SideProbe> probes_;
    std::vector<VXPoint> points_;  // of one fit, kept for the next
    std::vector<size_t> met_;      // per probe, the index of the position it met at the last fit
    bool fitted_ = false;
    VXLine lastLine_;
};

VXLine SideOf(const VXPoint* corners, int k) {
    VXLine side;
    side.start = corners[k];
    side.end = corners[(k + 1) % 4];
    return side;
}

// The facing side of side k, the same way round.
VXLine OppositeOf(const VXPoint* corners, int k) {
    VXLine opposite;
    opposite.start = corners[(k + 3) % 4];
    opposite.end = corners[(k + 2) % 4];
    return opposite;
}

// The four sides of a quadrilateral fitted at one threshold, intersected.
VXQuad AlignedQuad(std::vector<SideFit>& sides, int threshold, int polarity) {
    VXQuad quad;
    VXLine lines[4];
    for (int k = 0; k < 4; ++k) {
        lines[k] = sides[static_cast<size_t>(k)].Fit(threshold, polarity);
        if (lines[k].valid != 1) return quad;
    }
    for (int k = 0; k < 4; ++k) {
        const VXLine& a = lines[k];
        const VXLine& b = lines[(k + 3) % 4];
        const VXPoint c = VXLineIntersection(a.start, a.end, b.start, b.end);
        // Parallel neighbours give no corner.
        if (c.x == -1.0f && c.y == -1.0f) return VXQuad();
        quad.corners[k] = c;
    }
    quad.valid = 1;
    return quad;
}

std::vector<SideFit> SidesOf(const VXPoint* corners, const VXImage* image) {
    std::vector<SideFit> sides;
    sides.reserve(4);
    for (int k = 0; k < 4; ++k) sides.emplace_back(SideOf(corners, k), OppositeOf(corners, k), image);
    return sides;
}

}  // namespace

// The probes of a square's four sides, and what they were built on.
struct VXBoundarySides::Square {
    const VXImage* image = nullptr;
    uint8_t** rows = nullptr;
    int columns = 0;
    int rowCount = 0;
    int width = 0;
    int height = 0;
    float corners[8] = {};
    std::vector<SideFit> sides;

    // Built on these corners of this image: the same probes, reading the same greys.
    bool Holds(const VXPoint* at, const VXImage* on) const {
        float xy[8];
        for (int c = 0; c < 4; ++c) {
            xy[2 * c] = at[c].x;
            xy[2 * c + 1] = at[c].y;
        }
        return on != nullptr && image == on && rows == on->rows && columns == VXFrameColumns(on) && rowCount == VXFrameRows(on) &&
               width == on->width && height == on->height && std::memcmp(corners, xy, sizeof xy) == 0;
    }
};

VXBoundarySides::VXBoundarySides() = default;
VXBoundarySides::~VXBoundarySides() = default;
VXBoundarySides::VXBoundarySides(const VXBoundarySides&) {}
VXBoundarySides& VXBoundarySides::operator=(const VXBoundarySides& other) {
    if (this != &other) Release();
    return *this;
}
void VXBoundarySides::Release() { square_.reset(); }

VXQuad VXBoundarySides::Align(VXPoint* corners, VXImage* image, int threshold, int polarity) {
    std::unique_ptr<Square>& square = square_;
    if (!square || !square->Holds(corners, image)) {
        square.reset();
        square = std::make_unique<Square>();
        square->sides = SidesOf(corners, image);
        square->image = image;
        if (image != nullptr) {
            square->rows = image->rows;
            square->columns = VXFrameColumns(image);
            square->rowCount = VXFrameRows(image);
            square->width = image->width;
            square->height = image->height;
        }
        for (int c = 0; c < 4; ++c) {
            square->corners[2 * c] = corners[c].x;
            square->corners[2 * c + 1] = corners[c].y;
        }
    }
    return AlignedQuad(square->sides, threshold, polarity);
}

VXQuad VXCommon2D::AlignBoundaryByProximity(VXPoint* corners, VXImage* image, int threshold, int polarity) {
    std::vector<SideFit> sides = SidesOf(corners, image);
    return AlignedQuad(sides, threshold, polarity);
}

void VXCommon2D::AlignBoundaryByProximity(VXPoint* corners, VXImage* image, const int* thresholds, int count,
                                          int polarity, VXQuad* quads) {
    std::vector<SideFit> sides = SidesOf(corners, image);
    for (int t = 0; t < count; ++t) quads[t] = AlignedQuad(sides, thresholds[t], polarity);
}

VXLine VXCommon2D::AlignLineByProximity(VXLine side, VXLine opposite, VXImage* image, int threshold, int polarity) {
    return SideFit(side, opposite, image).Fit(threshold, polarity);
}
