// Images for the finder tests: rendered fixtures wrapped as VXImage views, and round
// bullseyes drawn directly.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"
#include "core/VXPi.h"
#include "core/VXTypes.h"
#include "core/VXRegion.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"

struct ImageView {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::unique_ptr<VXImage, void (*)(VXImage*)> image{nullptr, VXReleaseImage};

    ImageView(std::vector<uint8_t> p, int w, int h) : pixels(std::move(p)), width(w), height(h) {
        image.reset(VXNewImageView(pixels.data(), width, height));
    }
    explicit ImageView(const GreyImage& g) : ImageView(g.pixels, g.width, g.height) {}
    VXImage* get() const { return image.get(); }
    VXRegion Whole() const {
        return RegionBox(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1), 1, 0.1f);
    }
};

// Concentric circles on a light background: a dark disc of half a module's radius,
// then rings one module wide, dark ones out to `rings` modules, all centred on
// (cx, cy) in pixel-centre coordinates; four sub-samples per pixel side. An `aspect`
// other than 1 squeezes the rings into ellipses, their height `aspect` times their width.
inline ImageView RoundBullseye(int width, int height, float cx, float cy, float module, int rings,
                               float aspect = 1.0f) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int dark = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = x + (sx + 0.5f) / 4.0f - cx, py = (y + (sy + 0.5f) / 4.0f - cy) / aspect;
                    const float r = std::sqrt(px * px + py * py) / module + 0.5f;
                    const int ring = static_cast<int>(r);
                    if (ring <= rings && ring % 2 == 0) ++dark;
                }
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(255 - dark * 255 / 16);
        }
    return ImageView(std::move(pixels), width, height);
}

// Darkens the pixels within `degrees` of the direction from `centre` towards
// `towards`, out to `reach` pixels from the centre: glare or a scratch across the rings.
inline void DarkWedge(GreyImage& g, VXPoint centre, VXPoint towards, float degrees, float reach) {
    const double axis = std::atan2(towards.y - centre.y, towards.x - centre.x);
    const double half = degrees / 2.0 * kVXPi / 180.0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
            if (std::hypot(dx, dy) > reach) continue;
            double off = std::atan2(dy, dx) - axis;
            off = std::remainder(off, 2.0 * kVXPi);
            if (std::fabs(off) <= half) g.pixels[static_cast<size_t>(y) * g.width + x] = 0;
        }
}
