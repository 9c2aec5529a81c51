// Synthetic dot images for the dot detector and the lattice analysis: discs at known
// centres, drawn with anti-aliased or hard edges, and the lattices they sit on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/VXImage.h"
#include "core/VXPi.h"
#include "support/Rasterizer.h"

// Pixels with a VXImage view over them, released with the object.
class DotImage {
public:
    DotImage(int width, int height, uint8_t fill)
        : pixels_(static_cast<size_t>(width) * height, fill), image_(VXNewImageView(pixels_.data(), width, height)) {}
    explicit DotImage(GreyImage g) : pixels_(std::move(g.pixels)), image_(VXNewImageView(pixels_.data(), g.width, g.height)) {}
    DotImage(const DotImage&) = delete;
    DotImage& operator=(const DotImage&) = delete;
    ~DotImage() { VXReleaseImage(image_); }

    VXImage* get() const { return image_; }
    int width() const { return image_->width; }
    int height() const { return image_->height; }
    uint8_t& at(int x, int y) { return pixels_[static_cast<size_t>(y) * image_->width + x]; }

    // A disc of `diameter` pixels centred at (cx, cy) (pixel centres at +0.5). With
    // supersample 1 a pixel is inside when its centre is, so the disc has hard edges.
    void Disc(float cx, float cy, float diameter, uint8_t level, int supersample = 4) {
        const float r = diameter / 2.0f;
        const int x0 = std::max(0, static_cast<int>(std::floor(cx - r - 1))), x1 = std::min(width() - 1, static_cast<int>(cx + r + 1));
        const int y0 = std::max(0, static_cast<int>(std::floor(cy - r - 1))), y1 = std::min(height() - 1, static_cast<int>(cy + r + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int inside = 0;
                for (int sy = 0; sy < supersample; ++sy)
                    for (int sx = 0; sx < supersample; ++sx) {
                        const float px = x + (sx + 0.5f) / supersample - cx, py = y + (sy + 0.5f) / supersample - cy;
                        if (px * px + py * py <= r * r) ++inside;
                    }
                const float f = static_cast<float>(inside) / (supersample * supersample);
                at(x, y) = static_cast<uint8_t>(std::lround(at(x, y) + (level - at(x, y)) * f));
            }
    }
    // A filled axis-aligned rectangle [x0, x1) x [y0, y1).
    void Box(int x0, int y0, int x1, int y1, uint8_t level) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) at(x, y) = level;
    }

private:
    std::vector<uint8_t> pixels_;
    VXImage* image_;
};

struct LatticePoint {
    float x;
    float y;
};

// Centres of a lattice with basis vectors a and b (pixels) through `origin`, inside the
// rectangle [x0, x1] x [y0, y1]. `checkerboard` keeps only the points with i + j even.
inline std::vector<LatticePoint> Lattice(LatticePoint origin, LatticePoint a, LatticePoint b, float x0, float y0,
                                         float x1, float y1, bool checkerboard = false) {
    std::vector<LatticePoint> points;
    for (int i = -200; i <= 200; ++i)
        for (int j = -200; j <= 200; ++j) {
            if (checkerboard && (i + j) % 2 != 0) continue;
            const LatticePoint p{origin.x + i * a.x + j * b.x, origin.y + i * a.y + j * b.y};
            if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) points.push_back(p);
        }
    return points;
}

// A square lattice of the given pitch turned by `degrees` (clockwise on the image).
inline std::pair<LatticePoint, LatticePoint> SquareBasis(float pitch, float degrees) {
    const float a = degrees * kVXPiF / 180.0f;
    return {{pitch * std::cos(a), pitch * std::sin(a)}, {-pitch * std::sin(a), pitch * std::cos(a)}};
}
