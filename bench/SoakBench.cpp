// Soak of both decode roads: frames of the read-rate corpus (every image of gen/, in
// manifest order, over and over) decoded from several threads at once, half of them
// through the synchronous entry point and half through the asynchronous queue. It
// counts the callbacks of every accepted asynchronous request (each must come exactly
// once) and samples the resident memory once a tenth of the frames is done; the growth
// after the first tenth (the warm-up) is reported.
//
//   VEXILON_SOAK_FRAMES   frames in all (default 100000)
//   VEXILON_SOAK_THREADS  decoding threads (default 8)
//   VEXILON_CORPUS        the corpus folder (default: shared/corpus beside the project)
//
// Run it alone: vexilon-bench --benchmark_filter=Soak. The ThreadSanitizer part is the
// same benchmark in a -DVEXILON_TSAN=ON build, with a tenth of the frames.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "BenchCorpus.h"
#include "engine/Vexilon.h"
#include "records/Config.h"

namespace {

struct SoakFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

std::vector<SoakFrame> LoadCorpus() {
    std::vector<SoakFrame> frames;
    const std::string root = CorpusFolder();
    std::ifstream manifest(root + "/gen/manifest.tsv");
    std::string line;
    std::getline(manifest, line);  // header
    while (std::getline(manifest, line)) {
        const std::string file = line.substr(0, line.find('\t'));
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load((root + "/gen/" + file).c_str(), &w, &h, &channels, 1);
        if (data == nullptr) continue;
        frames.push_back(SoakFrame{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h)});
        stbi_image_free(data);
    }
    return frames;
}

// Resident set size in bytes.
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

struct SoakCounts {
    std::atomic<long> next{0};       // the next frame to take
    std::atomic<long> done{0};       // frames finished (sync returned, async called back or refused)
    std::atomic<long> symbols{0};    // results of every frame
    std::atomic<long> refused{0};    // asynchronous requests refused after the retries
    std::atomic<long> pending{0};    // accepted asynchronous requests not yet called back
    std::unique_ptr<std::atomic<uint8_t>[]> calls;  // callbacks per asynchronous frame
    std::unique_ptr<std::atomic<uint8_t>[]> accepted;
};

void BM_SoakBothRoads(benchmark::State& state) {
    const long total = EnvNumber("VEXILON_SOAK_FRAMES", 100000);
    const int threads = static_cast<int>(EnvNumber("VEXILON_SOAK_THREADS", 8));
    const std::vector<SoakFrame> frames = LoadCorpus();
    if (frames.empty() || total < 10 || threads < 1) {
        state.SkipWithError("no corpus images (set VEXILON_CORPUS) or a bad frame or thread count");
        return;
    }
    NSVexilon::ConfigResponse created = NSVexilon::Config::Initialize();
    NSVexilon::Config* config = created.GetConfig();
    if (config == nullptr) {
        state.SkipWithError("no configuration");
        return;
    }
    NSVexilon::Config::SetGlobalOption(NSVexilon::MaxImageProcessingTasks, threads);

    for (auto _ : state) {
        SoakCounts counts;
        counts.calls.reset(new std::atomic<uint8_t>[static_cast<size_t>(total)]());
        counts.accepted.reset(new std::atomic<uint8_t>[static_cast<size_t>(total)]());
        std::vector<double> resident;  // after each tenth
        std::mutex residentMutex;

        // A line on standard error after every tenth, so that a long soak shows its course.
        const auto finished = [&] {
            const long done = ++counts.done;
            if (done % (total / 10) == 0) {
                std::lock_guard<std::mutex> lock(residentMutex);
                resident.push_back(ResidentBytes());
                std::fprintf(stderr, "soak: %ld of %ld frames, %ld symbols, resident %.1f MB\n", done, total,
                             counts.symbols.load(), resident.back() / 1e6);
            }
        };

        const auto worker = [&] {
            for (long i = counts.next++; i < total; i = counts.next++) {
                const SoakFrame& f = frames[static_cast<size_t>(i) % frames.size()];
                // Preprocessing works in place: every request decodes its own copy.
                auto pixels = std::make_shared<std::vector<uint8_t>>(f.pixels);
                if (i % 2 == 0) {
                    counts.symbols += static_cast<long>(
                        Vexilon::DecodeImageMemory(config, pixels->data(), f.width, f.height).size());
                    finished();
                    continue;
                }
                const auto callback = [&counts, &finished, total, pixels](std::vector<BaseResult> results, int id) {
                    counts.symbols += static_cast<long>(results.size());
                    if (id >= 0 && id < total) ++counts.calls[id];
                    --counts.pending;
                    finished();
                };
                // A full queue answers -1; the request is offered again a few times.
                bool queued = false;
                ++counts.pending;
                counts.accepted[i] = 1;
                for (int attempt = 0; attempt < 200 && !queued; ++attempt) {
                    queued = Vexilon::DecodeImageMemoryAsync(config, pixels->data(), f.width, f.height, callback,
                                                             static_cast<int>(i), false) == 0;
                    if (!queued) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                if (!queued) {
                    counts.accepted[i] = 0;
                    --counts.pending;
                    ++counts.refused;
                    finished();
                }
            }
        };

        const double start = ResidentBytes();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
        for (std::thread& t : pool) t.join();
        // The last callbacks may still be on their way.
        for (int wait = 0; wait < 6000 && counts.pending.load() > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        long lost = 0, doubled = 0, stray = 0;
        for (long i = 0; i < total; ++i) {
            const int c = counts.calls[i].load();
            if (counts.accepted[i].load() != 0) {
                lost += c == 0;
                doubled += c > 1;
            } else {
                stray += c != 0;
            }
        }
        double growth = 0.0;
        {
            std::lock_guard<std::mutex> lock(residentMutex);
            for (size_t k = 1; k < resident.size(); ++k)
                growth = std::max(growth, (resident[k] - resident[0]) / resident[0]);
            state.counters["rss_start_MB"] = start / 1e6;
            state.counters["rss_warm_MB"] = resident.empty() ? 0.0 : resident[0] / 1e6;
            state.counters["rss_end_MB"] = resident.empty() ? 0.0 : resident.back() / 1e6;
        }
        state.counters["frames"] = static_cast<double>(total);
        state.counters["symbols"] = static_cast<double>(counts.symbols.load());
        state.counters["refused"] = static_cast<double>(counts.refused.load());
        state.counters["lost"] = static_cast<double>(lost);
        state.counters["doubled"] = static_cast<double>(doubled + stray);
        state.counters["rss_growth_pct"] = 100.0 * growth;
        if (lost != 0 || doubled != 0 || stray != 0) state.SkipWithError("a callback was lost or came twice");
    }
}

BENCHMARK(BM_SoakBothRoads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
