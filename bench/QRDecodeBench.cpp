// The QR decoder on sampled module grids of zint symbols: clean, and with damage that
// the error correction must repair, from the smallest Micro QR to version 40.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/Rasterizer.h"
#include "twod/qr/QRContainer.h"
#include "twod/qr/QRDecoder.h"

namespace {

std::unique_ptr<QRContainer> Grid(const std::string& fixture, int damagedRows) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    auto c = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    const int n = m.width;
    c->dimension = n;
    c->isMicro = n <= 17 ? QRTypeMicro : QRTypeStandard;
    c->version = QRDecoder::Version_getProvisionalVersionForDimension(n);
    const int side = n == 11 ? 12 : n;
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b) c->moduleGrid[a][b] = a < n && b < n && m.At(a, b) ? 20 : 230;
    // Every fourth module of the last rows flipped: a scratch across the bottom.
    for (int b = n - damagedRows; b < n; ++b)
        for (int a = 0; a < n; a += 4) c->moduleGrid[a][b] ^= 0xFF;
    return c;
}

void BM_QRDecode(benchmark::State& state, const char* fixture, int damagedRows) {
    auto container = Grid(fixture, damagedRows);
    for (auto _ : state) {
        container->result = BaseResult();
        QRDecoder decoder(container.get());
        if (decoder.Decode() != 1) {
            state.SkipWithError("did not decode");
            break;
        }
        benchmark::DoNotOptimize(container->result.textualData.data());
    }
}

BENCHMARK_CAPTURE(BM_QRDecode, M1, "microqr-m1-m0", 0);
BENCHMARK_CAPTURE(BM_QRDecode, M4_Q, "microqr-m4-Q-m3", 0);
BENCHMARK_CAPTURE(BM_QRDecode, v2_H, "qr-v2-H-m3-kanji", 0);
BENCHMARK_CAPTURE(BM_QRDecode, v10_Q_bytes, "qr-v10-Q-m2-byte", 0);
BENCHMARK_CAPTURE(BM_QRDecode, v10_Q_bytes_scratched, "qr-v10-Q-m2-byte", 2);
BENCHMARK_CAPTURE(BM_QRDecode, v40_L_numeric, "qr-v40-L-m0-numeric", 0);
BENCHMARK_CAPTURE(BM_QRDecode, v40_H_scratched, "qr-v40-H-m7-structapp", 3);

}  // namespace
