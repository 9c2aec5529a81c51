/*
 * Adds the crop offset to both point lists of each result in place, so a second call on the same
 * list would shift it twice.
 */
#include "engine/VexilonResult.h"

void VexilonResult::correctOffsets(std::vector<BaseResult>& results, VXImage& image) {
    if (image.cropped == 0) return;
    const float dx = static_cast<float>(image.offsetX);
    const float dy = static_cast<float>(image.offsetY);
    for (BaseResult& r : results) {
        for (VXPoint& p : r.location) {
            p.x += dx;
            p.y += dy;
        }
        for (VXPoint& p : r.locationPoints) {
            p.x += dx;
            p.y += dy;
        }
    }
}
