/*
 * Locates a blurred edge to a fraction of a pixel and fits straight lines through points. Both
 * public crossing functions run one shared search and differ in the sampler they hand it: one
 * gives up near the image border, the other reads a made-up margin beyond the frame. The search
 * stores the grey profile from inner to outer, then looks for its half-contrast level after the
 * darkest sample. The line fit works on any point list, and its correcting form repeats it after
 * each removal. No state outlives a call.
 */
#include "core/VXEdgeCrossing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VXBilinear.h"
#include "core/VXGeometry.h"

namespace {

// Samples are bounded whatever the segment's length: the callers look across one
// edge, a few modules at most.
constexpr int kMaxSamples = 1024;

// The crossing over the profile `sample` reads: the grey at a pixel-centre position,
// false where the profile may not go.
template <typename Sample>
bool HalfContrastCrossing(const VXImage* image, VXPoint inner, VXPoint outer, float step, bool inverted,
                          float minContrast, VXPoint* crossing, float* contrast, Sample sample) {
    if (image == nullptr || image->rows == nullptr || !(step > 0.0f)) return false;
    const float dx = outer.x - inner.x;
    const float dy = outer.y - inner.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const float steps = length / step;
    // Fewer than kMaxSamples steps means at most kMaxSamples samples, so the fixed array cannot
    // overflow. The negated test also rejects NaN.
    if (!(steps < static_cast<float>(kMaxSamples))) return false;
    // Length 5.2 at step 0.5 gives 10.4 steps and 11 samples, the last at 5.0, so `outer` itself
    // may go unsampled.
    const int count = static_cast<int>(steps) + 1;
    const float ux = dx / length * step;
    const float uy = dy / length * step;

    std::array<float, kMaxSamples> profile;
    int darkest = 0;
    for (int i = 0; i < count; ++i) {
        const float x = inner.x + ux * static_cast<float>(i);
        const float y = inner.y + uy * static_cast<float>(i);
        float v = 0.0f;
        if (!sample(x, y, &v)) return false;
        // Flipping the greys here lets the rest of the search assume a dark symbol on light
        // ground.
        profile[static_cast<size_t>(i)] = inverted ? 255.0f - v : v;
        // The strict comparison keeps the first of equally dark samples.
        if (profile[static_cast<size_t>(i)] < profile[static_cast<size_t>(darkest)]) darkest = i;
    }
    float lightest = profile[static_cast<size_t>(darkest)];
    // Only samples from the darkest one outward count, so a light spot nearer `inner` cannot raise
    // the half level.
    for (int i = darkest; i < count; ++i) lightest = std::fmax(lightest, profile[static_cast<size_t>(i)]);
    const float dark = profile[static_cast<size_t>(darkest)];
    if (!(lightest - dark >= minContrast)) return false;
    const float half = (dark + lightest) / 2.0f;
    for (int i = darkest + 1; i < count; ++i) {
        const float v = profile[static_cast<size_t>(i)];
        if (v < half) continue;
        const float before = profile[static_cast<size_t>(i - 1)];
        // With dark 20 and lightest 220, half is 120. For samples 20, 90, 150, 220 the search
        // stops at i = 2 and f = 1 + 30 / 60 = 1.5, which at step 0.5 lies 0.75 pixels from
        // `inner`. As `before` is below half and v is not, the divisor is positive.
        const float f = static_cast<float>(i - 1) + (half - before) / (v - before);
        crossing->x = inner.x + ux * f;
        crossing->y = inner.y + uy * f;
        if (contrast != nullptr) *contrast = lightest - dark;
        return true;
    }
    return false;
}

}  // namespace

bool VXHalfContrastCrossing(const VXImage* image, VXPoint inner, VXPoint outer, float step, bool inverted,
                            float minContrast, VXPoint* crossing, float* contrast) {
    return HalfContrastCrossing(image, inner, outer, step, inverted, minContrast, crossing, contrast,
                                [&](float x, float y, float* v) {
                                    // Pixel i has its centre at i + 0.5, so taking off 0.5 gives
                                    // the position in pixel indices.
                                    if (!VXInsideInset(image, x - 0.5f, y - 0.5f)) return false;
                                    *v = VXBilinearCentred(image, x, y);
                                    return true;
                                });
}

bool VXHalfContrastCrossingInFrame(const VXImage* image, VXPoint inner, VXPoint outer, float step, bool inverted,
                                   float minContrast, VXPoint* crossing, float* contrast) {
    // The search flips inverted greys, so 0 becomes 255 there and the margin counts as light in
    // both cases.
    const float margin = inverted ? 0.0f : 255.0f;
    // Checked before the frame's size is read from the image; the search's own check would come
    // too late.
    if (image == nullptr || image->rows == nullptr) return false;
    // VXInsideFrameCentred and VXFrameBilinearCentred with the frame's bounds taken once.
    const int lastColumn = VXFrameColumns(image) - 1, lastRow = VXFrameRows(image) - 1;
    const float columns = static_cast<float>(lastColumn + 1), rows = static_cast<float>(lastRow + 1);
    const float right = static_cast<float>(lastColumn), bottom = static_cast<float>(lastRow);
    uint8_t* const* pixels = image->rows;
    return HalfContrastCrossing(image, inner, outer, step, inverted, minContrast, crossing, contrast,
                                [&](float x, float y, float* v) {
                                    if (!(x >= 0.0f && y >= 0.0f && x < columns && y < rows)) {
                                        *v = margin;
                                        return true;
                                    }
                                    // Within half a pixel of the frame's edge there is no outer
                                    // neighbour to mix with, so the position is held at the
                                    // outermost centre: x = 0.3 gives -0.2 and reads column 0.
                                    const float px = std::min(std::max(x - 0.5f, 0.0f), right);
                                    const float py = std::min(std::max(y - 0.5f, 0.0f), bottom);
                                    *v = VXBilinearOnPixels(pixels, lastColumn, lastRow, px, py);
                                    return true;
                                });
}

bool VXPrincipalAxis(const std::vector<VXPoint>& points, VXPoint* through, VXPoint* direction) {
    if (points.size() < 2) return false;
    float mx = 0.0f, my = 0.0f;
    for (const VXPoint& p : points) mx += p.x, my += p.y;
    mx /= static_cast<float>(points.size());
    my /= static_cast<float>(points.size());
    float sxx = 0.0f, sxy = 0.0f, syy = 0.0f;
    for (const VXPoint& p : points) {
        sxx += (p.x - mx) * (p.x - mx);
        sxy += (p.x - mx) * (p.y - my);
        syy += (p.y - my) * (p.y - my);
    }
    // Half the angle of the doubled covariance against the variance difference, so steep lines
    // need no special case. Points (0,0) and (2,2) give sxx = syy = sxy = 2, atan2(4, 0) = 90
    // degrees and an axis at 45. The direction's sign does not follow the order of the points, and
    // coinciding points give (1, 0).
    const float angle = 0.5f * std::atan2(2.0f * sxy, sxx - syy);
    *through = VXMakePoint(mx, my);
    *direction = VXMakePoint(std::cos(angle), std::sin(angle));
    return std::isfinite(mx) && std::isfinite(my);
}

bool VXPrincipalAxisWithCorrection(std::vector<VXPoint>* points, size_t minPoints, float maxDistance,
                                   VXPoint* through, VXPoint* direction) {
    // Each round removes a point, so the loop ends.
    while (points->size() >= std::max<size_t>(minPoints, 2)) {
        if (!VXPrincipalAxis(*points, through, direction)) return false;
        size_t farthest = 0;
        // Below any distance, so the first point is taken even when it lies on the line.
        float largest = -1.0f;
        for (size_t i = 0; i < points->size(); ++i) {
            const VXPoint& p = (*points)[i];
            // The direction has unit length, so the cross product is the distance itself.
            const float across = std::fabs((p.x - through->x) * direction->y - (p.y - through->y) * direction->x);
            if (across > largest) {
                largest = across;
                farthest = i;
            }
        }
        if (!(largest > maxDistance)) return true;
        // One point at a time, because an outlier also pulls the line away from good points; the
        // next round measures them against a new fit. If too few remain, the outputs still hold
        // the last rejected line.
        points->erase(points->begin() + static_cast<std::ptrdiff_t>(farthest));
    }
    return false;
}
