// Choosing a block's threshold, polarity, dot size and seed dot.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dotcode/BlockAnalyzer.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/DotImages.h"
#include "support/VectorTargets.h"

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

// The grey counts of the threshold search, a vector at a time, against the same counts
// pixel by pixel on every target: rectangles of every width around the vectors', rows
// that end right after the rectangle (a read past them is caught) or go on with other
// greys that must not count, rows wide enough and blocks tall enough to fill the byte
// counters, greys at the extremes, and thresholds at and beyond both ends of the grey
// scale.
TEST(BlockAnalyzer, GreyCountsMatchThePixelByPixelCounts) {
    struct Shape {
        int x0, width, height;
    } shapes[] = {{0, 1, 1},  {0, 3, 5},   {2, 15, 9},   {0, 16, 16}, {1, 17, 7},   {0, 31, 3},  {3, 32, 64},
                  {0, 33, 2}, {5, 48, 17}, {0, 63, 64},  {0, 64, 64}, {7, 64, 300}, {0, 65, 40}, {1, 80, 33},
                  {0, 4100, 2}, {9, 4111, 1}};
    const std::vector<int> edges = {-7, 0, 1, 2, 100, 127, 128, 129, 254, 255, 256, 257, 1000};
    std::mt19937 random(2024);
    std::vector<VXVectorTarget> targets = RunnableVectorTargets();
    targets.push_back(VXVectorTarget::Scalar);
    for (const Shape& shape : shapes)
        for (int pattern = 0; pattern < 5; ++pattern) {
            const int beyond = pattern % 3 == 0 ? 0 : pattern % 3 == 1 ? 5 : 70;  // readable past the rectangle
            const int readable = shape.x0 + shape.width + beyond;
            std::vector<std::vector<uint8_t>> pixels(static_cast<size_t>(shape.height));
            for (std::vector<uint8_t>& row : pixels) {
                row.resize(static_cast<size_t>(readable));
                for (uint8_t& v : row) {
                    const unsigned r = random();
                    const uint8_t extremes[] = {0, 1, 254, 255};
                    v = pattern == 0   ? static_cast<uint8_t>(r)
                        : pattern == 1 ? uint8_t{0}
                        : pattern == 2 ? uint8_t{255}
                        : pattern == 3 ? extremes[r % 4]
                                       : static_cast<uint8_t>(120 + r % 17);
                }
            }
            std::vector<const uint8_t*> rows;
            for (const std::vector<uint8_t>& row : pixels) rows.push_back(row.data());
            for (int count = 0; count <= VXGreyCounts::kMaxThresholds; ++count)
                for (int trial = 0; trial < 3; ++trial) {
                    int ts[VXGreyCounts::kMaxThresholds];
                    for (int k = 0; k < count; ++k)
                        ts[k] = trial == 0 ? edges[(k + count) % edges.size()]
                                           : static_cast<int>(random() % 280) - 10;
                    const bool range = trial != 1;
                    const int x1 = shape.x0 + shape.width - 1, y1 = shape.height - 1;
                    const VXGreyCounts slow = VXCountGreysScalar(rows.data(), shape.x0, 0, x1, y1, ts, count, range);
                    for (VXVectorTarget target : targets) {
                        VectorTargetScope scope(target);
                        const VXGreyCounts fast =
                            VXCountGreys(rows.data(), shape.x0, 0, x1, y1, readable, ts, count, range);
                        const std::string where = std::string(VXVectorTargetName(target)) + " width " +
                                                  std::to_string(shape.width) + " height " +
                                                  std::to_string(shape.height) + " pattern " + std::to_string(pattern) +
                                                  " thresholds " + std::to_string(count) + " trial " +
                                                  std::to_string(trial);
                        for (int k = 0; k < count; ++k)
                            ASSERT_EQ(fast.below[k], slow.below[k]) << where << " t " << ts[k];
                        ASSERT_EQ(fast.least, slow.least) << where;
                        ASSERT_EQ(fast.greatest, slow.greatest) << where;
                    }
                }
        }
}

// The counts themselves, on a block whose greys are known: 4 x 3 pixels of 0, 10, 200
// and 255 by column.
TEST(BlockAnalyzer, GreyCountsOfAKnownBlock) {
    const std::vector<uint8_t> row = {0, 10, 200, 255};
    const uint8_t* rows[] = {row.data(), row.data(), row.data()};
    const int ts[] = {-1, 0, 1, 11, 200, 201, 255, 256};
    const auto vector = [](const uint8_t* const* r, int x0, int y0, int x1, int y1, const int* t, int n, bool range) {
        return VXCountGreys(r, x0, y0, x1, y1, 4, t, n, range);
    };
    for (const std::function<VXGreyCounts(const uint8_t* const*, int, int, int, int, const int*, int, bool)>& count :
         {std::function<VXGreyCounts(const uint8_t* const*, int, int, int, int, const int*, int, bool)>(vector),
          std::function<VXGreyCounts(const uint8_t* const*, int, int, int, int, const int*, int, bool)>(
              VXCountGreysScalar)}) {
        const VXGreyCounts c = count(rows, 0, 0, 3, 2, ts, 8, true);
        EXPECT_EQ(std::vector<long long>(c.below, c.below + 8), (std::vector<long long>{0, 0, 3, 6, 6, 9, 9, 12}));
        EXPECT_EQ(c.least, 0);
        EXPECT_EQ(c.greatest, 255);
        // Columns 1 and 2 only; an empty rectangle counts nothing.
        const VXGreyCounts middle = count(rows, 1, 0, 2, 2, ts, 8, true);
        EXPECT_EQ(middle.least, 10);
        EXPECT_EQ(middle.greatest, 200);
        const VXGreyCounts none = count(rows, 2, 0, 1, 2, ts, 8, true);
        EXPECT_EQ(std::vector<long long>(none.below, none.below + 8), std::vector<long long>(8, 0));
    }
}

}  // namespace
