// QR reading time: the read-rate corpus's camera and clean frames through the decode
// entry point (time per image and how many were read), and the triplet road alone (finder search,
// detection, sampling and decoding) on rendered symbols.
#include <memory>
#include <vector>

#include "CorpusCamera.h"
#include "RenderedSymbol.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"

namespace {

void BM_QRCamera(benchmark::State& s) { vxbench::DecodeCamera(s, "QR", NSVexilon::QR); }
BENCHMARK(BM_QRCamera)->Unit(benchmark::kMillisecond);

// The small clean frames (one symbol, a few hundred pixels across) with only QR
// enabled: the QR roads' own cost per frame, without the other roads of a region.
void BM_QRClean(benchmark::State& s) { vxbench::DecodeVariant(s, "QR", "clean", NSVexilon::QR); }
BENCHMARK(BM_QRClean)->Unit(benchmark::kMillisecond);

// The triplet road on a rendered symbol of 4-pixel modules turned by 10 degrees: the
// finder search over the symbol's box, then detection, sampling and decoding.
void BM_QRTripletRoad(benchmark::State& state, const char* fixture) {
    const RenderedSymbol symbol(fixture, 10.0f);
    NSVexilon::Config config;
    config.Enable(NSVexilon::QR);
    for (auto _ : state) {
        std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(symbol.region, symbol.image.get(), {128, 198, 58, 163, 93},
                                                        FINDER_QR, 2);
        int read = 0;
        for (const VXFindersQR& triplet : VXCommon2D::GetQRFinderTriplets(&finders)) {
            auto container = std::make_unique<QRContainer>(symbol.image.get(), triplet);
            container->config = &config;
            QR qr(container.get());
            read += qr.DecodeStandard();
        }
        if (read != 1) {
            state.SkipWithError("did not read the symbol");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_QRTripletRoad, v2, "qr-v2-M-m1-alnum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRTripletRoad, v10, "qr-v10-Q-m2-byte")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRTripletRoad, v25, "qr-v25-L-m4-utf8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRTripletRoad, v40, "qr-v40-M-m5-eci11")->Unit(benchmark::kMillisecond);

}  // namespace
