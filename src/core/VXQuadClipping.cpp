// A central block inside a quadrilateral, and the clipping of a scan segment to one.
#include <algorithm>

#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "core/VXTruncate.h"

namespace {

// A side counts as crossed only when neither coordinate of the crossing is -1.
bool NoCrossing(const VXPoint& p) { return p.x == kVXNoIntersection || p.y == kVXNoIntersection; }

// Moves an end of the segment; its weight and valid flag are left alone.
void MoveTo(VXPoint& end, const VXPoint& to) {
    end.x = to.x;
    end.y = to.y;
}

struct Block {
    float left, right, top, bottom;
};

// Where a block may grow: the quadrilateral's bounding box widened by one step,
// never past the coordinate range images can have. The inside test alone would let a
// block grow without end on a quadrilateral of zero area (every point passes it);
// on a real outline a block never reaches this limit before a corner fails.
struct GrowthLimit {
    float minX, maxX, minY, maxY;
    bool Holds(const Block& b) const {
        return b.left >= minX && b.right <= maxX && b.top >= minY && b.bottom <= maxY;
    }
};

GrowthLimit LimitOf(const VXQuad& quad, float step) {
    float minX = quad.corners[0].x, maxX = minX, minY = quad.corners[0].y, maxY = minY;
    for (const VXPoint& c : quad.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    auto clamp = [](float v) { return std::min(std::max(v, -kVXBoxSearchStart), kVXBoxSearchStart); };
    return {clamp(minX - step), clamp(maxX + step), clamp(minY - step), clamp(maxY + step)};
}

bool BlockInside(const Block& b, const VXQuad& q) {
    const VXPoint* c = q.corners;
    return VXPointInQuad(VXMakePoint(b.left, b.top), c[0], c[1], c[2], c[3]) &&
           VXPointInQuad(VXMakePoint(b.right, b.top), c[0], c[1], c[2], c[3]) &&
           VXPointInQuad(VXMakePoint(b.right, b.bottom), c[0], c[1], c[2], c[3]) &&
           VXPointInQuad(VXMakePoint(b.left, b.bottom), c[0], c[1], c[2], c[3]);
}

// Grows the block by (dx, dy) on each side while the grown block stays inside.
// Non-finite coordinates fail the limit test, so the loop always ends.
void Grow(Block& block, float dx, float dy, const VXQuad& quad, const GrowthLimit& limit) {
    for (;;) {
        Block trial{block.left - dx, block.right + dx, block.top - dy, block.bottom + dy};
        if (!limit.Holds(trial) || !BlockInside(trial, quad)) return;
        block = trial;
    }
}

// Side scaled about the centre by percent / 100, truncated.
int ScaledSide(float lo, float hi, float centre, int percent) {
    float scaledHi = (hi - centre) * percent / 100 + centre;
    float scaledLo = (lo - centre) * percent / 100 + centre;
    return VXTruncateToInt(scaledHi - scaledLo);
}

int RoundUpToMultiple(int value, int step) { return value % step == 0 ? value : (value / step + 1) * step; }

}  // namespace

VXQuad VXLargestBlockInQuad(VXQuad quad, int minSide, int percent) {
    const VXPoint* c = quad.corners;
    float cx = (c[0].x + c[1].x + c[2].x + c[3].x) / 4;
    float cy = (c[0].y + c[1].y + c[2].y + c[3].y) / 4;
    int step = minSide > 2 ? minSide : 2;
    float h = static_cast<float>(step / 2);
    GrowthLimit limit = LimitOf(quad, static_cast<float>(step));

    Block block{cx, cx, cy, cy};
    Grow(block, h, h, quad, limit);
    Grow(block, h, 0.0f, quad, limit);
    Grow(block, 0.0f, h, quad, limit);

    int w = RoundUpToMultiple(ScaledSide(block.left, block.right, cx, percent), step);
    int hgt = RoundUpToMultiple(ScaledSide(block.top, block.bottom, cy, percent), step);
    int left = VXTruncateToInt(cx - static_cast<float>(w / 2));
    int top = VXTruncateToInt(cy - static_cast<float>(hgt / 2));

    VXQuad out;
    out.corners[0] = VXMakePoint(static_cast<float>(left), static_cast<float>(top));
    out.corners[1] = VXMakePoint(static_cast<float>(left + w), static_cast<float>(top));
    out.corners[2] = VXMakePoint(static_cast<float>(left + w), static_cast<float>(top + hgt));
    out.corners[3] = VXMakePoint(static_cast<float>(left), static_cast<float>(top + hgt));
    return out;
}

int VXCropLineToRect(VXPoint& p1, VXPoint& p2, VXQuad quad) {
    const VXPoint* c = quad.corners;
    auto inside = [c](const VXPoint& p) { return VXPointInQuad(p, c[0], c[1], c[2], c[3]); };
    auto crossing = [c](const VXPoint& a, const VXPoint& b, int side) {
        return VXLineSegmentIntersection(a, b, c[side], c[(side + 1) % 4]);
    };

    const bool in1 = inside(p1);
    const bool in2 = inside(p2);
    if (in1 && in2) return 0;

    int sides[4];
    int crossed = 0;
    for (int k = 0; k < 4; ++k) {
        if (!NoCrossing(crossing(p1, p2, k))) sides[crossed++] = k;
    }

    if (crossed == 0) return inside(VXMiddlePoint(p1, p2)) ? 0 : -1;

    if (crossed == 1) {
        const int side = sides[0];
        const VXPoint x = crossing(p1, p2, side);
        const VXPoint incoming2 = p2;
        if (in1) {
            MoveTo(p2, x);
        } else {
            MoveTo(p1, x);
        }
        // The end that was outside is re-cut from the segment that now starts or ends on
        // the side. When that segment touches the side only at a corner the re-cut finds
        // no crossing; the end then stays at the first crossing instead of taking (-1, -1).
        if (in2) {
            VXPoint again = crossing(p1, incoming2, side);
            MoveTo(p1, NoCrossing(again) ? x : again);
        } else {
            VXPoint again = crossing(p1, p2, side);
            MoveTo(p2, NoCrossing(again) ? x : again);
        }
        return 0;
    }

    if (crossed == 2) {
        const VXPoint x0 = crossing(p1, p2, sides[0]);
        const VXPoint x1 = crossing(p1, p2, sides[1]);
        // Keep the direction of the incoming segment.
        if (VXDistanceBetweenTwoPoints(p1, x1) > VXDistanceBetweenTwoPoints(p1, x0)) {
            MoveTo(p1, x0);
            MoveTo(p2, x1);
        } else {
            MoveTo(p1, x1);
            MoveTo(p2, x0);
        }
    }
    return 0;
}
