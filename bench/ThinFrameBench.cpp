// What thin frames cost: frames a few pixels across, as scanners that deliver one line
// and apps that crop the barcode area hand over, against frames 24 pixels across (the
// thinnest the localiser sees as a whole frame), through the decode entry point with
// every symbology enabled at Normal. Arguments: the kind (0 white, 1 grey noise, 2 a
// Code 128 symbol of 2-pixel modules in the middle of a white line), the pixels across,
// 0 for frames along the rows (long x across) or 1 down the columns (across x long), and
// the long side. Counters: ns_per_pixel, the time per frame over its pixels (compare
// each with the frame of 24 pixels of the same kind, long side and direction), and
// read, the symbols read per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/Vexilon.h"
#include "records/Config.h"
#include "support/Rasterizer.h"

namespace {
namespace thin_frame_bench {

enum Kind { kWhite = 0, kNoise = 1, kSymbol = 2 };

// The frame's rows, across x long; the symbol's middle rows centred along the line.
std::vector<uint8_t> Rows(int kind, int across, int length) {
    std::vector<uint8_t> rows(static_cast<size_t>(across) * static_cast<size_t>(length), 255);
    if (kind == kNoise) {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> grey(0, 255);
        for (uint8_t& v : rows) v = static_cast<uint8_t>(grey(random));
    } else if (kind == kSymbol) {
        RenderOptions o;
        o.moduleSize = 2.0f;
        o.barHeight = 30.0f;
        const GreyImage g = Render(LoadDumpFixture("code128-hello"), o);
        const int left = (length - g.width) / 2;
        const int top = (g.height - across) / 2;
        for (int y = 0; y < across; ++y)
            for (int x = 0; x < g.width; ++x)
                if (left + x >= 0 && left + x < length && top + y >= 0 && top + y < g.height)
                    rows[static_cast<size_t>(y) * length + left + x] = g.At(x, top + y);
    }
    return rows;
}

void BM_ThinFrame(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int across = static_cast<int>(state.range(1));
    const bool down = state.range(2) != 0;
    const int length = static_cast<int>(state.range(3));
    const std::vector<uint8_t> rows = Rows(kind, across, length);
    // Down the columns: the same pixels turned, the first row becoming the first column.
    std::vector<uint8_t> pixels = rows;
    if (down)
        for (int y = 0; y < across; ++y)
            for (int x = 0; x < length; ++x)
                pixels[static_cast<size_t>(x) * across + y] = rows[static_cast<size_t>(y) * length + x];
    const int width = down ? across : length;
    const int height = down ? length : across;

    static NSVexilon::Config* const defaults = NSVexilon::Config::Initialize().GetConfig();
    const std::unique_ptr<NSVexilon::Config> config = NSVexilon::Config::Snapshot(*defaults);
    size_t read = 0;
    for (auto _ : state) read += Vexilon::DecodeImageMemory(config.get(), pixels.data(), width, height).size();

    static const char* const kKinds[] = {"white", "noise", "symbol"};
    state.SetLabel(kKinds[kind]);
    const double frames = static_cast<double>(state.iterations());
    state.counters["read"] = static_cast<double>(read) / frames;
    // Pixels in thousand millions: the inverted rate is then in nanoseconds.
    state.counters["ns_per_pixel"] = benchmark::Counter(frames * static_cast<double>(width) * height / 1e9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThinFrame)
    ->ArgsProduct({{kWhite, kNoise, kSymbol}, {1, 2, 3, 5, 8, 12, 16, 23, 24}, {0, 1}, {4096}})
    ->ArgsProduct({{kWhite}, {1, 24}, {0, 1}, {20000, 200000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace thin_frame_bench
}  // namespace
