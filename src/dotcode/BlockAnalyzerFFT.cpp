// The lattice test of a seed block: the spectrum of its pixels, or of its dots drawn as
// discs when the pixels are too weak or too cluttered to show the lattice.
#include <algorithm>
#include <vector>

#include "core/VXDrawing.h"
#include "dotcode/BlockAnalyzer.h"
#include "dotcode/VXFFT.h"

namespace {

constexpr int kMinDiscSize = 2;
constexpr int kMaxDiscSize = 8;  // the largest prepared disc stamp
constexpr float kBlockCentreWeight = 0.1f;

}  // namespace

int BlockAnalyzer::GetAnglesFFT(int useBlockPixels) {
    dotsInfo = VXDotsInfo();
    const int n = width;
    const VXFFTSetup* rowSetup = VXFFTRowSetup(n);
    const VXFFTSetup* colSetup = VXFFTColumnSetup(n);
    if (rowSetup == nullptr || colSetup == nullptr || dots.empty() || image == nullptr || image->data == nullptr)
        return 0;
    if (useBlockPixels != 0 && (x0 < 0 || y0 < 0 || x0 + n > image->width || y0 + n > image->height)) return 0;

    const int kind = dots[0].kind;
    VXImage* work = VXNewImage(n, n);
    for (int y = 0; y < n; ++y) {
        uint8_t* out = work->rows[y];
        if (useBlockPixels != 0) {
            // Squeeze the block into the half of the grey range away from the dots, so
            // that the discs below stand out at full contrast.
            const uint8_t* in = image->rows[y0 + y] + x0;
            for (int x = 0; x < n; ++x) out[x] = static_cast<uint8_t>(in[x] / 2 + (kind == 1 ? 128 : 0));
        } else {
            std::fill(out, out + n, kind == 1 ? 255 : 0);
        }
    }
    const int disc = std::clamp(static_cast<int>(dots[0].size + 0.5f), kMinDiscSize, kMaxDiscSize);
    for (const VXDot& d : dots) {
        const int rx = static_cast<int>(d.x - static_cast<float>(x0) + 0.5f);
        const int ry = static_cast<int>(d.y - static_cast<float>(y0) + 0.5f);
        if (rx < 0 || ry < 0 || rx >= n || ry >= n) continue;
        VXFillCircleFast(work, 0, rx, ry, disc, d.kind == 0 ? 1 : 0);
    }
    std::vector<float> spectrum(static_cast<size_t>(n) * n);
    // The lattice analysis reads the frequencies up to a quarter of the block only.
    VXFFTGetAmplitudesPffft(work->data, n, n, 0, 0, n, spectrum.data(), rowSetup, colSetup, n / 2 - n / 4);
    VXReleaseImage(work);
    // The analyser's own image serves only the bounds test of the centred block.
    dotsInfo = VXFFTGetDotsInfo(image->data, image->width, image->height, n / 2, n / 2, n, spectrum.data(),
                                kBlockCentreWeight);
    return 0;
}
