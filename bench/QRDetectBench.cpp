// QR reading time: whole frames of the read-rate corpus's camera variant through the
// decode entry point, and the triplet road alone (finder search, detection, sampling
// and decoding) on rendered symbols. The corpus is found under $VEXILON_CORPUS, else
// ../shared/corpus from the working directory (the project root of the main checkout).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "engine/Vexilon.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"
#include "twod/VXCommon2D.h"
#include "twod/qr/QR.h"

namespace {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The nine QR camera frames, or none with the benchmark marked as skipped.
std::vector<Frame> CameraFrames(benchmark::State& state) {
    const char* env = std::getenv("VEXILON_CORPUS");
    const std::string root = env != nullptr ? env : "../shared/corpus";
    std::vector<Frame> frames;
    for (const char* name : {"01-url", "02-numeric", "03-kanji", "04-latin1", "05-eci-utf8", "06-binary", "07-gs1",
                             "08-sa", "09-sa"}) {
        const std::string path = root + "/gen/QR/" + name + "-camera.png";
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 1);
        if (data == nullptr) continue;
        frames.push_back(Frame{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h)});
        stbi_image_free(data);
    }
    if (frames.empty()) state.SkipWithError("corpus camera images not found: set VEXILON_CORPUS");
    return frames;
}

// One 1280 x 720 camera frame per iteration, cycling through the nine, with only QR
// enabled.
void BM_QRCameraFrames(benchmark::State& state) {
    const std::vector<Frame> frames = CameraFrames(state);
    NSVexilon::Config config;
    config.Enable(NSVexilon::QR);
    std::vector<uint8_t> pixels;
    size_t next = 0;
    for (auto _ : state) {
        if (frames.empty()) break;
        const Frame& f = frames[next++ % frames.size()];
        state.PauseTiming();
        pixels = f.pixels;  // preprocessing works in place
        state.ResumeTiming();
        benchmark::DoNotOptimize(Vexilon::DecodeImageMemory(&config, pixels.data(), f.width, f.height));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QRCameraFrames)->Unit(benchmark::kMillisecond);

// The triplet road on a rendered symbol of 4-pixel modules turned by 10 degrees: the
// finder search over the symbol's box, then detection, sampling and decoding.
void BM_QRTripletRoad(benchmark::State& state, const char* fixture) {
    RenderOptions o;
    o.moduleSize = 4.0f;
    o.rotationDeg = 10.0f;
    GreyImage g = Render(LoadDumpFixture(fixture), o);
    std::unique_ptr<VXImage, void (*)(VXImage*)> image(VXNewImageView(g.pixels.data(), g.width, g.height),
                                                        VXReleaseImage);
    VXRegion region = RegionBox(0, 0, static_cast<float>(g.width - 1), static_cast<float>(g.height - 1), 1, 0.1f);
    NSVexilon::Config config;
    config.Enable(NSVexilon::QR);
    for (auto _ : state) {
        std::vector<VXFinder> finders =
            VXCommon2D::SearchForFinderPatternsInRegion(region, image.get(), {128, 198, 58, 163, 93}, FINDER_QR, 2);
        int read = 0;
        for (const VXFindersQR& triplet : VXCommon2D::GetQRFinderTriplets(&finders)) {
            auto container = std::make_unique<QRContainer>(image.get(), triplet);
            container->config = &config;
            QR qr(container.get());
            read += qr.DecodeStandard();
        }
        if (read != 1) {
            state.SkipWithError("did not read the symbol");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_QRTripletRoad, v2, "qr-v2-M-m1-alnum")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRTripletRoad, v10, "qr-v10-Q-m2-byte")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRTripletRoad, v25, "qr-v25-L-m4-utf8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QRTripletRoad, v40, "qr-v40-M-m5-eci11")->Unit(benchmark::kMillisecond);

}  // namespace
