/*
 * Overwrites rectangles, discs, triangles and quads with plain memory writes, without blending.
 * Each shape is first cut to the image, then written row by row as one run of bytes. Because the
 * run lengths are unsigned, empty or reversed spans have to be turned away before the write. A
 * quad is two triangles over shared rounded corners.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/VXDrawing.h"
#include "core/VXTriangleScan.h"

namespace {

bool Drawable(const VXImage* image) {
    return image != nullptr && image->rows != nullptr && image->width > 0 && image->height > 0;
}

}  // namespace

void VXFillRectFast(VXImage* image, uint8_t value, int x, int y, int w, int h) {
    if (!Drawable(image)) return;
    // The bound is exclusive: in an image 100 wide, x = 90 with w = 20 gives right = 99 and sets
    // columns 90 to 98.
    const long long right = static_cast<long long>(x) + w < image->width ? static_cast<long long>(x) + w : image->width - 1;
    const long long bottom =
        static_cast<long long>(y) + h < image->height ? static_cast<long long>(y) + h : image->height - 1;
    const long long left = std::max(x, 0);
    const long long top = std::max(y, 0);
    if (left >= right) return;
    for (long long r = top; r < bottom && r < image->height - 1; ++r)
        std::memset(image->rows[r] + left, value, static_cast<size_t>(right - left));
}

void VXFillCircleFast(VXImage* image, uint8_t, int cx, int cy, int d, int inverted) {
    if (!Drawable(image) || d < 0 || d > kVXDiscMaxDiameter) return;
    // d = 5 at cx = 20 covers columns 18 to 22; d = 4 covers 18 to 21.
    const long long x0 = static_cast<long long>(cx) - d / 2;
    const long long y0 = static_cast<long long>(cy) - d / 2;
    const long long colStart = std::max(x0, 0LL);
    const long long colEnd = std::min(x0 + d, static_cast<long long>(image->width - 1));
    const long long rowStart = std::max(y0, 0LL);
    const long long rowEnd = std::min(y0 + d, static_cast<long long>(image->height - 1));
    if (colStart >= colEnd) return;
    const uint8_t* cell = DISC_MASK_TABLE.data() + (inverted != 0 ? kVXDiscMaskSetSize : 0) +
                          d * kVXDiscMaskCell * kVXDiscMaskCell;
    for (long long r = rowStart; r < rowEnd; ++r) {
        // Skips the mask rows and columns cut off by the image: with x0 = -2, copying starts at
        // mask column 2.
        const uint8_t* maskRow = cell + (r - y0) * kVXDiscMaskCell + (colStart - x0);
        std::memcpy(image->rows[r] + colStart, maskRow, static_cast<size_t>(colEnd - colStart));
    }
}

void VXFillTriangleFast(VXImage* image, uint8_t value, VXPoint a, VXPoint b, VXPoint c) {
    if (!Drawable(image)) return;
    const double maxX = image->width - 1;
    vx_detail::ScanTriangle(a, b, c, 0.1f, 0.1f, 0, image->height - 2, [&](long long row, double e1, double e2) {
        // Clamping lets NaN through, and NaN has no valid integer conversion.
        if (std::isnan(e1) || std::isnan(e2)) return;
        const double p = std::clamp(e1, 0.0, maxX);
        const double q = std::clamp(e2, 0.0, maxX);
        // A row wholly beyond one side has both ends clamped to the same column and must not leave
        // a mark there.
        if (p == q) return;
        const double lo = std::min(p, q);
        const long long start = static_cast<long long>(lo);
        // Ends 3.7 and 6.2 give start 3 and length 3. As hi is at most width - 1, the run stops
        // within the row.
        const long long len = static_cast<long long>(std::fabs(p - q) + 1.0);
        std::memset(image->rows[row] + start, value, static_cast<size_t>(len));
    });
}

void VXFillQuadFast(VXImage* image, uint8_t value, VXQuad quad) {
    vx_detail::RoundFillCorners(quad);
    VXFillTriangleFast(image, value, quad.corners[0], quad.corners[1], quad.corners[2]);
    VXFillTriangleFast(image, value, quad.corners[0], quad.corners[2], quad.corners[3]);
}
