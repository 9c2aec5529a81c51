// PDF417 codeword recognition on rendered zint symbols (every row sampled and matched
// against the pattern table) and bit-stream decoding of their corrected codewords.
#include <benchmark/benchmark.h>

#include <string>

#include "pdf417/PDFBitStream.h"
#include "support/PDF417Symbols.h"

namespace {

// Both benchmarks prepare their input once, before the timed loop, and then repeat a single
// decoding stage on it. The first lays out a rendered symbol and reads its codewords again on each
// pass; the second needs no picture and hands the data codewords of a fixture straight to the
// bit-stream decoder. Each stage must return 1: anything else ends the run with an error, so a
// failed read is not reported as a fast one.
void BM_PDFGetCodewords(benchmark::State& state, const char* fixture, float moduleSize, int speed) {
    RenderOptions options;
    options.moduleSize = moduleSize;
    options.blurSigma = 0.6f;
    pdf417test::Scene scene(fixture, options);
    scene.config.decodingSpeed = speed;
    scene.LayOutPDF417();
    for (auto _ : state) {
        if (scene.detector.GetCodewords(scene.preLocation, 0, -1) != 1) {
            state.SkipWithError("no matrix");
            break;
        }
        benchmark::DoNotOptimize(scene.container.codewords.data());
    }
    state.counters["codewords"] = static_cast<double>(scene.container.codewords.size());
}

BENCHMARK_CAPTURE(BM_PDFGetCodewords, hello_3px_normal, "pdf417-hello", 3.0f, 1);
BENCHMARK_CAPTURE(BM_PDFGetCodewords, cols8_ec8_2px_fast, "pdf417-cols8-ec8", 2.0f, 0);
BENCHMARK_CAPTURE(BM_PDFGetCodewords, cols8_ec8_2px_slow, "pdf417-cols8-ec8", 2.0f, 2);

void BM_PDFBitStream(benchmark::State& state, const char* fixture) {
    PDFContainer container;
    container.codewords = pdf417test::ReadFixture(fixture).data;
    for (auto _ : state) {
        // Each pass starts from an empty result, so nothing the previous pass left there reaches
        // the next.
        container.result = BaseResult();
        if (PDFBitStream::Decode(container) != 1) {
            state.SkipWithError("did not decode");
            break;
        }
        benchmark::DoNotOptimize(container.result.binaryData.data());
    }
}

BENCHMARK_CAPTURE(BM_PDFBitStream, text, "pdf417-text");
BENCHMARK_CAPTURE(BM_PDFBitStream, numeric_100_digits, "pdf417-numeric");
BENCHMARK_CAPTURE(BM_PDFBitStream, bytes_924, "pdf417-byte924");

}  // namespace
