#include "core/RegionOfInterest.h"

#include <algorithm>
#include <cmath>

NSVexilon::Rect VXClampRegionOfInterest(NSVexilon::Rect roi) {
    roi.left = std::min(99.0f, std::max(0.0f, roi.left));
    roi.top = std::min(99.0f, std::max(0.0f, roi.top));
    roi.width = std::max(1.0f, roi.width);
    if (roi.left + roi.width > 100.0f) roi.width = 100.0f - roi.left;
    roi.height = std::max(1.0f, roi.height);
    if (roi.top + roi.height > 100.0f) roi.height = 100.0f - roi.top;
    return roi;
}

namespace {

// Cuts one side (start, extent) to 0..100: false when nothing of it lies inside. The
// start only moves when it lies before 0, and the extent shrinks by as much, so a side
// already inside keeps its exact values.
bool ClipSide(float& start, float& extent) {
    if (start < 0.0f) {
        extent += start;
        start = 0.0f;
    }
    return start < 100.0f && extent > 0.0f;
}

}  // namespace

bool VXClipRegionOfInterest(const NSVexilon::Rect& in, NSVexilon::Rect& out) {
    if (!std::isfinite(in.left) || !std::isfinite(in.top) || !std::isfinite(in.width) || !std::isfinite(in.height))
        return false;
    NSVexilon::Rect r = in;
    if (!ClipSide(r.left, r.width) || !ClipSide(r.top, r.height)) return false;
    out = VXClampRegionOfInterest(r);
    return true;
}

NSVexilon::Rect VXSanitiseRegionOfInterest(const NSVexilon::Rect& roi) {
    const NSVexilon::Rect whole;
    auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    return VXClampRegionOfInterest({finiteOr(roi.left, whole.left), finiteOr(roi.top, whole.top),
                                    finiteOr(roi.width, whole.width), finiteOr(roi.height, whole.height)});
}

void VXSanitiseRegionOfInterest(const float* in, float* out) {
    const NSVexilon::Rect r = VXSanitiseRegionOfInterest(NSVexilon::Rect{in[0], in[1], in[2], in[3]});
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.width;
    out[3] = r.height;
}
