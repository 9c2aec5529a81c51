#include "imaging/VXMorphologyBox.h"

#include <algorithm>
#include <cmath>

#include "core/VXRectangles.h"

namespace {

// Region corners come from the localiser, which measures them on the pixels; a
// coordinate far outside any image (or not a number) must not reach an int
// conversion unchecked.
int Truncate(float v) {
    constexpr float kLimit = 1.0e9f;
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::max(-kLimit, std::min(kLimit, v)));
}

struct Bounds {
    int x0, y0, x1, y1;
};

Bounds RegionBounds(const VXRegion* region) {
    VXPoint corners[4];
    std::copy(region->corners, region->corners + 4, corners);
    const VXRect rect = VXPointsToRectangle(corners, 4, 1.0f / region->scale);
    // The rectangle keeps its maximum corner in width and height.
    return {Truncate(rect.origin.x), Truncate(rect.origin.y), Truncate(rect.width), Truncate(rect.height)};
}

}  // namespace

VXMorphologyBox VXMorphologyFilterBox(int width, int height, const VXRegion* region) {
    if (region == nullptr) return {1, 1, width - 1, height - 1};
    const Bounds b = RegionBounds(region);
    return {std::max(b.x0, 0) + 1, std::max(b.y0, 0) + 1, b.x1 < width ? b.x1 : width - 1,
            b.y1 < height ? b.y1 : height - 1};
}

VXMorphologyBox VXMorphologyCombineBox(int width, int height, const VXRegion* region) {
    if (region == nullptr) return {0, 0, width - 1, height - 1};
    const Bounds b = RegionBounds(region);
    return {std::max(b.x0, 0), std::max(b.y0, 0), b.x1 < width ? b.x1 : width - 1,
            b.y1 < height ? b.y1 : height - 1};
}
