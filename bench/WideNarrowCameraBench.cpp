// The linear symbologies and DotCode decoded from the read-rate corpus's camera
// variant (1280 x 720 frames: perspective, 2 px modules, tilt, shading, blur, JPEG),
// through the decode entry point with only that symbology enabled: the time per image
// and how many of them were read. The corpus lies beside the project (shared/corpus)
// or where VEXILON_CORPUS points; without it the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "BenchCorpus.h"
#include "records/Config.h"
#include "engine/Vexilon.h"

namespace {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // The payload text, or its bytes where the manifest gives hex, and its other
    // readings.
    std::vector<std::string> accepted;
};

// The manifest's "hex:..." payloads as bytes; other payloads stay as they are.
std::string ExpectedPayload(const std::string& cell) {
    if (cell.compare(0, 4, "hex:") != 0) return cell;
    std::string bytes;
    for (size_t i = 4; i + 1 < cell.size(); i += 2) bytes += static_cast<char>(std::stoi(cell.substr(i, 2), nullptr, 16));
    return bytes;
}

// The camera images of one symbology with their expected texts.
std::vector<Frame> CameraFrames(const std::string& symbology) {
    std::vector<Frame> frames;
    const std::string gen = CorpusFolder() + "/gen/";
    std::ifstream manifest(gen + "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        if (cells.size() < 4 || cells[1] != symbology || cells[3] != "camera") continue;
        Frame f;
        int channels = 0;
        stbi_uc* pixels = stbi_load((gen + cells[0]).c_str(), &f.width, &f.height, &channels, 1);
        if (pixels == nullptr) continue;
        f.pixels.assign(pixels, pixels + static_cast<size_t>(f.width) * f.height);
        stbi_image_free(pixels);
        f.accepted.push_back(ExpectedPayload(cells[2]));
        // Other readings (UPC-E expanded, a check digit kept) are listed ' | ' apart.
        if (cells.size() > 4 && cells[4] != "-")
            for (size_t at = 0; at != std::string::npos;) {
                const size_t bar = cells[4].find(" | ", at);
                f.accepted.push_back(ExpectedPayload(cells[4].substr(at, bar == std::string::npos ? bar : bar - at)));
                at = bar == std::string::npos ? bar : bar + 3;
            }
        frames.push_back(std::move(f));
    }
    return frames;
}

void DecodeCamera(benchmark::State& state, const std::string& symbology, NSVexilon::DecoderType type) {
    const std::vector<Frame> frames = CameraFrames(symbology);
    if (frames.empty()) {
        state.SkipWithError("no camera images: the corpus is not beside the project");
        return;
    }
    NSVexilon::Config config;
    config.Enable(type);
    size_t images = 0, read = 0;
    for (auto _ : state) {
        for (const Frame& f : frames) {
            std::vector<uint8_t> pixels = f.pixels;
            const std::vector<BaseResult> results =
                Vexilon::DecodeImageMemory(&config, pixels.data(), f.width, f.height);
            for (const BaseResult& r : results)
                if (std::find(f.accepted.begin(), f.accepted.end(), r.textualData) != f.accepted.end() ||
                    std::find(f.accepted.begin(), f.accepted.end(),
                              std::string(r.binaryData.begin(), r.binaryData.end())) != f.accepted.end()) {
                    ++read;
                    break;
                }
            ++images;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(images));
    state.counters["images"] = static_cast<double>(frames.size());
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    state.counters["time/image"] =
        benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#define VX_CAMERA_BENCH(NAME)                                                                     \
    void BM_##NAME##Camera(benchmark::State& s) { DecodeCamera(s, #NAME, NSVexilon::NAME); } \
    BENCHMARK(BM_##NAME##Camera)->Unit(benchmark::kMillisecond);

VX_CAMERA_BENCH(Code39)
VX_CAMERA_BENCH(Code32)
VX_CAMERA_BENCH(Codabar)
VX_CAMERA_BENCH(Code93)
VX_CAMERA_BENCH(Code11)
VX_CAMERA_BENCH(Msi)
VX_CAMERA_BENCH(Code25)
VX_CAMERA_BENCH(IATA25)
VX_CAMERA_BENCH(Matrix25)
VX_CAMERA_BENCH(Datalogic25)
VX_CAMERA_BENCH(Interleaved25)
VX_CAMERA_BENCH(ITF14)
VX_CAMERA_BENCH(Telepen)
VX_CAMERA_BENCH(UpcA)
VX_CAMERA_BENCH(UpcE)
VX_CAMERA_BENCH(UpcE1)
VX_CAMERA_BENCH(Ean13)
VX_CAMERA_BENCH(Ean8)
VX_CAMERA_BENCH(Dotcode)

}  // namespace
