// Preprocessing pixel routines on one 1280 x 720 camera-sized frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/VXImage.h"
#include "core/VXKernels.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

// Each benchmark builds its synthetic frames and any derived input (a kernel, a blur, a half-size
// image) before the timed loop, repeats the routine under test, and reports its rate in pixels of
// the full-size frame. Where a routine returns a new image, the loop releases it at once, so that
// release is part of the measured time.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Frame {
    VXImage* image;
    Frame() : image(VXNewImage(kWidth, kHeight)) {
        // Bars over a shaded, textured background: realistic edge density.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int shade = 40 + 120 * x / kWidth + 40 * y / kHeight;
                // Brighter bars five pixels wide repeat every 15 pixels and move five pixels to
                // the left every 40 rows.
                const int bars = (x / 5 + y / 40) % 3 == 0 ? 50 : 0;
                // The cap is needed near the bottom right: a shade of 197 plus a bar (50) and the
                // largest texture value (10) makes 257, which the cast alone would wrap to 1.
                image->rows[y][x] = static_cast<uint8_t>(std::min(255, shade + bars + (x * 7 + y * 3) % 11));
            }
    }
    ~Frame() { VXReleaseImage(image); }
    // A copy would hold the same pointer, and both destructors would release the one image.
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

// Call it after the loop, when the iteration count is final. That count is 64 bits wide and comes
// first in the product; in plain int, 921600 pixels a pass would overflow after about 2330 passes.
void SetPixels(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

void BM_AutoLevels(benchmark::State& state) {
    // A low-contrast frame (range 60..180) that is stretched on every call; restoring
    // it is part of the measured time (one 0.9 MB copy).
    Frame frame;
    // The remainder folds the greys instead of scaling them: 198 becomes 60 + 77 = 137.
    for (int i = 0; i < kWidth * kHeight; ++i) frame.image->data[i] = static_cast<uint8_t>(60 + frame.image->data[i] % 121);
    Frame work;
    for (auto _ : state) {
        // The levels are written back over their own input, so without this copy later passes
        // would get an already stretched frame.
        VXCopyImage(frame.image, work.image);
        VXImageProcessing_SW_SIMD::AutoLevels(work.image, work.image, 250);
        benchmark::DoNotOptimize(work.image->data);
    }
    SetPixels(state);
}
BENCHMARK(BM_AutoLevels);

void BM_ScaleDown2x(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) VXReleaseImage(VXImageProcessing_SW_SIMD::ScaleDown2x(frame.image));
    SetPixels(state);
}
BENCHMARK(BM_ScaleDown2x);

void BM_ScaleUp2x(benchmark::State& state) {
    // Source of half size, so the result is the frame's size.
    Frame frame;
    VXImage* half = VXImageProcessing_SW_SIMD::ScaleDown2x(frame.image);
    for (auto _ : state) VXReleaseImage(VXImageProcessing_SW_SIMD::ScaleUp2x(half));
    VXReleaseImage(half);
    SetPixels(state);
}
BENCHMARK(BM_ScaleUp2x);

void BM_ApplyKernelToBuffer(benchmark::State& state) {
    Frame frame;
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight);
    // Benchmark arguments are integers, so sigma is given in quarters: 15 stands for 3.75.
    std::vector<float> kernel = VXMakeKernel(static_cast<float>(state.range(0)) / 4.0f, VXKernelGaussian, 1.0f, 0.004f);
    state.SetLabel(std::to_string(kernel.size()) + " taps");
    for (auto _ : state)
        VXImageProcessing_SW_SIMD::ApplyKernelToBuffer(frame.image->data, out.data(), kernel.data(), kWidth, kHeight,
                                                       static_cast<int>(kernel.size()));
    SetPixels(state);
}
BENCHMARK(BM_ApplyKernelToBuffer)->Arg(4)->Arg(15);  // sigma 1 (7 taps), 3.75 (19 taps)

void BM_ApplyKernelToBufferFast(benchmark::State& state) {
    Frame frame;
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight);
    // The same kernel as the previous benchmark makes for argument 4, so the two timings can be
    // compared directly.
    std::vector<float> kernel = VXMakeKernel(1.0f, VXKernelGaussian, 1.0f, 0.004f);
    for (auto _ : state)
        VXImageProcessing_SW_SIMD::ApplyKernelToBufferFast(frame.image->data, out.data(), kernel.data(), kWidth,
                                                           kHeight, static_cast<int>(kernel.size()));
    SetPixels(state);
}
BENCHMARK(BM_ApplyKernelToBufferFast);

void BM_ApplyGausToImage(benchmark::State& state) {
    // The pipeline's blur: sigma 30 made at one eighth of the size.
    Frame frame;
    Frame blur;
    for (auto _ : state) VXImageProcessing_SW::ApplyGausToImage(frame.image, blur.image, 30.0f, 0.004f);
    SetPixels(state);
}
BENCHMARK(BM_ApplyGausToImage);

void BM_IlluminationFix(benchmark::State& state) {
    Frame frame;
    Frame blur;
    // Blurred once, outside the loop, so that only the correction is timed.
    VXImageProcessing_SW::ApplyGausToImage(frame.image, blur.image, 30.0f, 0.004f);
    for (auto _ : state) VXReleaseImage(VXImageProcessing_SW::IlluminationFix(frame.image, blur.image));
    SetPixels(state);
}
BENCHMARK(BM_IlluminationFix);

void BM_CreateAnglesMagnitudes(benchmark::State& state) {
    Frame frame;
    Frame angles;
    Frame magnitudes;
    for (auto _ : state)
        VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(frame.image, angles.image, magnitudes.image, 1);
    SetPixels(state);
}
BENCHMARK(BM_CreateAnglesMagnitudes);

void BM_ARGBToGray(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    // The values repeat every 251 bytes, which is not a multiple of four, so each of the four
    // channels runs through all of 0 to 250.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 31 % 251);
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state)
        VXImageProcessing_SW::VXARGBToGray(pixels.data(), grey.data(), kWidth, kHeight, kWidth * 4, 0);
    SetPixels(state);
}
BENCHMARK(BM_ARGBToGray);

}  // namespace
