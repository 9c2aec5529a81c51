#include "twod/VXOutlineEdges.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXEdgeCrossing.h"
#include "core/VXGeometry.h"

namespace {

VXPoint ToPixelCentre(VXPoint p) { return VXMakePoint(p.x + 0.5f, p.y + 0.5f); }

// Moving an outline onto the symbol's outer edges: profiles across each side every
// pixel or so, from inside the outline out into the quiet zone, read in tenths of a
// pixel; a profile whose contrast is under half the side's best crossed a light edge
// module and is left out, and so is a crossing farther than kEdgeFitDistance from
// the line through the others.
constexpr float kEdgeInside = 1.5f;
constexpr float kEdgeOutside = 2.5f;
constexpr float kEdgeStep = 0.1f;
constexpr float kSideTrim = 0.1f;
constexpr float kMinEdgeContrast = 16.0f;
constexpr size_t kMinEdgeCrossings = 10;
constexpr float kEdgeFitDistance = 0.75f;
constexpr float kMaxCornerMove = 3.0f;  // pixels: the outline is within about one of the edges
constexpr int kMaxEdgeSamples = 400;

}  // namespace

bool VXPlaceOutlineOnEdges(const VXImage* image, bool inverted, VXQuad* quad) {
    if (image == nullptr || image->rows == nullptr || quad == nullptr) return false;
    // Pixel-centre coordinates from here on.
    VXPoint centre = VXMakePoint(0.0f, 0.0f);
    for (const VXPoint& c : quad->corners) {
        centre.x += (c.x + 0.5f) / 4.0f;
        centre.y += (c.y + 0.5f) / 4.0f;
    }
    VXPoint through[4], direction[4];
    for (int k = 0; k < 4; ++k) {
        const VXPoint a = ToPixelCentre(quad->corners[k]);
        const VXPoint b = ToPixelCentre(quad->corners[(k + 1) % 4]);
        const float length = VXDistanceBetweenTwoPoints(a, b);
        if (!(length >= 1.0f) || length > static_cast<float>(image->width + image->height)) return false;
        const VXPoint u = VXMakePoint((b.x - a.x) / length, (b.y - a.y) / length);
        // The normal pointing away from the outline's centre.
        VXPoint out = VXMakePoint(u.y, -u.x);
        const VXPoint mid = VXMakePoint((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
        if ((mid.x - centre.x) * out.x + (mid.y - centre.y) * out.y < 0.0f)
            out = VXMakePoint(-out.x, -out.y);
        const int samples = std::min(kMaxEdgeSamples, static_cast<int>(length * (1.0f - 2.0f * kSideTrim)));
        std::vector<VXPoint> crossings;
        std::vector<float> contrasts;
        float best = 0.0f;
        for (int i = 0; i <= samples; ++i) {
            const float t = length * kSideTrim + static_cast<float>(i);
            const VXPoint s = VXMakePoint(a.x + u.x * t, a.y + u.y * t);
            VXPoint p;
            float contrast = 0.0f;
            if (!VXHalfContrastCrossing(image, VXMakePoint(s.x - out.x * kEdgeInside, s.y - out.y * kEdgeInside),
                                        VXMakePoint(s.x + out.x * kEdgeOutside, s.y + out.y * kEdgeOutside), kEdgeStep,
                                        inverted, kMinEdgeContrast, &p, &contrast))
                continue;
            crossings.push_back(p);
            contrasts.push_back(contrast);
            best = std::max(best, contrast);
        }
        std::vector<VXPoint> kept;
        for (size_t i = 0; i < crossings.size(); ++i)
            if (contrasts[i] >= best / 2.0f) kept.push_back(crossings[i]);
        if (!VXPrincipalAxisWithCorrection(&kept, kMinEdgeCrossings, kEdgeFitDistance, &through[k], &direction[k]))
            return false;
    }
    VXPoint placed[4];
    for (int k = 0; k < 4; ++k) {
        const int before = (k + 3) % 4;
        const VXPoint& a = through[before];
        const VXPoint& b = through[k];
        const VXPoint p =
            VXLineIntersection(a, VXMakePoint(a.x + direction[before].x, a.y + direction[before].y), b,
                               VXMakePoint(b.x + direction[k].x, b.y + direction[k].y));
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || (p.x == -1.0f && p.y == -1.0f)) return false;
        placed[k] = VXMakePoint(p.x - 0.5f, p.y - 0.5f);
        if (VXDistanceBetweenTwoPoints(placed[k], quad->corners[k]) > kMaxCornerMove) return false;
    }
    for (int k = 0; k < 4; ++k) {
        quad->corners[k].x = placed[k].x;
        quad->corners[k].y = placed[k].y;
    }
    return true;
}
