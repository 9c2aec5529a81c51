// Aztec reading time: whole frames of the read-rate corpus's camera variant and its
// small clean images through the decode entry point, and the finder search with the
// Aztec decoder on a rendered symbol. The corpus is found under $VEXILON_CORPUS, else ../shared/corpus from the
// working directory (the project root of the main checkout).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <memory>

#include "CorpusCamera.h"
#include "core/VXRectangles.h"
#include "engine/FrameInput.h"
#include "engine/Vexilon.h"
#include "imaging/VXImageProcessing.h"
#include "records/PreprocessingOptions.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/VXBullseye.h"
#include "twod/VXCommon2D.h"
#include "twod/aztec/Aztec.h"

namespace {

struct Frame {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The frames, or none with the benchmark marked as skipped.
std::vector<Frame> CameraFrames(benchmark::State& state) {
    const char* env = std::getenv("VEXILON_CORPUS");
    const std::string root = env != nullptr ? env : "../shared/corpus";
    std::vector<Frame> frames;
    const struct {
        const char* folder;
        std::vector<const char*> names;
    } sets[] = {{"Aztec", {"01-text", "02-eci-utf8", "03-binary", "04-gs1", "05-sa", "06-sa"}},
                {"AztecCompact", {"01-text", "02-text", "03-numeric"}}};
    for (const auto& set : sets)
        for (const char* name : set.names) {
            const std::string path = root + "/gen/" + set.folder + "/" + name + "-camera.png";
            int w = 0, h = 0, channels = 0;
            unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 1);
            if (data == nullptr) continue;
            frames.push_back(Frame{path, w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h)});
            stbi_image_free(data);
        }
    if (frames.empty()) state.SkipWithError("corpus camera images not found: set VEXILON_CORPUS");
    return frames;
}

void EnableAztec(NSVexilon::Config& config) {
    config.Enable(NSVexilon::Aztec);
    config.Enable(NSVexilon::AztecCompact);
}

// One 1280 x 720 camera frame per iteration, cycling through the nine Aztec and
// Aztec Compact ones, with only the two Aztec symbologies enabled.
void BM_AztecCameraFrames(benchmark::State& state) {
    const std::vector<Frame> frames = CameraFrames(state);
    NSVexilon::Config config;
    EnableAztec(config);
    std::vector<uint8_t> pixels;
    size_t next = 0;
    for (auto _ : state) {
        const Frame& f = frames[next++ % frames.size()];
        state.PauseTiming();
        pixels = f.pixels;  // preprocessing works in place
        state.ResumeTiming();
        benchmark::DoNotOptimize(Vexilon::DecodeImageMemory(&config, pixels.data(), f.width, f.height));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AztecCameraFrames)->Unit(benchmark::kMillisecond);

// The corpus's clean images (one symbol, 100-700 px across) of one Aztec symbology,
// each through the decode entry point per iteration with only the two Aztec
// symbologies enabled: what the Aztec roads alone cost on a small frame.
void BM_AztecCleanImages(benchmark::State& state, const char* symbology) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CleanFrames(state, symbology);
    if (frames.empty()) return;
    NSVexilon::Config config;
    EnableAztec(config);
    vxbench::DecodeFrames(state, frames, config);
}
BENCHMARK_CAPTURE(BM_AztecCleanImages, full_range, "Aztec")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AztecCleanImages, compact, "AztecCompact")->Unit(benchmark::kMillisecond);

// The Aztec stage alone on the camera frames: preprocessing done beforehand, then the
// finder search and an Aztec decoder per bullseye on every candidate region at
// scales 1, 2 and 4, as the region dispatch calls them.
void BM_AztecCameraFinderAndDecoder(benchmark::State& state) {
    const std::vector<Frame> frames = CameraFrames(state);
    NSVexilon::Config config;
    EnableAztec(config);
    // The padded working images the engine makes, kept alive with their results.
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<VXImagePtr> working;
    std::vector<std::unique_ptr<VXImageProcessingResult>> processed;
    for (const Frame& f : frames) {
        pixels.push_back(f.pixels);
        VXImagePtr view = VXMakeFrameView(pixels.back().data(), f.width, f.height, config);
        working.push_back(VXMakeWorkingImage(view.get()));
        processed.emplace_back(
            VXImageProcessing::ProcessImage(working.back().get(), 0, VXPreprocessingOptionsFor(&config)));
    }
    size_t next = 0;
    for (auto _ : state) {
        VXImageProcessingResult& p = *processed[next++ % processed.size()];
        for (const VXRegion& original : p.regions) {
            if (original.kind == RegionKindWholeROI) continue;
            for (int level = 0; level < 3; ++level) {
                VXImage* image = p.set->fixed[level];
                if (image == nullptr) continue;
                VXRegion region = original;
                for (VXPoint& c : region.corners) {
                    c.x /= static_cast<float>(1 << level);
                    c.y /= static_cast<float>(1 << level);
                }
                VXUpdateRegionLimits(&region);
                std::vector<VXFinder> finders =
                    VXCommon2D::SearchForFinderPatternsInRegion(region, image, {128, 198, 58, 163, 93}, 3, 2);
                for (VXFinder& f : finders) {
                    if (f.kind != FINDER_AZTEC && f.kind != FINDER_AZTEC_COMPACT) continue;
                    Aztec aztec(image, &f, &config);
                    benchmark::DoNotOptimize(aztec.Decode());
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AztecCameraFinderAndDecoder)->Unit(benchmark::kMicrosecond);

// A fixture drawn at 3 px per module, viewed as a frame, and the region of the whole frame.
struct RenderedFrame {
    explicit RenderedFrame(const char* fixture) {
        RenderOptions o;
        o.moduleSize = 3.0f;
        const GreyImage g = Render(LoadDumpFixture(fixture), o);
        pixels = g.pixels;
        image = VXNewImageView(pixels.data(), g.width, g.height);
        region = RegionBox(0, 0, static_cast<float>(g.width - 1), static_cast<float>(g.height - 1), 1, 0.1f);
    }
    ~RenderedFrame() { VXReleaseImage(image); }
    RenderedFrame(const RenderedFrame&) = delete;
    RenderedFrame& operator=(const RenderedFrame&) = delete;

    std::vector<uint8_t> pixels;
    VXImage* image = nullptr;
    VXRegion region;
};

// The finder search over a 3 px per module symbol and the Aztec decoder on its
// bullseye, without preprocessing.
void BM_AztecFinderAndDecoder(benchmark::State& state, const char* fixture) {
    const RenderedFrame frame(fixture);
    VXImage* image = frame.image;
    const VXRegion& region = frame.region;
    NSVexilon::Config config;
    int decoded = 0;
    for (auto _ : state) {
        std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(region, image, {128, 198, 58, 163, 93}, 3, 2);
        for (VXFinder& f : finders) {
            if (f.kind != FINDER_AZTEC && f.kind != FINDER_AZTEC_COMPACT) continue;
            Aztec aztec(image, &f, &config);
            decoded += aztec.Decode();
        }
    }
    if (decoded != static_cast<int>(state.iterations())) state.SkipWithError("the symbol did not decode");
}
BENCHMARK_CAPTURE(BM_AztecFinderAndDecoder, compact_4_layers, "aztec-compact-4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AztecFinderAndDecoder, full_12_layers, "aztec-full-12")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AztecFinderAndDecoder, full_32_layers, "aztec-full-32")->Unit(benchmark::kMicrosecond);

// The bullseye checks of one centre as the finder search runs them: the shape at a
// row's threshold, its sweep 20 by 20 up and down from there over greys shared by the
// centre, and the full check with corner refinement at the working threshold.
void BM_AztecBullseyeChecks(benchmark::State& state, const char* fixture) {
    const RenderedFrame frame(fixture);
    VXImage* image = frame.image;
    const VXRegion& region = frame.region;
    const std::vector<VXFinder> finders =
        VXCommon2D::SearchForFinderPatternsInRegion(region, image, {128}, 3, 2);
    const VXFinder* found = nullptr;
    for (const VXFinder& f : finders)
        if (f.kind == FINDER_AZTEC || f.kind == FINDER_AZTEC_COMPACT) found = &f;
    if (found == nullptr) {
        state.SkipWithError("no bullseye found");
        return;
    }
    const bool compact = found->kind == FINDER_AZTEC_COMPACT;
    const int rings = compact ? 7 : 11;
    const float radius = (compact ? 7.0f : 9.0f) * found->moduleSize;
    int squares = 0;
    for (auto _ : state) {
        VXBullseyeGreys greys(image, found->x, found->y, 48, radius);
        for (int t = 8; t <= 248; t += 20)
            squares += VXBullseyeShape(found->x, found->y, 48, radius, rings, image, static_cast<float>(t), &greys) == 4;
        benchmark::DoNotOptimize(VXCheckBullseye(found->x, found->y, 48, radius, rings, image, 128.0f, &greys));
    }
    if (squares == 0) state.SkipWithError("the bullseye never read as a square");
}
BENCHMARK_CAPTURE(BM_AztecBullseyeChecks, compact_4_layers, "aztec-compact-4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AztecBullseyeChecks, full_12_layers, "aztec-full-12")->Unit(benchmark::kMicrosecond);

}  // namespace
