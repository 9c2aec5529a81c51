// The whole decode road on camera-sized frames: the four-symbol timing frame at Normal
// and Fast speed, how the cost grows from 1280 x 720 to 3840 x 2160, the asynchronous
// road's throughput with the admission limit at the core count against one request at a
// time, what its submitting call costs the caller, and the peak heap one request needs. Where an argument is the admission limit,
// 1 keeps a request on its own thread and 2 (the default) lends it one helper. The corpus
// lies beside the project (shared/corpus) or where VEXILON_CORPUS points; without it the
// benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "BenchCorpus.h"
#include "core/VXImage.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "records/ConfigRegistry.h"

// Live and peak bytes of everything allocated through operator new in this program.
namespace {
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

void* Counted(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    const int64_t now = liveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                        static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Uncounted(void* p) {
    if (p == nullptr) return;
    liveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {
namespace decode_road_bench {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

Frame Load(const std::string& relative) {
    Frame f;
    int channels = 0;
    stbi_uc* pixels = stbi_load((CorpusFolder() + "/" + relative).c_str(), &f.width, &f.height, &channels, 1);
    if (pixels == nullptr) return Frame{};
    f.pixels.assign(pixels, pixels + static_cast<size_t>(f.width) * f.height);
    stbi_image_free(pixels);
    return f;
}

// A 1280 x 720 camera frame of a Code 128 symbol; tiled 3 x 3 it makes a 3840 x 2160
// frame of nine symbols, the same content per pixel.
Frame CameraFrame() { return Load("gen/Code128/01-alnum-camera.png"); }

Frame Tiled(const Frame& tile, int times) {
    Frame f;
    f.width = tile.width * times;
    f.height = tile.height * times;
    f.pixels.resize(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y)
        for (int t = 0; t < times; ++t)
            std::copy_n(tile.pixels.data() + static_cast<size_t>(y % tile.height) * tile.width, tile.width,
                        f.pixels.data() + static_cast<size_t>(y) * f.width + static_cast<size_t>(t) * tile.width);
    return f;
}

// The camera frame tiled times x times (1: the frame itself).
Frame ScaledCameraFrame(int times) {
    const Frame tile = CameraFrame();
    return times == 1 || tile.pixels.empty() ? tile : Tiled(tile, times);
}

NSVexilon::Config* ConfigFor(int speed, int maxResults) {
    static NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
    config->decodingSpeed = speed;
    config->maximumResultsCount = maxResults;
    return config;
}

// Decodes one frame the way a caller does: from a copy of the frame, which the library
// may change in place.
size_t DecodeOnce(NSVexilon::Config* config, const Frame& frame) {
    std::vector<uint8_t> copy = frame.pixels;
    return Vexilon::DecodeImageMemory(config, copy.data(), frame.width, frame.height).size();
}

int Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The admission limit for one benchmark, restored after it. A request holds one place;
// the places left lend the request's independent work to helper threads, so a limit of
// 1 measures one thread per request.
class AdmissionLimit {
public:
    explicit AdmissionLimit(int limit) : previous_(maxImageProcessingTasks.load()) {
        NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, limit);
    }
    ~AdmissionLimit() { NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, previous_); }

private:
    int previous_;
};

// Arguments: decoding speed (0 Fast, 1 Normal), admission limit.
void Frame4Codes(benchmark::State& state) {
    const Frame frame = Load("timing/frame-4codes.png");
    if (frame.pixels.empty()) return state.SkipWithError("no shared corpus");
    NSVexilon::Config* config = ConfigFor(static_cast<int>(state.range(0)), 4);
    AdmissionLimit limit(static_cast<int>(state.range(1)));
    size_t read = 0;
    for (auto _ : state) read = DecodeOnce(config, frame);
    state.counters["symbols_read"] = static_cast<double>(read);
}
BENCHMARK(Frame4Codes)
    ->ArgNames({"speed", "limit"})
    ->Args({NSVexilon::Normal, 1})
    ->Args({NSVexilon::Normal, 2})
    ->Args({NSVexilon::Fast, 1})
    ->Args({NSVexilon::Fast, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: 1 for the 1280 x 720 frame, 3 for the 3840 x 2160 one; admission limit.
void FrameScaling(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const Frame frame = ScaledCameraFrame(times);
    if (frame.pixels.empty()) return state.SkipWithError("no shared corpus");
    NSVexilon::Config* config = ConfigFor(NSVexilon::Normal, times * times);
    AdmissionLimit limit(static_cast<int>(state.range(1)));
    size_t read = 0;
    for (auto _ : state) read = DecodeOnce(config, frame);
    state.counters["symbols_read"] = static_cast<double>(read);
    state.counters["megapixels"] = static_cast<double>(frame.width) * frame.height / 1e6;
}
BENCHMARK(FrameScaling)
    ->ArgNames({"times", "limit"})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Args({1, 2})
    ->Args({3, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One request at a time on the calling thread: the single-request rate. Argument: the
// admission limit (1: the request's own thread only).
void SingleRequestRate(benchmark::State& state) {
    const Frame frame = CameraFrame();
    if (frame.pixels.empty()) return state.SkipWithError("no shared corpus");
    NSVexilon::Config* config = ConfigFor(NSVexilon::Normal, 1);
    AdmissionLimit limit(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DecodeOnce(config, frame));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SingleRequestRate)->ArgName("limit")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames per second of one request at a time on one thread, measured over `seconds`.
double OneThreadRate(NSVexilon::Config* config, const Frame& frame, double seconds) {
    AdmissionLimit limit(1);
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double elapsed = 0;
    do {
        benchmark::DoNotOptimize(DecodeOnce(config, frame));
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < seconds);
    return frames / elapsed;
}

// The asynchronous road with the admission limit at the core count, kept full: each
// iteration is a batch of 4 x cores frames, items per second is frames per second.
void AsyncAtAdmissionLimit(benchmark::State& state) {
    const Frame frame = CameraFrame();
    if (frame.pixels.empty()) return state.SkipWithError("no shared corpus");
    const int cores = Cores();
    NSVexilon::Config* config = ConfigFor(NSVexilon::Normal, 1);
    // The goal compares with cores x the rate of one request on one thread, measured in
    // the same run: a loaded machine slows both alike.
    const double single = OneThreadRate(config, frame, 1.0);
    const int previous = maxImageProcessingTasks.load();
    NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, cores);
    const int batch = 4 * cores;
    std::vector<std::vector<uint8_t>> copies(static_cast<size_t>(batch));
    std::mutex mutex;
    std::condition_variable done;
    int finished = 0;
    for (auto _ : state) {
        finished = 0;
        for (int i = 0; i < batch; ++i) {
            copies[static_cast<size_t>(i)] = frame.pixels;
            auto callback = [&](std::vector<BaseResult>, int) {
                std::lock_guard<std::mutex> lock(mutex);
                ++finished;
                done.notify_one();
            };
            // Refused while every admission place is taken: offer it again.
            while (Vexilon::DecodeImageMemoryAsync(config, copies[static_cast<size_t>(i)].data(), frame.width,
                                                   frame.height, callback, i, false) != 0) {
            }
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished == batch; });
    }
    // Wait until the last callbacks have given back their admission places.
    while (Vexilon::IsDecoderBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, previous);
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["cores"] = cores;
    state.counters["single_fps"] = single;
    // Frames per second over cores x the one-thread rate (goal: at least 0.75).
    state.counters["vs_cores_x_single"] =
        benchmark::Counter(static_cast<double>(state.iterations() * batch) / (cores * single),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(AsyncAtAdmissionLimit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// What the submitting call of the asynchronous road costs the caller's thread: the
// request's copies of the configuration and of the frame, the queueing and the start of
// a dispatcher. Only the call is timed; each request is decoded to its callback before
// the next is submitted, so no worker competes with the call. Argument: 1 for the
// 1280 x 720 frame, 3 for the 3840 x 2160 one.
void AsyncSubmission(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const Frame frame = ScaledCameraFrame(times);
    if (frame.pixels.empty()) return state.SkipWithError("no shared corpus");
    NSVexilon::Config* config = ConfigFor(NSVexilon::Fast, 1);
    AdmissionLimit limit(2);
    std::vector<uint8_t> pixels = frame.pixels;
    std::mutex mutex;
    std::condition_variable done;
    bool delivered = false;
    const auto callback = [&](std::vector<BaseResult>, int) {
        std::lock_guard<std::mutex> lock(mutex);
        delivered = true;
        done.notify_one();
    };
    for (auto _ : state) {
        delivered = false;
        const auto start = std::chrono::steady_clock::now();
        const int queued =
            Vexilon::DecodeImageMemoryAsync(config, pixels.data(), frame.width, frame.height, callback, 0, false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (queued != 0) return state.SkipWithError("refused");
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return delivered; });
    }
    while (Vexilon::IsDecoderBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.counters["megapixels"] = static_cast<double>(frame.width) * frame.height / 1e6;
}
BENCHMARK(AsyncSubmission)->Arg(1)->Arg(3)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

// Peak heap of one request above what was live before it, from an empty reuse pool: what
// a request needs, none of it served by buffers an earlier request left behind.
void PeakHeapPerRequest(benchmark::State& state) {
    const int times = static_cast<int>(state.range(0));
    const Frame frame = ScaledCameraFrame(times);
    if (frame.pixels.empty()) return state.SkipWithError("no shared corpus");
    NSVexilon::Config* config = ConfigFor(NSVexilon::Normal, times * times);
    std::vector<uint8_t> copy;
    int64_t worst = 0;
    for (auto _ : state) {
        copy = frame.pixels;
        VXImagePoolTrim();
        const int64_t before = liveBytes.load();
        peakBytes.store(before);
        benchmark::DoNotOptimize(Vexilon::DecodeImageMemory(config, copy.data(), frame.width, frame.height));
        worst = std::max(worst, peakBytes.load() - before);
    }
    state.counters["peak_heap_MB"] = static_cast<double>(worst) / (1 << 20);
    state.counters["frame_MB"] = static_cast<double>(frame.pixels.size()) / (1 << 20);
}
BENCHMARK(PeakHeapPerRequest)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace decode_road_bench
}  // namespace
