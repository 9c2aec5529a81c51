// Rendered symbols as a camera sees them (turned, mirrored, light on dark) and spoilt
// as labels are: modules inked over or rubbed to a flat grey.
#pragma once

#include <cstdint>

#include "support/Rasterizer.h"

struct SymbolView {
    const char* label;
    float degrees;  // clockwise
    bool mirror;
    bool invert;  // light modules on a dark ground
};

inline RenderOptions ViewOptions(const SymbolView& v, float moduleSize, float quietZone) {
    RenderOptions o;
    o.moduleSize = moduleSize;
    o.quietZone = quietZone;
    o.rotationDeg = v.degrees;
    o.mirror = v.mirror;
    o.invert = v.invert;
    return o;
}

// Paints `columns` x `rows` modules from module (column, row) of the rendered symbol in
// `grey`, following its geometry; every pixel under them is hit.
inline void PaintModules(GreyImage& g, int column, int row, int columns, int rows, uint8_t grey) {
    constexpr int kSteps = 40;  // samples per module side
    for (int j = 0; j <= rows * kSteps; ++j)
        for (int i = 0; i <= columns * kSteps; ++i) {
            const VXPoint p = g.MapModule(static_cast<float>(column) + static_cast<float>(i) / kSteps,
                                          static_cast<float>(row) + static_cast<float>(j) / kSteps);
            const int x = static_cast<int>(p.x);
            const int y = static_cast<int>(p.y);
            if (x >= 0 && y >= 0 && x < g.width && y < g.height) g.pixels[static_cast<size_t>(y) * g.width + x] = grey;
        }
}
