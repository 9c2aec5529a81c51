/*
 * Builds a grey camera-like frame from a light gradient and five rendered fixtures. Each fixture
 * is rendered with its own options, then multiplied onto the background at a fixed offset. The
 * same step records the symbol's name and its corners in frame coordinates. The blank frame is the
 * background alone, so both frames share size and lighting.
 */
#include "support/FiveSymbolFrame.h"

#include <algorithm>

#include "support/Rasterizer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 768;
constexpr int kCameraHeight = 720;  // rows below belong to the padding of the working frame

SymbolFrame EmptyFrame() {
    SymbolFrame f;
    f.width = kWidth;
    f.height = kHeight;
    // The three spare rows stay zero, as the loop below fills only kHeight rows.
    f.pixels.assign(static_cast<size_t>(kWidth) * (kHeight + 3), 0);
    // Uneven light across the scene, as a camera sees it; the padding repeats the last row.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int row = std::min(y, kCameraHeight - 1);
            // Values run from 200 at the top left to 239 at column 1279, row 719: 1998 * 40 / 2000
            // is 39 in whole numbers.
            f.pixels[static_cast<size_t>(y) * kWidth + x] =
                static_cast<uint8_t>(200 + (x + row) * 40 / (kWidth + kCameraHeight));
        }
    return f;
}

// Darkens the frame by the rendered symbol (a multiply keeps the illumination).
void Paste(SymbolFrame& f, const GreyImage& img, int ox, int oy, const std::string& name) {
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const int fx = ox + x, fy = oy + y;
            // Pixels off the frame or in the padding rows are dropped, but the corners recorded
            // below are not clipped.
            if (fx < 0 || fy < 0 || fx >= f.width || fy >= kCameraHeight) continue;
            uint8_t& p = f.pixels[static_cast<size_t>(fy) * f.width + fx];
            // An image value of 255 leaves the frame as it was; 30 over a background of 200 gives
            // 23.
            p = static_cast<uint8_t>(p * img.At(x, y) / 255);
        }
    PlacedSymbol s;
    s.name = name;
    for (int i = 0; i < 4; ++i) {
        s.corners[i] = img.corners[i];
        // The corners move by the same offset as the pixels, or they would no longer lie on the
        // pasted symbol.
        s.corners[i].x += static_cast<float>(ox);
        s.corners[i].y += static_cast<float>(oy);
    }
    f.symbols.push_back(s);
}

}  // namespace

SymbolFrame MakeBlankFrame() { return EmptyFrame(); }

SymbolFrame MakeFiveSymbolFrame() {
    SymbolFrame f = EmptyFrame();

    RenderOptions code128;
    code128.moduleSize = 2.5f;
    code128.barHeight = 30.0f;
    code128.rotationDeg = 30.0f;
    code128.dark = 30.0f;
    Paste(f, Render(LoadDumpFixture("code128-hello"), code128), 40, 40, "code128-hello");

    RenderOptions ean;
    ean.moduleSize = 3.0f;
    ean.barHeight = 50.0f;
    ean.dark = 20.0f;
    ean.noiseSigma = 4.0f;
    Paste(f, Render(LoadDumpFixture("ean13-5901234123457"), ean), 760, 60, "ean13");

    RenderOptions qr;
    qr.moduleSize = 6.0f;
    qr.quietZone = 4.0f;
    qr.rotationDeg = -15.0f;
    qr.dark = 40.0f;
    Paste(f, Render(LoadDumpFixture("qr-hello-world"), qr), 470, 330, "qr");

    // Data Matrix seen at an angle, slightly out of focus.
    RenderOptions dm;
    dm.useCorners = true;
    // The points go round from top left to top right, bottom right and bottom left. The top side
    // spans (110, 15) and the bottom one (105, 15), so the shape is no parallelogram and needs a
    // true perspective mapping.
    dm.corners[0].x = 40.0f;
    dm.corners[0].y = 30.0f;
    dm.corners[1].x = 150.0f;
    dm.corners[1].y = 45.0f;
    dm.corners[2].x = 140.0f;
    dm.corners[2].y = 140.0f;
    dm.corners[3].x = 35.0f;
    dm.corners[3].y = 125.0f;
    dm.quietZone = 2.0f;
    dm.blurSigma = 1.2f;
    dm.dark = 35.0f;
    Paste(f, Render(LoadDumpFixture("datamatrix-vexilon"), dm), 120, 460, "datamatrix");

    RenderOptions pdf;
    pdf.moduleSize = 2.0f;
    pdf.rowHeight = 3.0f;
    pdf.quietZone = 4.0f;
    // A quarter turn, so the rows of this stacked symbol run down the frame.
    pdf.rotationDeg = 90.0f;
    pdf.dark = 25.0f;
    Paste(f, Render(LoadDumpFixture("pdf417-hello"), pdf), 1000, 300, "pdf417");
    return f;
}
