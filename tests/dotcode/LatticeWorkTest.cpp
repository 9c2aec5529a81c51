// What bounds the lattice work of a frame whose texture looks like dots. A lattice
// search measures its first two walks around the seed (a few hundred dots); only a
// lattice whose dots could be a symbol's is refined and gap-filled, which measures up to
// the whole lattice of cells a few times over. Two textures grow lattices over the whole
// frame otherwise: the blurred moire of fine turned lines, whose rows of blobs bend, and
// a square grid whose blobs lie every other cell, none next to another along the steps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dotcode/BlockAnalyzer.h"
#include "dotcode/BlockPass.h"
#include "dotcode/Dotcode.h"
#include "dotcode/DotImages.h"
#include "records/Config.h"
#include "support/CountingSink.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"

namespace {

// A crop of a blurred grid of 1 px lines at a 2 px pitch turned by 53 degrees
// (scripts/make-textures' grid-19), its few grey levels stretched over the whole range:
// a moire of blobs on a lattice of about 10 px.
std::unique_ptr<DotImage> MoireCrop() {
    return std::make_unique<DotImage>(LoadImageFixture("textures/moire-lines-2px-53deg"));
}

// A square grid of 2 px dark lines at a 7 px pitch, blurred by four passes of a 3 x 3
// box: the light squares between the lines pass for dots.
std::unique_ptr<DotImage> SquareGrid(int width, int height) {
    std::vector<double> g(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g[static_cast<size_t>(y) * width + x] = (x % 7 < 2 || y % 7 < 2) ? 40 : 200;
    auto blur = [&](int n, size_t stride, size_t lineStride, int lines) {
        std::vector<double> line(static_cast<size_t>(n));
        for (int l = 0; l < lines; ++l) {
            double* p = &g[static_cast<size_t>(l) * lineStride];
            for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = p[static_cast<size_t>(i) * stride];
            for (int i = 0; i < n; ++i)
                p[static_cast<size_t>(i) * stride] =
                    (line[static_cast<size_t>(i > 0 ? i - 1 : 0)] + line[static_cast<size_t>(i)] +
                     line[static_cast<size_t>(i + 1 < n ? i + 1 : n - 1)]) / 3.0;
        }
    };
    for (int pass = 0; pass < 4; ++pass) {
        blur(width, 1, static_cast<size_t>(width), height);
        blur(height, static_cast<size_t>(width), 1, width);
    }
    auto image = std::make_unique<DotImage>(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->at(x, y) = static_cast<uint8_t>(std::lround(g[static_cast<size_t>(y) * width + x]));
    return image;
}

// Every whole block of the frame analysed as the driver analyses it, those with enough
// dots to seed a search with the spectrum of their own pixels.
std::vector<BlockAnalyzer> Seeds(DotImage& image, int rays) {
    std::vector<BlockAnalyzer> seeds;
    for (BlockAnalyzer& b : AnalyseBlocks(image, rays)) {
        if (b.dots.size() < 5) continue;
        b.GetAnglesFFT(1);
        seeds.push_back(b);
    }
    return seeds;
}

// A search from every seed of each texture refuses its lattice having measured no more
// than its first walks take, and the decode of the frame, at every speed, no more than
// that for each search its budget allows. (Grown over the frame and gap-filled, these
// textures' lattices took up to 5,100 and 6,700 measurements per search, and 4,400 to
// 54,000 per decode.)
TEST(DotcodeLatticeWork, TexturesAreRefusedBeforeTheirLatticesGrowOverTheFrame) {
    // The refused searches here measure up to 960 dots.
    constexpr long kMaxPerSearch = 1500;
    struct Frame {
        const char* name;
        std::unique_ptr<DotImage> (*make)();
    } frames[] = {
        {"moire", [] { return MoireCrop(); }},
        {"square grid", [] { return SquareGrid(384, 384); }},
    };
    for (const Frame& f : frames)
        for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
            const std::string frame = std::string(f.name) + ", speed " + std::to_string(speed);
            std::unique_ptr<DotImage> image = f.make();
            ASSERT_NE(image->width(), 0) << frame;
            NSVexilon::Config config;
            config.decodingSpeed = speed;

            Dotcode searches(image->get(), nullptr, nullptr, &config, 1, nullptr);
            const std::vector<BlockAnalyzer> seeds = Seeds(*image, searches.container->dotSpeedValue);
            ASSERT_GE(seeds.size(), 10u) << frame;
            for (const BlockAnalyzer& seed : seeds) {
                const long before = searches.work.Probes();
                EXPECT_FALSE(searches.SearchGrid(seed.dots, seed.dotsInfo))
                    << frame << ", block " << seed.column << "," << seed.row;
                EXPECT_LE(searches.work.Probes() - before, kMaxPerSearch)
                    << frame << ", block " << seed.column << "," << seed.row;
            }

            VXRegion region =
                RegionBox(0, 0, static_cast<float>(image->width()), static_cast<float>(image->height()), 1, 0.5f);
            VXUpdateRegionLimits(&region);
            region.kind = RegionKindWholeROI;
            CountingSink sink;
            Dotcode decode(image->get(), nullptr, &region, &config, 1, &sink);
            decode.Decode();
            EXPECT_TRUE(decode.results.empty()) << frame;
            EXPECT_LE(decode.work.Probes(), kMaxPerSearch * decode.container->gridSearchBudget) << frame;
        }
}

}  // namespace
