// QR module grids for the decoder tests: a zint dump laid into a container as the
// detector samples it (grey value per module, column-major cells).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/VXGeometry.h"
#include "support/Rasterizer.h"
#include "twod/qr/QRContainer.h"
#include "twod/qr/QRDecoder.h"

struct GridOptions {
    bool transpose = false;  // what a mirrored symbol looks like once its finders are placed
    bool inverted = false;   // light modules on a dark ground, and the container told so
    uint8_t dark = 0;
    uint8_t light = 255;
};

inline std::unique_ptr<QRContainer> ContainerFromMatrix(const ModuleMatrix& m, const GridOptions& o = {}) {
    auto c = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    const int n = m.width;
    c->dimension = n;
    c->isMicro = n <= 17 ? QRTypeMicro : QRTypeStandard;
    c->version = QRDecoder::Version_getProvisionalVersionForDimension(n);
    c->inverted = o.inverted ? 1 : 0;
    // M1 is sampled one module wider and taller; the extra row and column are light.
    const int side = n == 11 ? 12 : n;
    for (int a = 0; a < side; ++a) {
        for (int b = 0; b < side; ++b) {
            const int column = o.transpose ? b : a;
            const int row = o.transpose ? a : b;
            const bool dark = column < n && row < n && m.At(column, row);
            c->moduleGrid[a][b] = (dark != o.inverted) ? o.dark : o.light;
        }
    }
    return c;
}

inline void FlipModule(ModuleMatrix& m, int column, int row) {
    uint8_t& cell = m.modules[static_cast<size_t>(row) * m.width + column];
    cell = cell ? 0 : 1;
}

inline std::string Repeat(const std::string& unit, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += unit;
    return s;
}

// One way a camera sees a symbol: the rendering options it changes from a plain
// rendering, for a symbol `side` pixels wide.
struct CameraView {
    const char* label;
    void (*apply)(RenderOptions& o, float side);
};

// Perspective: the right side a fifth shorter than the left, and the bottom sheared.
inline void ShortRightSide(RenderOptions& o, float side) {
    o.useCorners = true;
    o.corners[0] = VXMakePoint(30, 30);
    o.corners[1] = VXMakePoint(30 + side, 30 + 0.1f * side);
    o.corners[2] = VXMakePoint(30 + side, 30 + 0.9f * side);
    o.corners[3] = VXMakePoint(30 + 0.05f * side, 30 + side);
    o.canvasWidth = o.canvasHeight = static_cast<int>(1.1f * side) + 60;
}
