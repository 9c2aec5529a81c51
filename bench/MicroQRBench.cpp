// Micro QR reading time: the read-rate corpus's camera and clean frames through the
// decode entry point (time per image and how many were read), and the Micro road alone
// (finder search, corners, format, sampling and decoding) on rendered symbols.
#include <memory>
#include <vector>

#include "CorpusCamera.h"
#include "RenderedSymbol.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"

namespace {

void BM_MicroQRCamera(benchmark::State& s) { vxbench::DecodeCamera(s, "QRMicro", NSVexilon::QRMicro); }
BENCHMARK(BM_MicroQRCamera)->Unit(benchmark::kMillisecond);

// The small clean frames (one symbol, a few hundred pixels across) with only Micro QR
// enabled: the Micro road's own cost per frame, without the other roads of a region.
void BM_MicroQRClean(benchmark::State& s) { vxbench::DecodeVariant(s, "QRMicro", "clean", NSVexilon::QRMicro); }
BENCHMARK(BM_MicroQRClean)->Unit(benchmark::kMillisecond);

// The Micro road on a rendered symbol of 4-pixel modules turned by 100 degrees (the
// format read in a turned orientation): the finder search over the symbol's box,
// then detection, sampling and decoding.
void BM_MicroQRRoad(benchmark::State& state, const char* fixture) {
    const RenderedSymbol symbol(fixture, 100.0f);
    NSVexilon::Config config;
    config.Enable(NSVexilon::QRMicro);
    for (auto _ : state) {
        const std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(symbol.region, symbol.image.get(), {128, 198, 58, 163, 93},
                                                        FINDER_QR, 2);
        int read = 0;
        for (const VXFinder& f : finders) {
            auto container = std::make_unique<QRContainer>(symbol.image.get(), f);
            container->config = &config;
            QR qr(container.get());
            read += qr.DecodeMicro();
        }
        if (read != 1) {
            state.SkipWithError("did not read the symbol");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_MicroQRRoad, M1, "microqr-m1-m0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MicroQRRoad, M2, "microqr-m2-M-m2")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MicroQRRoad, M3, "microqr-m3-L-m3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MicroQRRoad, M4, "microqr-m4-Q-m3")->Unit(benchmark::kMicrosecond);

}  // namespace
