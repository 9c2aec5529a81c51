// Choosing a block's threshold, polarity, dot size and seed dot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dotcode/BlockAnalyzer.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/DotImages.h"

namespace {

// The block at (64, 64) of a 192 x 192 image, away from the image's border.
BlockAnalyzer BlockAt64(DotImage& image) {
    BlockAnalyzer b;
    b.image = image.get();
    b.x0 = b.y0 = 64;
    b.x1 = b.y1 = 127;
    return b;
}

// `count` discs on a grid of `pitch` pixels starting near the block's corner.
void DiscGrid(DotImage& image, int count, float pitch, float diameter, uint8_t level, int supersample) {
    for (int i = 0; i < count; ++i)
        image.Disc(70.5f + (i % 6) * pitch, 70.5f + (i / 6) * pitch, diameter, level, supersample);
}

TEST(BlockAnalyzer, ThresholdsFromTheBlockOrTheDefaults) {
    DotImage image(192, 192, 200);
    image.Box(64, 64, 96, 128, 40);
    BlockAnalyzer inside = BlockAt64(image);
    inside.GetThresholds();
    EXPECT_EQ(inside.thresholds[2], 40);
    EXPECT_EQ(inside.thresholds[3], 200);
    EXPECT_EQ(inside.thresholds[1], 120);
    EXPECT_GE(inside.thresholds[0], 40);
    EXPECT_LT(inside.thresholds[0], 200);
    BlockAnalyzer outside = BlockAt64(image);
    outside.x0 = 160;
    outside.x1 = 223;
    outside.GetThresholds();
    EXPECT_EQ(std::vector<int>(outside.thresholds, outside.thresholds + 4), (std::vector<int>{128, 128, 0, 255}));

    // The range alone: the same mid-range, minimum and maximum, the threshold untouched.
    BlockAnalyzer range = BlockAt64(image);
    range.thresholds[0] = 77;
    range.GetGreyRange();
    EXPECT_EQ(std::vector<int>(range.thresholds, range.thresholds + 4), (std::vector<int>{77, 120, 40, 200}));
    BlockAnalyzer rangeOutside = outside;
    rangeOutside.thresholds[0] = 77;
    rangeOutside.GetGreyRange();
    EXPECT_EQ(std::vector<int>(rangeOutside.thresholds, rangeOutside.thresholds + 4),
              (std::vector<int>{77, 128, 0, 255}));
}

// Hard-edged discs: every threshold between the two grey levels sees the same share of
// dark pixels, which decides whether any threshold is tried at all. A share from 1 % to
// 3 % (a corner of a symbol in the block) is tried only when the others found nothing.
TEST(BlockAnalyzer, ThresholdsAreTriedOnlyWhenTheMinorityCouldBeDots) {
    struct Case {
        const char* label;
        int count;
        float diameter;
        bool darkDots;
        int expectKept;
    } cases[] = {
        {"0.9 % dark", 4, 3.5f, true, 0},  // 4 discs would do, but their share is below 1 %
        {"2 % dark", 4, 5, true, 4},
        {"6 % dark", 12, 5, true, 12},
        {"20 % dark", 36, 5.8f, true, 0},  // too many dark pixels for dots
        {"6 % light on dark", 12, 5, false, 12},
    };
    for (const Case& c : cases) {
        DotImage image(192, 192, c.darkDots ? 210 : 40);
        DiscGrid(image, c.count, c.count > 12 ? 9.0f : 10.0f, c.diameter, c.darkDots ? 40 : 210, 1);
        BlockAnalyzer block = BlockAt64(image);
        block.GetThresholds();
        DotsDetector detector(image.get());
        DotsDetectorConfig config;
        config.mode = -1;
        EXPECT_EQ(block.GetDotsWithAutomaticThreshold(detector, config), c.expectKept) << c.label;
        if (c.expectKept == 0) {
            EXPECT_EQ(block.dotScore, 0.0f) << c.label;
            continue;
        }
        for (const VXDot& d : block.dots) EXPECT_EQ(d.kind, c.darkDots ? 1 : 0) << c.label;
        EXPECT_EQ(config.mode, c.darkDots ? 1 : 0) << c.label;
        ASSERT_EQ(config.thresholds.size(), 1u) << c.label;
        EXPECT_EQ(block.dots[0].threshold, config.thresholds[0]) << c.label;
    }
}

TEST(BlockAnalyzer, PixelsBeyondTheFrameAreBackground) {
    // The working image repeats the frame's last column beyond it: a column of dots on the
    // frame's edge becomes dark stripes there, which are no image. Counted as such they
    // leave the block too dark for dots; with the frame's edge bounding the dots, they
    // count as the background, and the block keeps the dots it has without them.
    auto dotsOf = [](bool stripes, bool framed) {
        DotImage image(192, 192, 210);
        DiscGrid(image, 12, 6.0f, 5, 40, 1);  // columns 68 .. 103
        if (stripes) image.Box(120, 64, 128, 128, 40);
        if (framed) image.get()->frame.width = 120;
        BlockAnalyzer block = BlockAt64(image);
        block.frameEdge = framed;
        block.GetThresholds();
        DotsDetector detector(image.get());
        DotsDetectorConfig config;
        config.mode = -1;
        block.GetDotsWithAutomaticThreshold(detector, config);
        return block.dots;
    };
    const std::vector<VXDot> plain = dotsOf(false, false);
    ASSERT_GE(plain.size(), 4u);
    EXPECT_TRUE(dotsOf(true, false).empty());
    const std::vector<VXDot> framed = dotsOf(true, true);
    ASSERT_EQ(framed.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(framed[k].x, plain[k].x) << k;
        EXPECT_EQ(framed[k].y, plain[k].y) << k;
    }
}

// The left half holds dark dots on white, the right half light dots on black; one
// threshold sees both kinds and the majority wins.
TEST(BlockAnalyzer, TheMajorityPolarityNeedsFourDots) {
    struct Case {
        int dark, light;
        int expectKept;
        bool untouched;
    } cases[] = {{3, 2, 0, false}, {5, 4, 5, false}, {4, 5, 5, false}, {2, 2, 0, true}};
    for (const Case& c : cases) {
        DotImage image(192, 192, 220);
        image.Box(96, 0, 192, 192, 35);
        for (int i = 0; i < c.dark; ++i) image.Disc(72.5f, 70.5f + 12 * i, 6, 35);
        for (int i = 0; i < c.light; ++i) image.Disc(112.5f, 70.5f + 12 * i, 6, 220);
        BlockAnalyzer block = BlockAt64(image);
        VXDot sentinel;
        sentinel.x = -7;
        block.dots = {sentinel};
        DotsDetector detector(image.get());
        DotsDetectorConfig config;
        config.thresholds = {128};
        const std::string where = std::to_string(c.dark) + " dark, " + std::to_string(c.light) + " light";
        EXPECT_EQ(block.GetDots(detector, config), c.expectKept) << where;
        if (c.untouched) {
            ASSERT_EQ(block.dots.size(), 1u) << where;
            EXPECT_EQ(block.dots[0].x, -7.0f) << where;
            continue;
        }
        EXPECT_EQ(static_cast<int>(block.dots.size()), c.expectKept) << where;
        for (const VXDot& d : block.dots) EXPECT_EQ(d.kind, c.dark > c.light ? 1 : 0) << where;
    }
}

TEST(BlockAnalyzer, DotsOfAnotherSizeAreDropped) {
    DotImage image(192, 192, 220);
    DiscGrid(image, 8, 10, 5, 35, 4);
    image.Disc(100.5f, 110.5f, 11, 35);
    image.Disc(80.5f, 110.5f, 12, 35);
    BlockAnalyzer block = BlockAt64(image);
    DotsDetector detector(image.get());
    DotsDetectorConfig config;
    config.thresholds = {128};
    EXPECT_EQ(block.GetDots(detector, config), 8);
    for (const VXDot& d : block.dots) EXPECT_LT(d.size, 7.0f);
}

TEST(BlockAnalyzer, TheDotNearestTheCentreComesFirstAndScoresAddUp) {
    DotImage image(192, 192, 220);
    const float xs[] = {70.5f, 120.5f, 95.5f, 75.5f, 118.5f, 72.5f};
    const float ys[] = {70.5f, 74.5f, 96.5f, 119.5f, 121.5f, 96.5f};
    for (int i = 0; i < 6; ++i) image.Disc(xs[i], ys[i], 7, 30);
    BlockAnalyzer block = BlockAt64(image);
    DotsDetector detector(image.get());
    DotsDetectorConfig config;
    config.thresholds = {128};
    ASSERT_EQ(block.GetDots(detector, config), 6);
    EXPECT_NEAR(block.dots[0].x, 95.0f, 1.0f);
    EXPECT_NEAR(block.dots[0].y, 96.0f, 1.0f);
    float sum = 0;
    for (const VXDot& d : block.dots) sum += d.quality;
    EXPECT_FLOAT_EQ(block.dotScore, sum);
}

}  // namespace
