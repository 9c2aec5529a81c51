// What bounds the dot measurements of a frame (Dotcode::Decode states it), counted on
// the frames that make the most of them: a block's dot search meets the most candidates
// where its minority polarity comes in short runs on every scanned row and several
// thresholds take them, and a lattice search probes the most where a random checkerboard
// of dots, which looks like a symbol's data, covers the whole frame. And what one
// measurement costs where a black patch of a JPEG frame makes its threshold nearly black.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "dotcode/Dotcode.h"
#include "dotcode/DotImages.h"
#include "dotcode/DotsDetector.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "support/CountingSink.h"
#include "support/Rasterizer.h"
#include "support/Regions.h"

namespace {

// Dark pairs of pixels, 4 px apart, on the rows 2 mod 4: the rows the block analysis
// scans and its grey-range sample skips (so the thresholds around the whole range's
// middle are tried as well), in three greys (so that each threshold measures them
// anew), covering an eighth of the frame.
std::unique_ptr<DotImage> DarkPairs(int width, int height) {
    auto image = std::make_unique<DotImage>(width, height, 255);
    for (int y = 2; y < height; y += 4)
        for (int x = 1; x + 1 < width; x += 4) {
            const uint8_t grey = static_cast<uint8_t>(40 * ((x / 4 + y / 4) % 3));
            image->at(x, y) = image->at(x + 1, y) = grey;
        }
    return image;
}

// Dots of 3 px on a checkerboard lattice of 4 px cells, each there or not at random:
// more cells than the lattice search's 200 x 200 in both directions.
std::unique_ptr<DotImage> DotField(int width, int height) {
    auto image = std::make_unique<DotImage>(width, height, 230);
    std::mt19937 random(20251216);
    for (int j = 0; j * 4 < height; ++j)
        for (int i = 0; i * 4 < width; ++i)
            if ((i + j) % 2 == 0 && (random() & 1) != 0) image->Disc(i * 4 + 2.0f, j * 4 + 2.0f, 3.0f, 30);
    return image;
}

// Decode's work on the whole of `image` at `speed`, with the walks of a search stopped
// at `walkProbeLimit` probes.
DotcodeWork DecodeWork(DotImage& image, int speed, long walkProbeLimit, int& gridSearchBudget) {
    NSVexilon::Config config;
    config.decodingSpeed = speed;
    VXRegion region = RegionBox(0, 0, static_cast<float>(image.width()), static_cast<float>(image.height()), 1, 0.5f);
    VXUpdateRegionLimits(&region);
    region.kind = RegionKindWholeROI;
    CountingSink sink;
    Dotcode decode(image.get(), nullptr, &region, &config, 1, &sink);
    decode.walkProbeLimit = walkProbeLimit;
    decode.Decode();
    EXPECT_TRUE(decode.results.empty());
    gridSearchBudget = decode.container->gridSearchBudget;
    return decode.work;
}

TEST(DotcodeFrameWork, ABlockMeasuresNoMoreCandidatesThanItsMinorityPixelsMake) {
    std::unique_ptr<DotImage> image = DarkPairs(512, 384);
    for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
        int budget = 0;
        const DotcodeWork work = DecodeWork(*image, speed, Dotcode::kMaxWalkProbes, budget);
        const std::string at = "speed " + std::to_string(speed);
        // Eight thresholds take the pairs, 256 of them on a block's scanned rows.
        EXPECT_GE(work.mostBlockTests, 1500) << at;
        EXPECT_LE(work.mostBlockTests, Dotcode::kMaxBlockQualityTests) << at;
        EXPECT_LE(work.blockTests, work.blocks * Dotcode::kMaxBlockQualityTests) << at;
        EXPECT_LE(work.blocks, (512 / 64) * (384 / 64)) << at;
    }
}

TEST(DotcodeFrameWork, LatticeSearchesOverAWholeFrameOfDotsStayWithinTheirProbes) {
    std::unique_ptr<DotImage> image = DotField(840, 840);
    for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
        int budget = 0;
        const DotcodeWork work = DecodeWork(*image, speed, Dotcode::kMaxWalkProbes, budget);
        const std::string at = "speed " + std::to_string(speed);
        ASSERT_GE(work.searches, 1) << at;
        EXPECT_LE(work.searches, budget) << at;
        // The lattice grows over the whole of the search's cells (1.3 probes a cell).
        EXPECT_GE(work.mostWalkProbes, 15000) << at;
        EXPECT_LE(work.mostWalkProbes, Dotcode::kMaxWalkProbes) << at;
        EXPECT_LE(work.fillProbes, work.searches * Dotcode::kMaxFillProbes) << at;
        EXPECT_LE(work.edgeProbes, work.searches * Dotcode::kMaxEdgeProbes) << at;
        EXPECT_LE(work.latticeTests, work.Probes() * Dotcode::kMaxProbeQualityTests) << at;
        EXPECT_LE(work.mostBlockTests, Dotcode::kMaxBlockQualityTests) << at;
    }
}

// The walks of a search stop at their limit of probes, and the search ends there.
TEST(DotcodeFrameWork, TheWalksOfASearchStopAtTheirLimit) {
    std::unique_ptr<DotImage> image = DotField(840, 840);
    int budget = 0;
    const DotcodeWork work = DecodeWork(*image, NSVexilon::Normal, 2000, budget);
    ASSERT_GE(work.searches, 1);
    EXPECT_EQ(work.mostWalkProbes, 2000);
    EXPECT_LE(work.walkProbes, work.searches * 2000);
}

// A crop of a label frame saved as JPEG of quality 15: the bars of an Industrial 2 of 5
// under a black band, whose lower edge lies two rows above the second row of 64 px
// blocks. The grey-range sample of those blocks reads only the band and its ringing
// (greys 0 to 6 or 7), so the block analysis looks for light dots under a threshold of
// 3, and finds the ringing's specks. Every dot so measured searched its grey edge from
// float to float near 0 (872 million steps, seconds each: minutes for the crop).
TEST(DotcodeFrameWork, LightSpecksInABlackBandAreMeasuredUnderAThresholdNearBlack) {
    DotImage image(LoadImageFixture("bars-under-black-band-jpeg"));
    ASSERT_EQ(image.width(), 256);
    DotsDetector detector(image.get());
    DotsDetectorConfig config;  // the block analysis' scan of the second block of the second row
    config.x = 64;
    config.y = 64;
    config.width = 64;
    config.height = 64;
    config.thresholds = {3};
    config.mode = 0;
    detector.FindDots(config);
    EXPECT_GT(detector.qualityTests, 0);
    long tried = 0;
    VXDotEdge(0, 3, &tried);
    EXPECT_LE(tried, 32);

    // The whole frame through the entry point, with every symbology, at every speed:
    // nothing in it can be read (it holds a stretch of the symbol's middle).
    for (const int speed : {NSVexilon::Fast, NSVexilon::Normal, NSVexilon::Slow}) {
        NSVexilon::Config decode;
        for (NSVexilon::DecoderType t : decode.GetAvailableDecoders()) decode.Enable(t);
        decode.decodingSpeed = speed;
        std::vector<uint8_t> pixels(image.get()->data, image.get()->data + 256 * image.height());
        EXPECT_TRUE(Vexilon::DecodeImageMemory(&decode, pixels.data(), 256, image.height()).empty()) << speed;
    }
}

}  // namespace
