// Boxes of points, regions and integer rectangles, and the inside tests.
#include "core/VXRectangles.h"

#include "core/VXTruncate.h"

namespace {

// Float bounding box; NaN coordinates never win a comparison and are skipped.
struct Box {
    // The box starts inverted, so the first point within the start range sets both minimum and
    // maximum.
    float minX = kVXBoxSearchStart, minY = kVXBoxSearchStart;
    float maxX = -kVXBoxSearchStart, maxY = -kVXBoxSearchStart;
    void Add(const VXPoint& p) {
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
};

// With a count of zero the box comes back still inverted, minimum 100000 and maximum -100000.
Box BoxOf(const VXPoint* points, int count) {
    Box box;
    for (int i = 0; i < count; ++i) box.Add(points[i]);
    return box;
}

void SetPoint(VXPoint& p, float x, float y) {
    p.x = x;
    p.y = y;
}

void RefreshRectInt(VXRectInt& rect) {
    // The limits are inclusive pixel positions, hence the + 1: minX 3 and maxX 7 give a width of
    // 5. The position, size and span fields are derived, so this has to run after a limit changes.
    rect.x = rect.minX;
    rect.y = rect.minY;
    rect.width = rect.spanX = rect.maxX - rect.minX + 1;
    rect.height = rect.spanY = rect.maxY - rect.minY + 1;
}

}  // namespace

bool VXIsPointInsideImage(VXPoint p, VXImage* image, int margin) {
    // Both comparisons are strict: with margin 0 a point at x = 0 is outside, and a NaN coordinate
    // fails too.
    float lo = static_cast<float>(margin);
    return lo < p.x && p.x < static_cast<float>(image->width - margin) && lo < p.y &&
           p.y < static_cast<float>(image->height - margin);
}

bool VXIsPointInsideRegion(VXPoint p, VXImage* image, VXRegion* region, float scale) {
    // Integer division can put the centre half a pixel off, so scaling is then lopsided: limits 10
    // and 15 give centre 12, and scale 2 yields 8 to 18. The image plays no part in the test.
    int cx = (region->minX + region->maxX) / 2;
    int cy = (region->minY + region->maxY) / 2;
    float left = static_cast<float>(region->minX - cx) * scale + static_cast<float>(cx);
    float right = static_cast<float>(region->maxX - cx) * scale + static_cast<float>(cx);
    float top = static_cast<float>(region->minY - cy) * scale + static_cast<float>(cy);
    float bottom = static_cast<float>(region->maxY - cy) * scale + static_cast<float>(cy);
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

VXQuad VXGetRegionRectangle(VXRegion& region) {
    Box box = BoxOf(region.corners, 4);
    VXQuad quad;
    // Corners go round the outline from the minimum corner, so consecutive ones share a side.
    SetPoint(quad.corners[0], box.minX, box.minY);
    SetPoint(quad.corners[1], box.maxX, box.minY);
    SetPoint(quad.corners[2], box.maxX, box.maxY);
    SetPoint(quad.corners[3], box.minX, box.maxY);
    return quad;
}

VXRegion* VXUpdateRegionLimits(VXRegion* region) {
    Box box = BoxOf(region->corners, 4);
    // Truncation is toward zero, so 12.9 becomes 12 and -3.7 becomes -3; a corner may lie a
    // fraction of a pixel outside these limits.
    region->minX = VXTruncateToInt(box.minX);
    region->minY = VXTruncateToInt(box.minY);
    region->maxX = VXTruncateToInt(box.maxX);
    region->maxY = VXTruncateToInt(box.maxY);
    return region;
}

VXRect VXPointsToRectangle(VXPoint* points, int count, float scale) {
    Box box = BoxOf(points, count);
    VXRect rect;
    // Truncation comes before scaling: 10.7 at scale 2 gives 20, not 21.4.
    rect.origin.x = static_cast<float>(VXTruncateToInt(box.minX)) * scale;
    rect.origin.y = static_cast<float>(VXTruncateToInt(box.minY)) * scale;
    rect.width = static_cast<float>(VXTruncateToInt(box.maxX)) * scale;
    rect.height = static_cast<float>(VXTruncateToInt(box.maxY)) * scale;
    return rect;
}

VXRectInt& VXExpandRectInt(VXRectInt& rect, VXPointInt& point) {
    // The limits must already be meaningful, since the point only widens them. The derived fields
    // are refreshed even when the point was already inside.
    if (point.x < rect.minX) rect.minX = point.x;
    if (point.x > rect.maxX) rect.maxX = point.x;
    if (point.y < rect.minY) rect.minY = point.y;
    if (point.y > rect.maxY) rect.maxY = point.y;
    RefreshRectInt(rect);
    return rect;
}

VXRect VXRectWithRectInt(VXRectInt& rect) {
    VXRect out;
    out.origin.x = static_cast<float>(rect.minX);
    out.origin.y = static_cast<float>(rect.minY);
    // Computed from the inclusive limits rather than the stored width and height, so it holds even
    // if those were not refreshed.
    out.width = static_cast<float>(rect.maxX - rect.minX + 1);
    out.height = static_cast<float>(rect.maxY - rect.minY + 1);
    return out;
}

VXQuad VXExpandQuad(VXQuad quad, VXImage* image, int amount, float factor) {
    // Never built: callers read the invalid result as "no quadrilateral".
    return VXQuad{};
}
