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

// A frame whose pixel (x, y) holds `grey(n)`, n the number of its four by four
// sub-samples (x + (i + 0.5) / 4, y + (j + 0.5) / 4) at which `dark(px, py)` holds.
template <typename Dark, typename Grey>
std::vector<uint8_t> Supersampled(int width, int height, const Dark& dark, const Grey& grey) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) n += dark(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(grey(n));
        }
    return pixels;
}

// A checkerboard of `cell` px squares turned by `degrees` about the frame's centre,
// dark 30 and light 220, four by four samples per pixel. Turned by a third of a right
// angle its crossings match the run windows of both bullseyes and of QR finders on
// rows and columns alike: about as many full checks per tile as a frame can ask for.
inline std::vector<uint8_t> Checkerboard(int width, int height, float cell, float degrees) {
    const float c = std::cos(degrees * kVXPiF / 180.0f), s = std::sin(degrees * kVXPiF / 180.0f);
    const auto dark = [&](float sx, float sy) {
        const float px = sx - width / 2.0f, py = sy - height / 2.0f;
        const long u = std::lround(std::floor((c * px + s * py) / cell));
        const long v = std::lround(std::floor((-s * px + c * py) / cell));
        return ((u + v) & 1) == 0;
    };
    return Supersampled(width, height, dark, [](int n) { return 220 - n * 190 / 16; });
}

// Concentric circles on a light background: a dark disc of half a module's radius,
// then rings one module wide, dark ones out to `rings` modules, all centred on
// (cx, cy) in pixel-centre coordinates; four sub-samples per pixel side. An `aspect`
// other than 1 squeezes the rings into ellipses, their height `aspect` times their width.
inline ImageView RoundBullseye(int width, int height, float cx, float cy, float module, int rings,
                               float aspect = 1.0f) {
    const auto dark = [&](float sx, float sy) {
        const float px = sx - cx, py = (sy - cy) / aspect;
        const int ring = static_cast<int>(std::sqrt(px * px + py * py) / module + 0.5f);
        return ring <= rings && ring % 2 == 0;
    };
    return ImageView(Supersampled(width, height, dark, [](int n) { return 255 - n * 255 / 16; }), width, height);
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
