// The DotCode search's fixed costs per region and scale: the front object's working
// record, dot detection over the blocks of a frame, the seed block's lattice test, and
// the region spectrum of the direct-part-marking angle; the whole attempt on the small
// clean frames of the corpus (where the corpus is found), read or refused; and those
// frames through the decode entry point, with every symbology or DotCode alone, and
// the camera frames of every symbology at Fast with DotCode alone (its share of them);
// and the quality test of the dots the blocks found.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "BenchCorpus.h"
#include "CorpusCamera.h"
#include "engine/Vexilon.h"
#include "core/VXRectangles.h"

#include "core/VXImage.h"
#include "dotcode/BlockAnalyzer.h"
#include "dotcode/Dotcode.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/VXDotsInfo.h"
#include "dotcode/VXFFT.h"
#include "support/Rasterizer.h"

namespace {

// A DotCode symbol of 47 x 32 modules at 5 px per module, 12 degrees, on a 640 x 480 frame.
struct Frame {
    GreyImage grey;
    VXImage* image = nullptr;
    Frame() {
        RenderOptions o;
        o.moduleSize = 5;
        o.rotationDeg = 12;
        o.dotDiameter = 0.8f;
        o.canvasWidth = 640;
        o.canvasHeight = 480;
        o.blurSigma = 0.6f;
        o.noiseSigma = 3;
        grey = Render(LoadDumpFixture("dotcode-text"), o);
        image = VXNewImageView(grey.pixels.data(), grey.width, grey.height);
    }
    ~Frame() { VXReleaseImage(image); }
};

std::vector<BlockAnalyzer> AnalyseBlocks(VXImage* image, int rays) {
    DotsDetector detector(image);
    DotsDetectorConfig config;
    config.width = image->width;
    config.height = image->height;
    config.rayCount = rays;
    std::vector<BlockAnalyzer> blocks;
    for (int row = 0; row < image->height / 64; ++row)
        for (int column = 0; column < image->width / 64; ++column) {
            BlockAnalyzer b;
            b.image = image;
            b.x0 = column * 64;
            b.y0 = row * 64;
            b.x1 = b.x0 + 63;
            b.y1 = b.y0 + 63;
            config.thresholds.clear();
            b.GetThresholds();
            b.GetDotsWithAutomaticThreshold(detector, config);
            blocks.push_back(b);
        }
    return blocks;
}

class NoSink : public VXResultSink {
public:
    void Accept(const BaseResult&) override {}
    size_t Count() const override { return 0; }
};

void BM_DotcodeFrontObject(benchmark::State& state) {
    NSVexilon::Config config;
    VXRegion region;
    NoSink sink;
    for (auto _ : state) {
        Dotcode dotcode(nullptr, nullptr, &region, &config, 1, &sink);
        benchmark::DoNotOptimize(dotcode.container);
    }
}
BENCHMARK(BM_DotcodeFrontObject);

// Every 64 x 64 block of the frame (70 blocks), by ray count (Fast, Normal, Slow).
void BM_DotDetectionAllBlocks(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) benchmark::DoNotOptimize(AnalyseBlocks(frame.image, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DotDetectionAllBlocks)->Arg(7)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

// The seed block's spectrum: 0 of the block's pixels, 1 of its dots drawn as discs.
void BM_SeedBlockSpectrum(benchmark::State& state) {
    VXFFTInitTables();
    Frame frame;
    std::vector<BlockAnalyzer> blocks = AnalyseBlocks(frame.image, 12);
    BlockAnalyzer* seed = &blocks[0];
    for (BlockAnalyzer& b : blocks)
        if (b.dots.size() > seed->dots.size()) seed = &b;
    const int pixels = state.range(0) == 0 ? 1 : 0;
    for (auto _ : state) {
        seed->GetAnglesFFT(pixels);
        benchmark::DoNotOptimize(seed->dotsInfo);
    }
}
BENCHMARK(BM_SeedBlockSpectrum)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The region angle of the direct-part-marking mode on a square of 32, 64 or 128 px.
void BM_RegionDotsInfo(benchmark::State& state) {
    Frame frame;
    const float side = static_cast<float>(state.range(0) * 3);
    VXRegion region;
    const float xs[4] = {320 - side / 2, 320 + side / 2, 320 + side / 2, 320 - side / 2};
    const float ys[4] = {240 - side / 2, 240 - side / 2, 240 + side / 2, 240 + side / 2};
    for (int i = 0; i < 4; ++i) {
        region.corners[i].x = xs[i];
        region.corners[i].y = ys[i];
    }
    for (auto _ : state) benchmark::DoNotOptimize(VXGetRegionDotsInfo(region, *frame.image));
}
BENCHMARK(BM_RegionDotsInfo)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

// A prediction of the lattice search that missed its dot and lies on the background:
// the prediction and the eight positions around it, each under three thresholds.
void BM_MissedPredictionRemeasure(benchmark::State& state) {
    Frame frame;
    DotsDetectorConfig config;
    config.width = frame.image->width;
    config.height = frame.image->height;
    config.minQuality = 0.6f;
    DotsDetector::SetThresholds(config, 128);
    int thresholds[3] = {128, 140, 116};
    for (auto _ : state) {
        float x = 24.0f, y = 24.0f, size = 4.0f;
        int threshold = 128;
        benchmark::DoNotOptimize(DotsDetector::GetDotQualityT(config, frame.image, 1, thresholds, 3, threshold, 0.5f, x,
                                                              y, size, 1.0f));
    }
}
BENCHMARK(BM_MissedPredictionRemeasure)->Unit(benchmark::kNanosecond);

// The quality test of real dots: every dot the block analysis of the rendered frame
// found, measured again where it was first proposed (its rounded centre and size) under
// its threshold, with 12 rays; the walks refused near the image's border (0) or ending at
// the frame's edge (1).
void BM_DotQualityOfFoundDots(benchmark::State& state) {
    Frame frame;
    std::vector<VXDot> dots;
    for (const BlockAnalyzer& b : AnalyseBlocks(frame.image, 12)) dots.insert(dots.end(), b.dots.begin(), b.dots.end());
    DotsDetectorConfig config;
    config.width = frame.image->width;
    config.height = frame.image->height;
    config.rayCount = 12;
    config.frameEdge = state.range(0) != 0;
    for (auto _ : state)
        for (const VXDot& d : dots) {
            float x = std::round(d.x), y = std::round(d.y), size = std::round(d.size);
            benchmark::DoNotOptimize(DotsDetector::GetDotQuality(config, frame.image, d.kind, d.threshold,
                                                                 size < 8.0f ? 0.5f : 1.0f, x, y, size));
        }
    state.counters["dots"] = static_cast<double>(dots.size());
}
BENCHMARK(BM_DotQualityOfFoundDots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One DotCode attempt over the whole of a small clean corpus frame at Normal speed:
// 0 and 1 are read, 2 to 4 are read and corrected but hold data this decoder refuses.
void BM_DotcodeSmallCleanFrame(benchmark::State& state) {
    static const char* const kNames[5] = {"01-text", "02-gs1", "03-eci-utf8", "04-sa", "05-sa"};
    const std::string folder = CorpusFolder();
    if (folder.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    const std::string path = folder + "/gen/Dotcode/" + kNames[state.range(0)] + "-clean.png";
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 1);
    if (pixels == nullptr) {
        state.SkipWithError("image missing");
        return;
    }
    std::vector<uint8_t> grey(pixels, pixels + static_cast<size_t>(width) * height);
    stbi_image_free(pixels);
    VXImage* image = VXNewImageView(grey.data(), width, height);
    NSVexilon::Config config;
    VXRegion region;
    const float xs[4] = {0, static_cast<float>(width - 1), static_cast<float>(width - 1), 0};
    const float ys[4] = {0, 0, static_cast<float>(height - 1), static_cast<float>(height - 1)};
    for (int i = 0; i < 4; ++i) {
        region.corners[i].x = xs[i];
        region.corners[i].y = ys[i];
    }
    VXUpdateRegionLimits(&region);
    NoSink sink;
    VXFFTInitTables();
    for (auto _ : state) {
        Dotcode dotcode(image, nullptr, &region, &config, 1, &sink);
        dotcode.Decode();
        benchmark::DoNotOptimize(dotcode.results);
    }
    VXReleaseImage(image);
}
BENCHMARK(BM_DotcodeSmallCleanFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The clean DotCode frame range(0) (in the order above) through the decode entry
// point at Normal with every symbology enabled: the padded working image, both scales,
// and the other roads that look at the frame.
void BM_DotcodeCleanFrameDecode(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CorpusFrames("Dotcode", "clean");
    if (static_cast<size_t>(state.range(0)) >= frames.size()) {
        state.SkipWithError("no clean DotCode images: the corpus is not beside the project");
        return;
    }
    static NSVexilon::Config* const defaults = NSVexilon::Config::Initialize().GetConfig();
    const std::unique_ptr<NSVexilon::Config> config = NSVexilon::Config::Snapshot(*defaults);
    config->decodingSpeed = NSVexilon::Normal;
    vxbench::DecodeFrames(state, {frames[static_cast<size_t>(state.range(0))]}, *config);
}
BENCHMARK(BM_DotcodeCleanFrameDecode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The five clean DotCode frames with DotCode alone enabled, at Normal.
void BM_DotcodeOnlyCleanFrames(benchmark::State& state) {
    vxbench::DecodeVariant(state, "Dotcode", "clean", NSVexilon::Dotcode);
}
BENCHMARK(BM_DotcodeOnlyCleanFrames)->Unit(benchmark::kMillisecond);

// Every camera frame of the corpus (all symbologies) at Fast with DotCode alone enabled:
// what DotCode adds to a Fast decode of frames that mostly hold other symbols.
void BM_DotcodeOnlyCameraFramesFast(benchmark::State& state) {
    const std::vector<vxbench::CameraFrame> frames = vxbench::CameraFrames("");
    if (frames.empty()) {
        state.SkipWithError("no camera images: the corpus is not beside the project");
        return;
    }
    NSVexilon::Config config;
    config.Enable(NSVexilon::Dotcode);
    config.decodingSpeed = NSVexilon::Fast;
    vxbench::DecodeFrames(state, frames, config);
}
BENCHMARK(BM_DotcodeOnlyCameraFramesFast)->Unit(benchmark::kMillisecond);

}  // namespace
