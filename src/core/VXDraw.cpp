/*
 * Draws shapes into an 8-bit image in place, mostly by blending a grey over what is there.
 * Outlines break down step by step: a polygon into lines, a line into small squares, with the
 * square routine making the final bounds check. Triangle fills rely on ScanTriangle, which hands a
 * row and its two edge positions to a callback that paints between them. Where a shape has both
 * fill and outline, the fill goes first so that the outline stays on top.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/VXDrawing.h"
#include "core/VXTriangleScan.h"
#include "core/VXWalkSpan.h"

namespace {

// The mix is cut down to a whole grey, not rounded: 10 blended with 13 at alpha 0.5 gives 11.5,
// stored as 11.
uint8_t Blend(uint8_t p, int colour, float alpha) {
    if (alpha >= 1.0f) return static_cast<uint8_t>(colour);
    return static_cast<uint8_t>(static_cast<int>(p * (1.0f - alpha) + static_cast<float>(colour) * alpha));
}

// Spans from here on do not fit a step count (long long).
constexpr float kMaxCountableSpan = 9e18f;

bool Drawable(const VXImage* image) {
    return image != nullptr && image->rows != nullptr && image->width > 0 && image->height > 0;
}

}  // namespace

void VXDrawPoint(float x, float y, VXImage* image, int colour, float alpha, int size) {
    if (!Drawable(image) || size <= 0) return;
    const float s = static_cast<float>(size);
    // The centre must lie more than `size` pixels from each side, further than the square reaches,
    // so the loops need no clipping. A square nearer the border is left out whole, and NaN fails
    // the comparisons too.
    if (!(s < x && x < image->width - s && s < y && y < image->height - s)) return;
    // Size 3 at x = 10.2 gives left = 9 and columns 9 to 11.
    const int left = static_cast<int>(x + 0.5f) - size / 2;
    const int top = static_cast<int>(y + 0.5f) - size / 2;
    for (int r = top; r < top + size; ++r)
        for (int c = left; c < left + size; ++c) image->rows[r][c] = Blend(image->rows[r][c], colour, alpha);
}

void VXDrawPoint(VXPoint p, VXImage* image, int colour, float alpha, int size) {
    VXDrawPoint(p.x, p.y, image, colour, alpha, size);
}

void VXDrawLine(float x1, float y1, float x2, float y2, VXImage* image, int colour, float alpha, int size) {
    if (!Drawable(image) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    const float span = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
    // A step count must hold the span; a longer line draws nothing.
    if (!(span < kMaxCountableSpan)) return;
    const long long n = static_cast<long long>(span);
    // Stops lines shorter than one pixel, which also keeps nf from being a zero divisor.
    if (n <= 0) return;
    // Only the steps that can land inside the image, where a square is drawn, are taken:
    // a line to a point far away costs no more than one across the image.
    const float nf = static_cast<float>(n);
    VXPoint start;
    start.x = x1;
    start.y = y1;
    const VXWalkSpan steps = VXWalkSpanInRect(start, (x2 - x1) / nf, (y2 - y1) / nf, n, 0.0f, 0.0f,
                                              static_cast<float>(image->width), static_cast<float>(image->height));
    // Both ends count: a span of 4.6 gives n = 4 and up to five squares, 1.15 pixels apart along
    // the longer axis.
    for (long long i = steps.first; i <= steps.last; ++i) {
        // Computed from i rather than summed up, so rounding does not build up and skipped steps
        // do not shift the others.
        const float t = static_cast<float>(i) / nf;
        VXDrawPoint(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, image, colour, alpha, size);
    }
}

void VXDrawLine(VXPoint a, VXPoint b, VXImage* image, int colour, float alpha, int size) {
    VXDrawLine(a.x, a.y, b.x, b.y, image, colour, alpha, size);
}

void VXDrawPolygon(VXPoint* points, int n, VXImage* image, int colour, float alpha, int size) {
    // The modulo joins the last point back to the first.
    for (int i = 0; i < n; ++i) VXDrawLine(points[i], points[(i + 1) % n], image, colour, alpha, size);
}

void VXDrawQuad(VXPoint a, VXPoint b, VXPoint c, VXPoint d, VXImage* image, int colour, float alpha, int size) {
    VXPoint corners[4] = {a, b, c, d};
    VXDrawPolygon(corners, 4, image, colour, alpha, size);
}

void VXDrawQuad(VXQuad quad, VXImage* image, int colour, float alpha, int size) {
    VXDrawPolygon(quad.corners, 4, image, colour, alpha, size);
}

void VXFillTriangle(VXImage* image, uint8_t colour, float alpha, VXPoint a, VXPoint b, VXPoint c) {
    if (!Drawable(image)) return;
    const double maxX = image->width - 1;
    vx_detail::ScanTriangle(a, b, c, 0.9f, 0.1f, 2, image->height - 2, [&](long long row, double e1, double e2) {
        // A row with either end outside the image is dropped whole, not clipped as in
        // VXFillTriangleFast. This also keeps NaN away from the integer conversion below.
        if (!(e1 > 0.0 && e1 < maxX && e2 > 0.0 && e2 < maxX)) return;
        const double lo = std::min(e1, e2);
        const double hi = std::max(e1, e2);
        uint8_t* line = image->rows[row];
        // Ends 3.7 and 6.2 paint columns 3 to 6.
        for (long long x = static_cast<long long>(lo); x <= hi; ++x) line[x] = Blend(line[x], colour, alpha);
    });
}

void VXFillPolygon(VXPoint* points, int n, VXImage* image, uint8_t fillColour, float fillAlpha, uint8_t lineColour,
                   float lineAlpha, int lineSize) {
    if (points == nullptr || n <= 0) return;
    // Rounds the caller's own array, so the points stay changed after the call; fill and outline
    // then share the same corners.
    for (int i = 0; i < n; ++i) {
        points[i].x = std::trunc(points[i].x + 0.5f);
        points[i].y = std::trunc(points[i].y + 0.5f);
    }
    // The fill is a fan of triangles around the midpoint of point 0 and point n / 2; for four
    // points that is the middle of a diagonal.
    VXPoint hub;
    hub.x = (points[0].x + points[n / 2].x) * 0.5f;
    hub.y = (points[0].y + points[n / 2].y) * 0.5f;
    for (int i = 0; i < n; ++i) VXFillTriangle(image, fillColour, fillAlpha, hub, points[i], points[(i + 1) % n]);
    VXDrawPolygon(points, n, image, lineColour, lineAlpha, lineSize);
}

void VXFillQuad(VXImage* image, uint8_t fillColour, float fillAlpha, uint8_t lineColour, float lineAlpha, int lineSize,
                VXQuad quad) {
    vx_detail::RoundFillCorners(quad);
    const VXPoint* c = quad.corners;
    // Nearly opaque fills overwrite the pixels instead of blending them.
    if (fillAlpha >= 0.99f) {
        VXFillTriangleFast(image, fillColour, c[0], c[1], c[2]);
        VXFillTriangleFast(image, fillColour, c[0], c[2], c[3]);
    } else {
        VXFillTriangle(image, fillColour, fillAlpha, c[0], c[1], c[2]);
        VXFillTriangle(image, fillColour, fillAlpha, c[0], c[2], c[3]);
    }
    VXDrawQuad(quad, image, lineColour, lineAlpha, lineSize);
}

void VXFillRect(VXImage* image, uint8_t value, int x, int y, int w, int h) {
    if (!Drawable(image)) return;
    const long long left = std::max(x, 0);
    const long long top = std::max(y, 0);
    // Summed in 64 bits so that x + w cannot overflow. The right and bottom bounds are exclusive:
    // x = -3 with w = 10 sets columns 0 to 6, and a negative width sets nothing.
    const long long right = std::min(static_cast<long long>(x) + w, static_cast<long long>(image->width));
    const long long bottom = std::min(static_cast<long long>(y) + h, static_cast<long long>(image->height));
    for (long long r = top; r < bottom; ++r)
        for (long long c = left; c < right; ++c) image->rows[r][c] = value;
}

void CIMG_drawLine(int, int, int, int, float, float, float, float, int) {}
void CIMG_drawQuad(int, int, int, int, int, int, int, int, float, float, float, float, int) {}
void CIMG_drawRect(int, int, int, int, float, float, float, float, int) {}
void CIMG_drawNumber(int, int, int) {}
void CIMG_drawNumbers(int, int, int, int, int) {}
