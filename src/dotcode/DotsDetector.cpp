#include "dotcode/DotsDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/VXDrawing.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "dotcode/DotRowRuns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The row scan keeps off the frame's edge by at most this share of its smaller side.
constexpr int kEdgeBandShare = 8;

bool Readable(const VXImage* image) {
    return image != nullptr && image->data != nullptr && image->rows != nullptr && image->width > 0 &&
           image->height > 0;
}

// Every grey level as a float, read from a table in the sampling of the dot tests: a
// conversion of each pixel costs a register clear besides, and they sample the four
// pixels of a hundred points or so per test. (The same values.)
struct GreyLevels {
    float level[256];
    constexpr GreyLevels() : level() {
        for (int i = 0; i < 256; ++i) level[i] = static_cast<float>(i);
    }
};
constexpr GreyLevels kGreyLevels;

// Bilinear grey value at (x, y) inside the image, away from its last row and column,
// where no clamp changes anything.
__attribute__((always_inline)) inline float InnerBilinear(uint8_t* const* rows, float x, float y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const float ax = x - static_cast<float>(ix), ay = y - static_cast<float>(iy);
    const uint8_t* top = rows[iy] + ix;
    const uint8_t* bottom = rows[iy + 1] + ix;
    const float* level = kGreyLevels.level;
    const float p00 = level[top[0]], p10 = level[top[1]], p01 = level[bottom[0]], p11 = level[bottom[1]];
    const float upper = p00 + (p10 - p00) * ax;
    const float lower = p01 + (p11 - p01) * ax;
    return upper + (lower - upper) * ay;
}

// Bilinear of a point on the image's last row or column, or beyond it.
float ClampedBilinear(const VXImage* image, float x, float y) {
    const int w = image->width;
    const int h = image->height;
    int ix = static_cast<int>(std::clamp(x, 0.0f, static_cast<float>(w - 1)));
    int iy = static_cast<int>(std::clamp(y, 0.0f, static_cast<float>(h - 1)));
    const float ax = std::clamp(x - static_cast<float>(ix), 0.0f, 1.0f);
    const float ay = std::clamp(y - static_cast<float>(iy), 0.0f, 1.0f);
    const int jx = std::min(ix + 1, w - 1);
    const int jy = std::min(iy + 1, h - 1);
    const float p00 = image->rows[iy][ix], p10 = image->rows[iy][jx];
    const float p01 = image->rows[jy][ix], p11 = image->rows[jy][jx];
    const float top = p00 + (p10 - p00) * ax;
    const float bottom = p01 + (p11 - p01) * ax;
    return top + (bottom - top) * ay;
}

// Bilinear grey value at (x, y): integer parts by truncation, the neighbours clamped to
// the image so that a walk ending on the last row or column reads nothing outside it.
// (Inlined: the dot measures read a centre's grey at every position they try.)
__attribute__((always_inline)) inline float Bilinear(const VXImage* image, float x, float y) {
    if (x >= 0.0f && y >= 0.0f && x < static_cast<float>(image->width - 1) && y < static_cast<float>(image->height - 1))
        return InnerBilinear(image->rows, x, y);
    return ClampedBilinear(image, x, y);
}

// The frame's pixels in an image, the padding of the working image beyond them
// excluded: what lies beyond the frame is the background around a symbol, never a
// copy of the frame's edge pixels.
struct FramePixels {
    float right;
    float bottom;
    FramePixels() : right(0.0f), bottom(0.0f) {}
    explicit FramePixels(const VXImage* image)
        : right(static_cast<float>(VXFrameWidth(*image) - 1)), bottom(static_cast<float>(VXFrameHeight(*image) - 1)) {}
    bool Holds(float x, float y) const { return x >= 0.0f && y >= 0.0f && x <= right && y <= bottom; }
};

}  // namespace

// A sample within 3 grey levels of the threshold is taken as part of the dot so blurred
// rims do not cut the extent short.
bool VXBelongsToDot(float v, int kind, int t) {
    const float tf = static_cast<float>(t);
    return (kind == 1 ? v < tf : v >= tf) || std::fabs(v - tf) < 3.0f;
}

namespace {

// The floats in their order as whole numbers, from -inf to +inf (both zeros 0), and back.
int32_t FloatOrder(float f) {
    int32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits >= 0 ? bits : -(bits & 0x7FFFFFFF);
}

float OrderedFloat(int32_t order) {
    const uint32_t bits = order >= 0 ? static_cast<uint32_t>(order) : (static_cast<uint32_t>(-order) | 0x80000000u);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

// VXBelongsToDot turns on the difference v - t as rounded (below 3 for dark dots, as a
// darker grey gives a negative one; above -3 for light dots), and that difference grows
// with v: each test holds on one side of an edge, the least grey whose difference is 3
// or more for dark dots, the greatest whose difference is -3 or less for light ones.
// For whole thresholds in the range of grey levels the edge is t + 3, or t - 3 (the
// difference of a grey that near the threshold is exact). Others are searched by halving
// the floats in their order, at most 32 comparisons: near 0, where a threshold of 3 puts
// the edge of light dots and one of -3 that of dark dots, the floats are so dense that
// stepping from one to the next takes 872 million steps, seconds for every dot measured
// under such a threshold, and a threshold that close to black is met in a dark patch of
// a frame (a light speck in JPEG noise).
float VXDotEdge(int kind, int threshold, long* greysTried) {
    const float t = static_cast<float>(threshold);
    if (kind == 1 && threshold >= 0 && threshold <= 65536) return t + 3.0f;
    if (kind != 1 && threshold >= 6 && threshold <= 65536) return t - 3.0f;
    // The grey at `low` is taken for the dark dots' side (refused for light dots), the
    // one at `high` not: -inf and +inf, the difference of any finite threshold being
    // infinite there. The edge lies between; each comparison halves the floats between.
    const float inf = std::numeric_limits<float>::infinity();
    int64_t low = FloatOrder(-inf), high = FloatOrder(inf);
    long tried = 0;
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        const float d = OrderedFloat(static_cast<int32_t>(middle)) - t;
        ++tried;
        if (kind == 1 ? !(d >= 3.0f) : d <= -3.0f)
            low = middle;
        else
            high = middle;
    }
    if (greysTried != nullptr) *greysTried += tried;
    return OrderedFloat(static_cast<int32_t>(kind == 1 ? high : low));
}

namespace {

bool BelongsToDot(float v, int kind, int t) { return VXBelongsToDot(v, kind, t); }

// What a measurement's decisions turned on. Whether a sample is taken as part of the
// dot is monotone in its grey (the darker, the more dot-like for dark dots; the lighter,
// for light ones), so every decision is fixed by the least dot-like grey taken and the
// most dot-like one refused. Another threshold that takes and refuses those two alike
// takes every decision of the measurement alike, and as nothing else in a measurement
// reads the threshold, the measurement gives the same result under it.
struct DotDecisions {
    float in, out;  // infinities, on the side no grey reaches, until a sample is taken or refused
    explicit DotDecisions(int kind)
        : in(kind == 1 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity()),
          out(-in) {}
    DotDecisions(float in_, float out_) : in(in_), out(out_) {}
    bool SameUnder(int kind, int threshold) const {
        return BelongsToDot(in, kind, threshold) && !BelongsToDot(out, kind, threshold);
    }
};

// The bilinear grey at a point and BelongsToDot of it, the image's bounds read once: a
// quality test samples a hundred points or so, and reading them and calling out for
// each sample cost about as much as the sample itself.
struct DotSide {
    const VXImage* image;
    uint8_t* const* rows;
    float right, bottom;  // the last column and row, whose neighbours are clamped
    int kind, threshold;
    float edge;  // VXDotEdge
    DotSide(const VXImage* image_, int kind_, int threshold_)
        : image(image_),
          rows(image_->rows),
          right(static_cast<float>(image_->width - 1)),
          bottom(static_cast<float>(image_->height - 1)),
          kind(kind_),
          threshold(threshold_),
          edge(VXDotEdge(kind_, threshold_)) {}
    __attribute__((always_inline)) float Grey(float x, float y) const {
        return x >= 0.0f && y >= 0.0f && x < right && y < bottom ? InnerBilinear(rows, x, y) : Bilinear(image, x, y);
    }
    const DotSide& Side() const { return *this; }
    // Whether every point a walk from (x, y) to `limit` reads lies inside the image, away
    // from its last row and column. A walk reads at most one step past its limit, and its
    // points, summed step by step, stray from the exact ones by far less than the pixel of
    // margin while the image and the walk are of the sizes allowed here.
    bool HoldsWalk(float x, float y, float limit, float step) const {
        if (!(right < 4096.0f && bottom < 4096.0f && step >= 0.25f && limit <= 64.0f)) return false;
        const float reach = limit + step + 1.0f;
        return x - reach >= 0.0f && y - reach >= 0.0f && x + reach < right && y + reach < bottom;
    }
};

// DotSide on a walk HoldsWalk holds: every point inside, none clamped.
struct InnerDotSide {
    const DotSide& side;
    __attribute__((always_inline)) float Grey(float x, float y) const { return InnerBilinear(side.rows, x, y); }
    const DotSide& Side() const { return side; }
};

// DotSide on a walk that ends at the frame's edge: beyond it lies the background, no
// dot under any threshold (an infinite grey on the side away from the dot's, which
// moves no DotDecisions).
struct FrameDotSide {
    const DotSide& side;
    FramePixels frame;
    float beyond;
    FrameDotSide(const DotSide& side_, const FramePixels& frame_)
        : side(side_),
          frame(frame_),
          beyond(side_.kind == 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity()) {}
    __attribute__((always_inline)) float Grey(float x, float y) const {
        return frame.Holds(x, y) ? side.Grey(x, y) : beyond;
    }
    const DotSide& Side() const { return side; }
};

// A walk's direction: the cosine and sine of its angle.
struct Direction {
    float cos = 1.0f;
    float sin = 0.0f;
};

Direction DirectionOf(float angle) {
    Direction d;
    d.cos = std::cos(angle);
    d.sin = std::sin(angle);
    return d;
}

// The directions of the quality test: across, down, and the rays of every ray count;
// and the eight positions tried around a prediction that missed its dot. Each is the
// one its angle gives, computed once instead of on every use.
struct TestDirections {
    Direction across, down;
    Direction rays[kVXMaxDotRays + 1][kVXMaxDotRays];  // [count][ray]
    Direction around[8];

    TestDirections() {
        // Read through a volatile so that every value comes from the same run-time
        // functions as a walk's own would.
        volatile float zero = 0.0f, right = 1.5707964f;
        across = DirectionOf(zero);
        down = DirectionOf(right);
        for (int n = 1; n <= kVXMaxDotRays; ++n) {
            const float angleStep = static_cast<float>(2.0 * kVXPi / n);
            for (int i = 0; i < n; ++i) {
                volatile float angle = static_cast<float>(i) * angleStep;
                rays[n][i] = DirectionOf(angle);
            }
        }
        for (int k = 0; k < 8; ++k) {
            volatile float angle = static_cast<float>(k * kVXPi / 4.0);
            around[k] = DirectionOf(angle);
        }
    }
};

const TestDirections& Directions() {
    static const TestDirections directions;
    return directions;
}

// The walk of GetLineSize from (x, y) along `direction` (and back), while the side takes
// the samples; the decisions are added to `seen`. Inlined into each walk's caller: a
// quality test makes fourteen or more short walks, and the call itself cost about as
// much as their few steps.
// (Made for each polarity: the test and the decisions' bounds then need no choice per
// sample.)
template <bool Dark, class InDot>
__attribute__((always_inline)) inline float WalkDotOf(const InDot& inDot, DotDecisions& seen, float limit,
                                                      float step, float& x, float& y, Direction direction, float size,
                                                      int bothWays) {
    const float dx = direction.cos * step;
    const float dy = direction.sin * step;
    const float edge = inDot.Side().edge;
    float in = seen.in, out = seen.out;
    // One sample: false, its decision noted, when it is no part of the dot.
    const auto take = [&](float px, float py) {
        const float v = inDot.Grey(px, py);
        if (!(Dark ? v < edge : v > edge)) {
            out = Dark ? std::min(out, v) : std::max(out, v);
            return false;
        }
        in = Dark ? std::max(in, v) : std::min(in, v);
        return true;
    };
    const auto done = [&](float len) {
        seen.in = in;
        seen.out = out;
        return len;
    };
    float len = 0.0f;
    float fx = x, fy = y;
    for (;;) {
        fx += dx;
        fy += dy;
        if (!take(fx, fy)) break;
        len += step;
        if (len > limit) return done(0.0f);
    }
    if (bothWays != 0) {
        float bx = x, by = y;
        for (;;) {
            bx -= dx;
            by -= dy;
            if (!take(bx, by)) break;
            len += step;
            if (len > limit) return done(0.0f);
        }
        x = (fx + bx) / 2.0f;
        y = (fy + by) / 2.0f;
    }
    return done(len >= size / 2.0f && len <= limit ? len : 0.0f);
}

template <class InDot>
__attribute__((always_inline)) inline float WalkDot(const InDot& inDot, DotDecisions& seen, float limit, float step,
                                                    float& x, float& y, Direction direction, float size,
                                                    int bothWays) {
    if (inDot.Side().kind == 1)
        return WalkDotOf<true>(inDot, seen, limit, step, x, y, direction, size, bothWays);
    return WalkDotOf<false>(inDot, seen, limit, step, x, y, direction, size, bothWays);
}

enum class Walk { Refused, Free, ToFrameEdge };

// How the walks of one quality test may go, by the image's and the frame's bounds, read
// once for the test's two extent walks and its rays instead of at every walk. Without
// the frame's edge bounding the dots, a walk that could leave the image is refused.
// With it, a walk that could leave the frame ends at its edge: the background lies
// beyond, so a dot drawn up to the frame's edge is measured whole; and one from beyond
// the frame is refused. (A walk reads at most one step past the limit.)
struct WalkBounds {
    bool frameEdge;
    float lastX, lastY;  // a free walk keeps within [1, lastX] x [1, lastY]
    FramePixels frame;   // read with frameEdge only
    WalkBounds(const DotsDetectorConfig& config, const VXImage* image)
        : frameEdge(config.frameEdge),
          lastX(static_cast<float>(image->width - 2)),
          lastY(static_cast<float>(image->height - 2)),
          frame(config.frameEdge ? FramePixels(image) : FramePixels()) {}
    __attribute__((always_inline)) Walk Of(float x, float y, float limit, float step) const {
        if (!frameEdge)
            return x - limit >= 1.0f && x + limit <= lastX && y - limit >= 1.0f && y + limit <= lastY ? Walk::Free
                                                                                                      : Walk::Refused;
        if (!frame.Holds(x, y)) return Walk::Refused;
        const float reach = limit + step;
        return frame.Holds(x - reach, y - reach) && frame.Holds(x + reach, y + reach) ? Walk::Free : Walk::ToFrameEdge;
    }
};

// GetLineSize along a direction given by its cosine and sine, on a readable image, with
// the walk's limit for `size` found; the decisions are added to `seen`.
__attribute__((noinline)) float ExtentWalk(const WalkBounds& bounds, const DotSide& inDot, float limit, float step,
                                            float& x, float& y, Direction direction, float size, int bothWays,
                                            DotDecisions& seen) {
    if (!(limit > 0.0f) || !(step > 0.0f)) return 0.0f;
    switch (bounds.Of(x, y, limit, step)) {
        case Walk::Refused:
            return 0.0f;
        case Walk::Free:
            if (inDot.HoldsWalk(x, y, limit, step))
                return WalkDot(InnerDotSide{inDot}, seen, limit, step, x, y, direction, size, bothWays);
            return WalkDot(inDot, seen, limit, step, x, y, direction, size, bothWays);
        case Walk::ToFrameEdge:
            break;
    }
    return WalkDot(FrameDotSide(inDot, bounds.frame), seen, limit, step, x, y, direction, size, bothWays);
}

// The walk's limit: twice the size, no more than the largest dot.
float WalkLimit(const DotsDetectorConfig& config, float size) { return std::min(config.maxDotSize, 2.0f * size); }

}  // namespace

DotsDetector::DotsDetector(VXImage* image_) : image(image_), mask(nullptr) {
    if (!Readable(image)) return;
    // A whole frame's mask made blank at once costs more than the few blocks a search
    // scans: its tiles are made blank when first touched.
    mask = VXNewImageForWriting(image->width, image->height);
    tilesPerRow = (image->width + kMaskTile - 1) / kMaskTile;
    blankTiles.assign(static_cast<size_t>(tilesPerRow) * ((image->height + kMaskTile - 1) / kMaskTile), 0);
}

void DotsDetector::BlankMask(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, mask->width - 1);
    y1 = std::min(y1, mask->height - 1);
    for (int ty = y0 / kMaskTile; ty <= y1 / kMaskTile && y0 <= y1; ++ty)
        for (int tx = x0 / kMaskTile; tx <= x1 / kMaskTile && x0 <= x1; ++tx) {
            uint8_t& blank = blankTiles[static_cast<size_t>(ty) * tilesPerRow + tx];
            if (blank != 0) continue;
            blank = 1;
            const int left = tx * kMaskTile, width = std::min(kMaskTile, mask->width - left);
            for (int y = ty * kMaskTile; y < std::min((ty + 1) * kMaskTile, mask->height); ++y)
                std::memset(mask->rows[y] + left, 0, static_cast<size_t>(width));
        }
}

void DotsDetector::ClearMask(int x0, int y0, int x1, int y1) {
    for (int ty = y0 / kMaskTile; ty <= y1 / kMaskTile; ++ty)
        for (int tx = x0 / kMaskTile; tx <= x1 / kMaskTile; ++tx) {
            uint8_t& state = blankTiles[static_cast<size_t>(ty) * tilesPerRow + tx];
            if (state == kBlankTile) continue;
            const int left = tx * kMaskTile, top = ty * kMaskTile;
            const int right = std::min(left + kMaskTile, mask->width) - 1;
            const int bottom = std::min(top + kMaskTile, mask->height) - 1;
            // A tile never touched is made blank whole, as BlankMask does; a painted one
            // is cleared where it meets the rectangle, and blank again when it lies
            // inside.
            const bool whole = state == kUntouchedTile || (x0 <= left && right <= x1 && y0 <= top && bottom <= y1);
            const int cl = whole ? left : std::max(left, x0), cr = whole ? right : std::min(right, x1);
            const int ct = whole ? top : std::max(top, y0), cb = whole ? bottom : std::min(bottom, y1);
            for (int y = ct; y <= cb; ++y) std::memset(mask->rows[y] + cl, 0, static_cast<size_t>(cr - cl + 1));
            if (whole) state = kBlankTile;
        }
}

void DotsDetector::PaintMark(double left, double top, int side) {
    if (side <= 0) return;
    const int x = static_cast<int>(left + 0.5), y = static_cast<int>(top + 0.5);
    // Mostly the tiles under the mark were made blank before. A mark inside the mask and
    // narrower than a tile lies on at most two tiles each way, those of its corners.
    if (side < kMaskTile && x >= 0 && y >= 0 && x + side < mask->width && y + side < mask->height) {
        const uint8_t* upper = &blankTiles[static_cast<size_t>(y / kMaskTile) * tilesPerRow];
        const uint8_t* lower = &blankTiles[static_cast<size_t>((y + side) / kMaskTile) * tilesPerRow];
        const int first = x / kMaskTile, last = (x + side) / kMaskTile;
        if (upper[first] == 0 || upper[last] == 0 || lower[first] == 0 || lower[last] == 0)
            BlankMask(x, y, x + side, y + side);
    } else {
        BlankMask(x, y, x + side, y + side);
    }
    VXFillRectFast(mask, static_cast<uint8_t>(side % 256), x, y, side, side);
    // The square lies within x..x + side by y..y + side, whose tiles (inside the mask)
    // are no longer known to be blank.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + side, mask->width - 1));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + side, mask->height - 1));
    for (int ty = y0 / kMaskTile; ty <= y1 / kMaskTile && y0 <= y1; ++ty)
        for (int tx = x0 / kMaskTile; tx <= x1 / kMaskTile && x0 <= x1; ++tx) {
            uint8_t& state = blankTiles[static_cast<size_t>(ty) * tilesPerRow + tx];
            if (state == kBlankTile) state = kPaintedTile;
        }
}

DotsDetector::~DotsDetector() { VXReleaseImage(mask); }

namespace {

// HasPolarity's test. The pixels a dot may cover (the frame's when its edge bounds the
// dots: beyond it lies the background, of neither polarity's dots) are found once per
// walk, and the test is inlined into the walks of the candidate checks, which make it
// once a pixel.
struct PolarityTest {
    const VXImage* image;
    int w, h, kind, threshold;
    PolarityTest(const VXImage* image_, const DotsDetectorConfig& config, int kind_, int threshold_)
        : image(image_),
          w(config.frameEdge ? VXFrameWidth(*image_) : image_->width),
          h(config.frameEdge ? VXFrameHeight(*image_) : image_->height),
          kind(kind_),
          threshold(threshold_) {}
    __attribute__((always_inline)) bool operator()(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        return Inside(x, y);
    }
    // The test of a pixel known to lie among those a dot may cover.
    __attribute__((always_inline)) bool Inside(int x, int y) const {
        const bool dark = image->rows[y][x] < threshold;
        return kind == 1 ? dark : !dark;
    }
    // Whether every pixel up to `steps` steps of (dx, dy) from (x, y), either way, lies
    // among them: a walk that goes no further needs no bounds test.
    bool HoldsWalk(int x, int y, int dx, int dy, int steps) const {
        const long long rx = static_cast<long long>(steps) * std::abs(static_cast<long long>(dx));
        const long long ry = static_cast<long long>(steps) * std::abs(static_cast<long long>(dy));
        return x - rx >= 0 && y - ry >= 0 && x + rx < w && y + ry < h;
    }
};

// The run through (x, y) along (dx, dy) of the pixels `test` accepts: back at most n
// steps and, with the centre, no longer than `limit`. False when it is longer; every
// pixel read lies within max(limit, n) steps of the centre.
template <class Test>
__attribute__((always_inline)) inline bool RunThrough(const Test& test, int x, int y, int dx, int dy, int limit, int n,
                                                      int& back, int& forward) {
    back = 0;
    while (test(x - (back + 1) * dx, y - (back + 1) * dy))
        if (++back >= n) return false;
    forward = 0;
    while (test(x + (forward + 1) * dx, y + (forward + 1) * dy))
        if (1 + back + ++forward >= limit + 1) return false;
    return true;
}

// CheckLine's run along (dx, dy) alone: 1 when it has dot length, the centre moved to
// its middle and size set to its length.
__attribute__((always_inline)) inline int LineCheck(const PolarityTest& hasPolarity, const DotsDetectorConfig& config,
                                                    int& x, int& y, int dx, int dy, int& size) {
    const int limit = std::min(static_cast<int>(config.maxDotSize), 2 * size);
    const int n = std::max(limit, 1);
    int back = 0, forward = 0;
    // Most candidates lie well inside: their walks read without a bounds test.
    const bool run = hasPolarity.HoldsWalk(x, y, dx, dy, n)
                         ? RunThrough([&](int px, int py) { return hasPolarity.Inside(px, py); }, x, y, dx, dy,
                                      limit, n, back, forward)
                         : RunThrough(hasPolarity, x, y, dx, dy, limit, n, back, forward);
    if (!run) return 0;
    int len = 1 + back + forward;
    if (dx != 0 && dy != 0) len = static_cast<int>(len * 1.414 + 0.5);
    if (len < size / 2 || len > limit) return 0;
    x = (2 * x - back * dx + forward * dx) / 2;
    y = (2 * y - back * dy + forward * dy) / 2;
    size = len;
    return 1;
}

// CheckDiagonals with the polarity test made.
__attribute__((always_inline)) inline int Diagonals(const PolarityTest& hasPolarity, const DotsDetectorConfig& config,
                                                    int x, int y, int size) {
    const int limit = std::min(static_cast<int>(config.maxDotSize), 2 * size);
    const int n = std::max(limit, 1);
    const int half = size / 2;
    // Out along (ux, uy), then back along (-ux, -uy); the run counts the centre.
    auto diagonal = [&](int ux, int uy) {
        int out = 0, back = 0;
        const bool run = hasPolarity.HoldsWalk(x, y, ux, uy, n)
                             ? RunThrough([&](int px, int py) { return hasPolarity.Inside(px, py); }, x, y, -ux, -uy,
                                          limit, n, out, back)
                             : RunThrough(hasPolarity, x, y, -ux, -uy, limit, n, out, back);
        if (!run) return 0;
        const int len = static_cast<int>((1 + out + back) * 1.414 + 0.5);
        return half <= len && len <= limit ? 1 : 0;
    };
    return diagonal(1, -1) + diagonal(-1, -1);
}

}  // namespace

bool DotsDetector::HasPolarity(const DotsDetectorConfig& config, int kind, int threshold, int x, int y) const {
    return PolarityTest(image, config, kind, threshold)(x, y);
}

void DotsDetector::SetThresholds(DotsDetectorConfig& config, int t) {
    config.thresholds = {t, t + 12, t - 12};
    config.lowThreshold = t - 12;
    config.highThreshold = t + 12;
}

namespace {

// VXDotRunEndWithin, inlined into the row scan: it follows every run of a row.
__attribute__((always_inline)) inline int RunEndWithin(const uint8_t* row, const uint8_t* marks, int from, int end,
                                                       int readable, int t, int kind) {
#if defined(__SSE2__)
    // Pixels darker than t are those at most t - 1: below 1 none is, above 256 all are,
    // which the pixel-by-pixel form handles.
    if (t >= 1 && t <= 256 && from < end) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_set1_epi8(static_cast<char>(t - 1));
        for (int next = from; next < end; next += 16) {
            if (next + 16 > readable) return VXDotRunEndScalar(row, marks, next, end, t, kind);
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + next));
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + next));
            const int dark = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(pixels, top), pixels));
            const int marked = _mm_movemask_epi8(_mm_cmpeq_epi8(m, zero)) ^ 0xFFFF;
            // A dark run stops on a light pixel and a light run on a dark one; a lane at
            // `end` stops it too, so that the lanes after it count for nothing.
            int stop = (kind == 1 ? dark ^ 0xFFFF : dark) | marked;
            if (end - next < 16) stop |= 1 << (end - next);
            if (stop != 0) return next + __builtin_ctz(static_cast<unsigned>(stop));
        }
        return end;
    }
#endif
    (void)readable;
    return VXDotRunEndScalar(row, marks, from, end, t, kind);
}

}  // namespace

int VXDotRunEndWithin(const uint8_t* row, const uint8_t* marks, int from, int end, int readable, int t, int kind) {
    return RunEndWithin(row, marks, from, end, readable, t, kind);
}

void VXDotScanColumns(int x0, int x1, float band, int side, int& first, int& end) {
    // A column is off the edge from the first that is not before the band to the first
    // that is beyond it: each test turns once as the column grows, so both are found by
    // halving [x0 + 1, x1) instead of a test per column.
    const auto firstWhere = [&](auto beyond) {
        int lo = x0 + 1, hi = x1;  // as if beyond(x1) held
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (beyond(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const float farSide = static_cast<float>(side) - band;
    first = firstWhere([&](int c) { return !(static_cast<float>(c) < band); });
    end = firstWhere([&](int c) { return static_cast<float>(c) >= farSide; });
    if (first >= end) first = end = x1;
}

std::vector<VXDot> DotsDetector::FindDots(DotsDetectorConfig& config) {
    std::vector<VXDot> found;
    candidateRuns = 0;
    if (!Readable(image) || mask == nullptr) return found;
    const int w = image->width;
    const int h = image->height;
    const int x0 = std::max(config.x, 0);
    const int y0 = std::max(config.y, 0);
    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(config.x) + config.width, w));
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(config.y) + config.height, h));
    if (x1 <= x0 || y1 <= y0) return found;
    ClearMask(x0, y0, x1 - 1, y1 - 1);
    if (x1 - x0 < 2) return found;
    if (config.rayCount != measuredRays || config.minQuality != measuredMinQuality ||
        config.maxDotSize != measuredMaxDotSize || config.frameEdge != measuredFrameEdge) {
        ++measureGeneration;
        measuredRays = config.rayCount;
        measuredMinQuality = config.minQuality;
        measuredMaxDotSize = config.maxDotSize;
        measuredFrameEdge = config.frameEdge;
    }

    // Every walk of a candidate test stays within maxDotSize of its centre, so rows and
    // columns within twice that of the image's border are never candidates. With the
    // frame's edge bounding the dots, every test stops there and the padding beyond the
    // frame is not scanned: the scan keeps off the frame's edge by that margin, but by
    // no more than an eighth of the frame's smaller side, as a small frame filled by a
    // symbol has all its dots near its edge. (Seeds need only some of a symbol's dots;
    // the lattice search measures the rest up to the edge.)
    const int frameWidth = config.frameEdge ? VXFrameWidth(*image) : w;
    const int frameHeight = config.frameEdge ? VXFrameHeight(*image) : h;
    const float margin = 2.0f * config.maxDotSize;
    const float band = config.frameEdge ? std::max(1.0f, std::min(margin, static_cast<float>(
                                                      std::min(frameWidth, frameHeight) / kEdgeBandShare)))
                                        : margin;
    const auto offEdge = [&](int c, int side) {
        return !(static_cast<float>(c) < band || static_cast<float>(c) >= static_cast<float>(side) - band);
    };
    const int rowStep = std::max(config.rowStep, 1);
    // The columns outside the band change nothing on a row: the walk covers
    // [first, end) only.
    int first = 0, end = 0;
    VXDotScanColumns(x0, x1, band, frameWidth, first, end);
    for (const int t : config.thresholds) {
        for (int y = y0; y < y1; y += rowStep) {
            if (!offEdge(y, frameHeight)) continue;
            const uint8_t* row = image->rows[y];
            const uint8_t* marks = mask->rows[y];
            // The run that ended where the current one began: its first column, -1 when it
            // is no candidate (it began without a change of polarity, or was dropped at a
            // tested spot), and its length. Each step of the walk below takes a whole run:
            // one that stopped on a change of polarity is followed by a run of the other
            // polarity, one that stopped on a tested spot by the jump over it.
            int endedStart = -1, endedLength = 0;
            int prevKind = marks[x0] == 0 && row[x0] < t ? 1 : 0;
            for (int c = first; c < end; ++c) {
                if (marks[c] != 0) {
                    // Jump over a dot already tested; the run in progress is dropped.
                    c += marks[c];
                    endedStart = -1;
                    continue;
                }
                const int kind = row[c] < t ? 1 : 0;
                // A run is a candidate only when it began and ended with a change of
                // polarity, so the first run of a row never is.
                if (config.mode != kind && endedStart >= 1 && config.minDotSize <= static_cast<float>(endedLength) &&
                    static_cast<float>(endedLength) <= config.maxDotSize) {
                    ++candidateRuns;
                    TestCandidate(config, 1 - kind, t, endedStart + endedLength / 2, y, endedLength, found);
                }
                endedStart = prevKind != kind ? c : -1;
                prevKind = kind;
                // The rest of the run, up to the next change of polarity or tested spot,
                // only grows it: the run that ended before it was just closed, and a
                // candidate is tested only where a run ends. (The marks are read after
                // the test above, which may have painted some on this row.)
                const int next = RunEndWithin(row, marks, c + 1, end, w, t, kind);
                endedLength = next - c;
                c = next - 1;
            }
        }
    }
    return found;
}

void DotsDetector::TestCandidate(DotsDetectorConfig& config, int kind, int threshold, int cx, int cy, int size,
                                 std::vector<VXDot>& found) {
    // CheckLine down and then across, and CheckDiagonals, with one polarity test and
    // their directions known here.
    const PolarityTest hasPolarity(image, config, kind, threshold);
    if (LineCheck(hasPolarity, config, cx, cy, 0, 1, size) == 0) return;
    if (LineCheck(hasPolarity, config, cx, cy, 1, 0, size) == 0) return;
    if (static_cast<float>(size) > config.maxDotSize) return;
    if (cx < 0 || cy < 0 || cx >= mask->width || cy >= mask->height) return;
    // Mostly the centre's tile was made blank before.
    if (blankTiles[static_cast<size_t>(cy / kMaskTile) * tilesPerRow + cx / kMaskTile] == 0) BlankMask(cx, cy, cx, cy);
    if (mask->rows[cy][cx] != 0) return;
    if (Diagonals(hasPolarity, config, cx, cy, size) < 1) return;

    const float step = size < 8 ? 0.5f : 1.0f;
    float fx = static_cast<float>(cx);
    float fy = static_cast<float>(cy);
    float fsize = static_cast<float>(size);
    const float q = MeasureCandidate(config, kind, threshold, step, cx, cy, size, fx, fy, fsize);
    if (q > config.minQuality) {
        VXDot dot;
        dot.x = fx;
        dot.y = fy;
        dot.kind = kind;
        dot.size = fsize;
        dot.quality = q;
        dot.threshold = threshold;
        found.push_back(dot);
        const float r = config.markScale * (fsize * 0.5f - 1.0f);
        PaintMark(static_cast<double>(fx - r), static_cast<double>(fy - r), static_cast<int>(2.0f * r));
    } else {
        // A rejected spot is marked too, so later thresholds do not test it again.
        const float r = fsize * 0.5f;
        PaintMark(static_cast<double>(static_cast<float>(cx) - r), static_cast<double>(static_cast<float>(cy) - r),
                  static_cast<int>(2.0f * r));
    }
}

int DotsDetector::CheckLine(DotsDetectorConfig& config, int kind, int threshold, int& x, int& y, int dx, int dy,
                            int& size, int recheck) {
    if (dx == 0 && dy == 0) return 0;
    const PolarityTest hasPolarity(image, config, kind, threshold);
    if (LineCheck(hasPolarity, config, x, y, dx, dy, size) == 0) return 0;
    if (recheck != 0) return LineCheck(hasPolarity, config, x, y, 1, 0, size);
    return 1;
}

int DotsDetector::CheckDiagonals(DotsDetectorConfig& config, int kind, int threshold, int& x, int& y, int& size) {
    return Diagonals(PolarityTest(image, config, kind, threshold), config, x, y, size);
}

float DotsDetector::GetLineSize(DotsDetectorConfig& config, VXImage* image, int kind, int threshold, float step,
                                float& x, float& y, float angle, float size, int bothWays) {
    if (!Readable(image)) return 0.0f;
    DotDecisions seen(kind);
    return ExtentWalk(WalkBounds(config, image), DotSide(image, kind, threshold), WalkLimit(config, size), step, x, y,
                      DirectionOf(angle), size, bothWays, seen);
}


namespace {

// The grey of a quality test's centre, the same under every threshold: false when the
// centre lies beyond the frame and the frame's edge bounds the dots (the background's,
// no dot's). Otherwise a centre on the image's outermost pixels reads as black.
inline bool CentreGrey(const DotsDetectorConfig& config, const VXImage* image, float x, float y, float& v) {
    v = 0.0f;
    if (config.frameEdge) {
        if (!FramePixels(image).Holds(x, y)) return false;
        v = Bilinear(image, x, y);
    } else if (x >= 1.0f && x <= static_cast<float>(image->width - 2) && y >= 1.0f &&
               y <= static_cast<float>(image->height - 2)) {
        v = Bilinear(image, x, y);
    }
    return true;
}

// A centre of grey v lies on the dot's side of the threshold.
bool CentreOnDot(float v, int kind, int threshold) {
    const float t = static_cast<float>(threshold);
    return !((kind == 0 && v < t) || (kind == 1 && v > t));
}

// Whether the centre test under `threshold` fails at every point within `reach` of (x, y)
// along each axis, found from the pixels those points' greys are drawn from. A bilinear
// grey lies within its four pixels' range (its rounding moves it by far less than a grey
// level), and the test compares it with a whole threshold: where every pixel lies a level
// or more on the background's side, so does every grey drawn from them. Only points on
// the pixels inside [1, width - 2] x [1, height - 2] are judged, where the test reads the
// bilinear grey itself (a point beyond the frame, when its edge bounds the dots, fails
// the test whatever its grey); false decides nothing.
bool CentresOffDot(const VXImage* image, int kind, int threshold, float x, float y, float reach) {
    const float left = x - reach, right = x + reach, top = y - reach, bottom = y + reach;
    if (!(left >= 1.0f && top >= 1.0f && right <= static_cast<float>(image->width - 2) &&
          bottom <= static_cast<float>(image->height - 2)))
        return false;
    const int c0 = static_cast<int>(left), c1 = static_cast<int>(right) + 1;
    const int r0 = static_cast<int>(top), r1 = static_cast<int>(bottom) + 1;
    for (int r = r0; r <= r1; ++r) {
        const uint8_t* row = image->rows[r];
        for (int c = c0; c <= c1; ++c)
            if (kind == 1 ? row[c] <= threshold : row[c] >= threshold) return false;
    }
    return true;
}

// GetDotQuality on a readable image after its centre test passed; its decisions are
// added to `seen`.
float QualityAfterCentre(DotsDetectorConfig& config, VXImage* image, int kind, int threshold, float step, float& x,
                         float& y, float& size, DotDecisions& seen) {
    const TestDirections& directions = Directions();
    const WalkBounds bounds(config, image);
    const DotSide inDot(image, kind, threshold);
    float cx = x, cy = y;
    const float s = size;
    const float extentLimit = WalkLimit(config, s);
    const float across = ExtentWalk(bounds, inDot, extentLimit, step, cx, cy, directions.across, s, 1, seen);
    if (!(across > s / 2.0f && across < 2.0f * s)) return 0.0f;
    const float down = ExtentWalk(bounds, inDot, extentLimit, step, cx, cy, directions.down, s, 1, seen);
    if (!(down > s / 2.0f && down < 2.0f * s)) return 0.0f;
    x = cx;
    y = cy;
    size = (across + down) / 2.0f;

    const int n = std::min(config.rayCount, kVXMaxDotRays);
    if (n < 1) return 0.0f;
    const int allowedMisses = static_cast<int>((1.0 - static_cast<double>(config.minQuality)) * n + 0.5);
    const Direction* rayDirections = directions.rays[n];
    float rays[kVXMaxDotRays];
    int hits = 0;
    int misses = 0;
    // Each ray hit is kept, in order; a test with more misses than allowed has failed.
    auto take = [&](float r) {
        if (r > 0.0f) {
            rays[hits++] = r;
            return true;
        }
        return misses++ < allowedMisses;
    };
    // The rays: walks, all from one centre to one limit: how they may go is the same for
    // every ray, and found once; a refused walk is a miss, so a refusal fails the whole
    // test.
    const float raySize = size / 2.0f;
    const float limit = WalkLimit(config, raySize);
    if (!(limit > 0.0f) || !(step > 0.0f)) return 0.0f;
    const Walk walk = bounds.Of(x, y, limit, step);
    if (walk == Walk::Refused) return 0.0f;
    // The rays' decisions are gathered in a copy, which stays in registers, and added to
    // `seen` once (the same decisions in the same order).
    DotDecisions raySeen = seen;
    // False once a ray fails the test.
    const auto walkRays = [&](const auto& side) {
        const auto walkAll = [&](auto dark) {
            for (int i = 0; i < n; ++i) {
                float rx = x, ry = y;
                if (!take(WalkDotOf<decltype(dark)::value>(side, raySeen, limit, step, rx, ry, rayDirections[i],
                                                           raySize, 0)))
                    return false;
            }
            return true;
        };
        return kind == 1 ? walkAll(std::true_type()) : walkAll(std::false_type());
    };
    bool passed;
    if (walk == Walk::Free && inDot.HoldsWalk(x, y, limit, step))
        passed = walkRays(InnerDotSide{inDot});
    else if (walk == Walk::Free)
        passed = walkRays(inDot);
    else
        passed = walkRays(FrameDotSide(inDot, bounds.frame));
    seen = raySeen;
    if (!passed) return 0.0f;
    if (hits == 0) return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < hits; ++i) sum += rays[i];
    const float mean = sum / static_cast<float>(hits);
    float deviation = 0.0f;
    for (int i = 0; i < hits; ++i) deviation += VXPositiveDeviation(rays[i], mean);
    // Each missed ray costs 1/n; uneven rays cost their mean relative deviation.
    const float quality = static_cast<float>(hits) / static_cast<float>(n) - (deviation / static_cast<float>(hits) - 1.0f);
    return std::max(quality, 0.0f);
}

}  // namespace

float DotsDetector::GetDotQuality(DotsDetectorConfig& config, VXImage* image, int kind, int threshold, float step,
                                  float& x, float& y, float& size) {
    if (!Readable(image)) return 0.0f;
    float v = 0.0f;
    if (!CentreGrey(config, image, x, y, v) || !CentreOnDot(v, kind, threshold)) return 0.0f;
    DotDecisions seen(kind);
    return QualityAfterCentre(config, image, kind, threshold, step, x, y, size, seen);
}

float DotsDetector::MeasureCandidate(DotsDetectorConfig& config, int kind, int threshold, float step, int cx, int cy,
                                     int size, float& x, float& y, float& fsize) {
    if (!Readable(image)) return 0.0f;
    float v = 0.0f;
    if (!CentreGrey(config, image, x, y, v) || !CentreOnDot(v, kind, threshold)) return 0.0f;
    unsigned h = static_cast<unsigned>(cx) * 0x9E3779B1u ^ static_cast<unsigned>(cy) * 0x85EBCA77u ^
                 static_cast<unsigned>(size) * 0xC2B2AE3Du ^ static_cast<unsigned>(kind);
    h ^= h >> 15;
    CandidateMeasure& m = measures[h % kMeasureSlots];
    if (m.generation == measureGeneration && m.x == cx && m.y == cy && m.size == size && m.kind == kind &&
        DotDecisions(m.in, m.out).SameUnder(kind, threshold)) {
        x = m.outX;
        y = m.outY;
        fsize = m.outSize;
        return m.quality;
    }
    DotDecisions seen(kind);
    ++qualityTests;
    const float q = QualityAfterCentre(config, image, kind, threshold, step, x, y, fsize, seen);
    m = CandidateMeasure{measureGeneration, cx, cy, size, kind, seen.in, seen.out, q, x, y, fsize};
    return q;
}

float DotsDetector::GetDotQualityT(DotsDetectorConfig& config, VXImage* image, int kind, int* thresholds, int count,
                                   int& threshold, float step, float& x, float& y, float& size, float radius,
                                   long* measures) {
    if (thresholds == nullptr || !Readable(image)) return 0.0f;
    float best = 0.0f;
    float bestX = x, bestY = y;
    int bestThreshold = threshold;
    // The thresholds in range whose centre test is the easiest to pass: a centre that
    // fails it fails every one (light dots need v >= t, dark ones v <= t).
    bool anyInRange = false;
    int easiest = 0;
    for (int i = 0; i < count; ++i) {
        const int t = thresholds[i];
        if (t < config.lowThreshold || t > config.highThreshold) continue;
        easiest = !anyInRange ? t : (kind == 0 ? std::min(easiest, t) : std::max(easiest, t));
        anyInRange = true;
    }
    if (!anyInRange) return 0.0f;
    constexpr int kMeasuredHere = 4;
    auto measureAt = [&](float px, float py) {
        // The centre's grey decides most positions under every threshold at once: a
        // prediction that missed its dot mostly lands on the background.
        float v = 0.0f;
        if (!CentreGrey(config, image, px, py, v) || !CentreOnDot(v, kind, easiest)) return false;
        // The decisions of the thresholds measured here: a threshold that would take
        // every decision of one of them alike gets its quality, which cannot beat the
        // best, and is not measured again.
        DotDecisions measured[kMeasuredHere] = {DotDecisions(kind), DotDecisions(kind), DotDecisions(kind),
                                                DotDecisions(kind)};
        int measuredCount = 0;
        for (int i = 0; i < count; ++i) {
            const int t = thresholds[i];
            if (t < config.lowThreshold || t > config.highThreshold || !CentreOnDot(v, kind, t)) continue;
            bool known = false;
            for (int j = 0; j < measuredCount && !known; ++j) known = measured[j].SameUnder(kind, t);
            if (known) continue;
            float mx = px, my = py, ms = size;
            DotDecisions seen(kind);
            if (measures != nullptr) ++*measures;
            const float q = QualityAfterCentre(config, image, kind, t, step, mx, my, ms, seen);
            if (measuredCount < kMeasuredHere) measured[measuredCount++] = seen;
            if (q > best) {
                best = q;
                bestX = mx;
                bestY = my;
                bestThreshold = t;
            }
            // No quality exceeds 1 (every ray hit, all of one length): no later
            // threshold can do better.
            if (best >= 1.0f) break;
        }
        if (best <= 0.0f) return false;
        x = bestX;
        y = bestY;
        threshold = bestThreshold;
        return true;
    };
    if (measureAt(x, y)) return best;
    // The prediction may sit just off the dot: try around it. Each position lies within
    // |radius| of it along each axis (a sine or cosine is at most 1, and the rounded sums
    // stay between the rounded extremes); most predictions that missed land on the
    // background, where the pixels under all of them fail the centre test.
    const float ox = x, oy = y;
    if (CentresOffDot(image, kind, easiest, ox, oy, std::fabs(radius))) return 0.0f;
    const int positions = radius > 0.3f ? 8 : 1;
    const Direction* around = Directions().around;
    for (int k = 0; k < positions; ++k)
        if (measureAt(ox + radius * around[k].sin, oy + radius * around[k].cos)) return best;
    return 0.0f;
}
