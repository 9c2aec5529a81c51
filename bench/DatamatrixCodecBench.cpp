// The Data Matrix codec from module grid to payload (placement, de-interleaving,
// Reed-Solomon, encodation) on zint symbols, clean and with damage the correction
// must repair; and the two samplers on a rendered image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/TransformationMatrix.h"
#include "core/VXImage.h"
#include "records/Config.h"
#include "support/Rasterizer.h"
#include "twod/DMVersion.h"
#include "twod/datamatrix/DatamatrixContainer.h"
#include "twod/datamatrix/DatamatrixDecoder.h"
#include "twod/datamatrix/GridMatrix.h"

namespace {

// Paints the modules as grey values, 20 for dark and 230 for light, so that the threshold of 128
// the benchmarks pass to GetCodewords separates them. The damage falls on rows 3, 6, 9 and so on,
// at columns 1, 6, 11 up to width - 2, leaving the first and last columns intact.
std::vector<float> Values(const ModuleMatrix& m, int damagedRows) {
    std::vector<float> v(static_cast<size_t>(m.width) * m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) v[static_cast<size_t>(y) * m.width + x] = m.At(x, y) ? 20.0f : 230.0f;
    // Every fifth module of some rows inside the symbol flipped: a scratch.
    for (int y = 1; y <= damagedRows; ++y)
        for (int x = 1; x < m.width - 1; x += 5) {
            // The row is not checked against the grid, so 3 * damagedRows must stay below
            // m.height.
            float& cell = v[static_cast<size_t>(y * 3) * m.width + x];
            cell = cell < 128.0f ? 230.0f : 20.0f;
        }
    return v;
}

// Runs the whole chain once per iteration from the same values. Building the grid, the container
// and the decoder is inside the loop and so part of the measured time.
void BM_DatamatrixCodec(benchmark::State& state, const char* fixture, int damagedRows) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    const std::vector<float> values = Values(m, damagedRows);
    NSVexilon::Config config;
    for (auto _ : state) {
        GridMatrix grid(m.width, m.height, values);
        std::vector<uint8_t> codewords = grid.GetCodewords(128.0f, 0, 0, 0, 0, 0, 0, 0);
        const DMVersion* size = VersionForDimensions(grid.width, grid.height, 1, nullptr);
        std::vector<DMDataBlock> blocks = DatamatrixContainer::GetDataBlocks(codewords, *size);
        DatamatrixContainer container;
        container.config = &config;
        DatamatrixDecoder decoder(&container);
        container.data = decoder.CorrectDataBlocks(blocks, codewords);
        // Empty data means the correction refused the blocks; the test comes first so that Decode
        // runs only on corrected codewords.
        if (container.data.empty() || decoder.Decode(container) != DatamatrixDecoder::kDecoded) {
            state.SkipWithError("did not decode");
            break;
        }
        benchmark::DoNotOptimize(container.result.textualData.data());
    }
}

BENCHMARK_CAPTURE(BM_DatamatrixCodec, s10x10, "dm-10x10", 0);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, s8x18, "dm-8x18", 0);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, c40_22x22, "dm-c40", 0);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, base256_72x72, "dm-base256", 0);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, s26x64, "dm-26x64", 0);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, s64x64, "dm-64x64", 0);
// On a grid 64 modules wide the scratch flips 13 modules (columns 1 to 61) in each of rows 3, 6, 9
// and 12, 52 in all.
BENCHMARK_CAPTURE(BM_DatamatrixCodec, s64x64_scratched, "dm-64x64", 4);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, s144x144, "dm-144x144", 0);
BENCHMARK_CAPTURE(BM_DatamatrixCodec, s144x144_scratched, "dm-144x144", 10);

// A counted grid that is no Data Matrix (a QR symbol's modules, as the grid analysis
// keeps a small counted grid whose fixed pattern failed): read, as the Data Matrix
// attempt reads it, at every rotation and offset into the size nearest above its count,
// plain and mirrored, each reading de-interleaved and refused by Reed-Solomon.
void BM_DatamatrixCountedReadingsOfOtherSymbol(benchmark::State& state, const char* fixture, int symbolSide) {
    const ModuleMatrix m = LoadDumpFixture(fixture);
    const std::vector<float> values = Values(m, 0);
    const DMVersion* size = VersionForDimensions(symbolSide, symbolSide, 1, nullptr);
    // A grid wider than symbolSide would leave the offset loops below empty, and the benchmark
    // would time no reading at all.
    if (size == nullptr || m.width != m.height || m.width > symbolSide) {
        state.SkipWithError("no Data Matrix size holds the block");
        return;
    }
    NSVexilon::Config config;
    DatamatrixContainer container;
    container.config = &config;
    DatamatrixDecoder decoder(&container);
    // Both buffers live outside the loops and are handed to every reading to be filled again,
    // unlike in BM_DatamatrixCodec, which takes new vectors each time.
    std::vector<uint8_t> codewords;
    std::vector<DMDataBlock> blocks;
    int64_t readings = 0;
    for (auto _ : state) {
        GridMatrix grid(m.width, m.height, values);
        // A 21-module grid in a 22-module size has offsets 0 and 1 on each axis, so one iteration
        // makes 4 rotations x 4 offsets x 2 mirrorings = 32 readings.
        for (int rotation = 0; rotation < 4; ++rotation)
            for (int x = 0; x <= symbolSide - m.width; ++x)
                for (int y = 0; y <= symbolSide - m.height; ++y)
                    for (int mirrored : {0, 1}) {
                        // One grid serves all the readings, so its size is set to the full symbol
                        // side before each; the counted size goes in separately as m.width and
                        // m.height.
                        grid.width = grid.height = symbolSide;
                        grid.GetCodewords(128.0f, 0, mirrored, m.width, m.height, rotation, x, y, codewords);
                        DatamatrixContainer::GetDataBlocks(codewords, *size, blocks);
                        if (!decoder.CorrectDataBlocks(blocks, codewords).empty()) {
                            state.SkipWithError("a reading passed Reed-Solomon");
                            return;
                        }
                        ++readings;
                    }
    }
    // kIsRate divides the total by the elapsed time, so the counter shows readings per second.
    state.counters["readings"] = benchmark::Counter(static_cast<double>(readings), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_DatamatrixCountedReadingsOfOtherSymbol, qr21_as_22x22, "qr-v1-Q-m2-byte", 22)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DatamatrixCountedReadingsOfOtherSymbol, qr25_as_26x26, "qr-v2-Q-m2-byte", 26)
    ->Unit(benchmark::kMicrosecond);

// Sampling one 64 x 64 symbol drawn 3 pixels a module, turned 8 degrees.
struct SampledSymbol {
    ModuleMatrix m = LoadDumpFixture("dm-64x64");
    GreyImage grey;
    // A view made over grey.pixels and released by the destructor, whose body runs before grey is
    // destroyed. The pixels must not be reallocated meanwhile, and a copy of this struct would
    // release the same pointer again.
    VXImage* image = nullptr;
    TransformationMatrix t;
    std::vector<VXPoint> top, right;
    Boundary2DResult boundary;

    SampledSymbol() {
        RenderOptions o;
        o.rotationDeg = 8.0f;
        grey = Render(m, o);
        image = VXNewImageView(grey.pixels.data(), grey.width, grey.height);
        VXPoint c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = grey.corners[k];
            // Moves from coordinates where a pixel's centre lies at .5 to ones where it lies on a
            // whole number; Centre makes the same shift, so the corners, the matrix and the edge
            // points agree.
            c[k].x -= 0.5f;
            c[k].y -= 0.5f;
            boundary.quad.corners[k] = c[k];
        }
        // In the matrix's module coordinates whole numbers are module centres, so 64 modules span
        // -0.5 to 63.5 and (0, 0) maps to the middle of the first module.
        const float w = m.width - 0.5f, h = m.height - 0.5f;
        t = quadrilateralToQuadrilateral(-0.5f, -0.5f, w, -0.5f, w, h, -0.5f, h, c[0].x, c[0].y, c[1].x, c[1].y,
                                         c[2].x, c[2].y, c[3].x, c[3].y);
        // MapModule counts from the symbol's edge instead, hence the added 0.5: these are the
        // centres of the top row, and below them those of the rightmost column.
        for (int x = 0; x < m.width; ++x) top.push_back(Centre(x + 0.5f, 0.5f));
        for (int y = 0; y < m.height; ++y) right.push_back(Centre(m.width - 0.5f, y + 0.5f));
        boundary.polarity = 0;
    }
    ~SampledSymbol() { VXReleaseImage(image); }
    VXPoint Centre(float x, float y) const {
        VXPoint p = grey.MapModule(x, y);
        p.x -= 0.5f;
        p.y -= 0.5f;
        return p;
    }
};

// The symbol is rendered once before the loop, so only the construction of the grid, which does
// the sampling, is timed.
void BM_DatamatrixPlainSampler(benchmark::State& state) {
    SampledSymbol s;
    for (auto _ : state) {
        GridMatrix grid(s.m.width, s.m.height, s.image, &s.t);
        benchmark::DoNotOptimize(grid.values.data());
    }
}
BENCHMARK(BM_DatamatrixPlainSampler);

// Samples the same image through the same matrix as the plain sampler, with the top and right
// module centres and the boundary as further input, so the two timings can be compared directly.
void BM_DatamatrixEdgeCorrectedSampler(benchmark::State& state) {
    SampledSymbol s;
    for (auto _ : state) {
        GridMatrix grid(s.m.width, s.m.height, s.image, &s.t, s.top, s.right, s.boundary, 0.0f, 0.0f, 128);
        benchmark::DoNotOptimize(grid.values.data());
    }
}
BENCHMARK(BM_DatamatrixEdgeCorrectedSampler);

}  // namespace
