// Straight scratches across a rendered symbol, as keys, a fingernail or a marker leave
// them on a label: dark or light strokes 1 to 3 pixels wide from one side of the symbol
// to another, drawn from a seed so that every run sees the same frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/Rasterizer.h"

struct ScratchStroke {
    VXPoint from, to;  // image positions
    float width;       // pixels
    uint8_t grey;
};

// 3 to 6 strokes, each between two points on different sides of a square one module
// outside the symbol (`modules` across, rendered in `g`), so that each crosses it; each
// is dark or light, 1, 2 or 3 pixels wide.
inline std::vector<ScratchStroke> RandomScratches(const GreyImage& g, int modules, uint32_t seed, uint8_t dark = 0,
                                                  uint8_t light = 255) {
    std::mt19937 rng(seed);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const float lo = -1.0f, hi = static_cast<float>(modules) + 1.0f;
    // A point on side 0 (top), 1 (right), 2 (bottom) or 3 (left) of the square.
    const auto onSide = [&](int side) {
        const float t = uniform(lo, hi);
        switch (side) {
            case 0: return g.MapModule(t, lo);
            case 1: return g.MapModule(hi, t);
            case 2: return g.MapModule(t, hi);
            default: return g.MapModule(lo, t);
        }
    };
    std::vector<ScratchStroke> strokes(static_cast<size_t>(pick(3, 6)));
    for (ScratchStroke& s : strokes) {
        const int first = pick(0, 3);
        const int second = (first + pick(1, 3)) % 4;
        s.from = onSide(first);
        s.to = onSide(second);
        s.width = static_cast<float>(pick(1, 3));
        s.grey = pick(0, 1) == 0 ? dark : light;
    }
    return strokes;
}

// Paints every pixel whose centre lies within half the stroke's width of its segment.
inline void DrawScratches(GreyImage& g, const std::vector<ScratchStroke>& strokes) {
    for (const ScratchStroke& s : strokes) {
        const float half = s.width / 2.0f;
        const float dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
        const float length2 = dx * dx + dy * dy;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(s.from.x, s.to.x) - half)));
        const int x1 = std::min(g.width - 1, static_cast<int>(std::ceil(std::max(s.from.x, s.to.x) + half)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(s.from.y, s.to.y) - half)));
        const int y1 = std::min(g.height - 1, static_cast<int>(std::ceil(std::max(s.from.y, s.to.y) + half)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f - s.from.x, py = static_cast<float>(y) + 0.5f - s.from.y;
                const float t = length2 > 0.0f ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0.0f;
                const float ex = px - t * dx, ey = py - t * dy;
                if (ex * ex + ey * ey <= half * half) g.pixels[static_cast<size_t>(y) * g.width + x] = s.grey;
            }
    }
}
