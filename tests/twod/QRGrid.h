// QR module grids for the decoder tests: a zint dump laid into a container as the
// detector samples it (grey value per module, column-major cells).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ImageForTests.h"
#include "core/VXGeometry.h"
#include "core/VXRectangles.h"
#include "records/Symbologies.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/VXCommon2D.h"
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

// What the decoder reads from the symbol's exact module grid, with the character-set
// name the triplet and boundary roads report.
inline BaseResult ReadGrid(const ModuleMatrix& m) {
    auto container = ContainerFromMatrix(m);
    QRDecoder decoder(container.get());
    EXPECT_EQ(decoder.Decode(), 1);
    BaseResult r = container->result;
    r.characterSet = container->characterSet;
    return r;
}

// A QR result read from an image of `m`: what the exact grid gives, named as QR.
inline void ExpectReadAsQR(const BaseResult& r, const ModuleMatrix& m, const std::string& where) {
    const BaseResult expected = ReadGrid(m);
    EXPECT_EQ(r.binaryData, expected.binaryData) << where;
    EXPECT_EQ(r.textualData, expected.textualData) << where;
    EXPECT_EQ(r.characterSet, expected.characterSet) << where;
    EXPECT_EQ(r.extra, expected.extra) << where;
    EXPECT_EQ(r.isGS1, expected.isGS1) << where;
    EXPECT_EQ(r.barcodeType, NSVexilon::QR) << where;
    EXPECT_EQ(r.decoderType, NSVexilon::QR) << where;
    EXPECT_EQ(r.barcodeTypeName, "QR") << where;
}

// The QR finders the finder search finds over a whole frame, at every threshold the
// engine tries.
inline std::vector<VXFinder> QRFindersIn(const GreyImage& g) {
    TestImage image(g);
    VXRegion region = RegionBox(0, 0, static_cast<float>(g.width - 1), static_cast<float>(g.height - 1), 1, 0.1f);
    VXUpdateRegionLimits(&region);
    return VXCommon2D::SearchForFinderPatternsInRegion(region, image.get(), {128, 198, 58, 163, 93}, FINDER_QR, 1);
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
