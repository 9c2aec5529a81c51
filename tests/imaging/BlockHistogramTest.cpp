#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ImageHelpers.h"
#include "imaging/BarcodeRegions.h"
#include "support/VectorTargets.h"

namespace {


// `pixels` pixels of magnitude `magnitude` whose angle byte is `bin`.
struct Energy {
    int bin;
    int magnitude;
    int pixels;
};

// One block at (row 1, col 1) of a 3 x 3 grid, origin (x0, y0) = (5, 7); the other
// blocks hold strong pixels that must not leak into it.
struct BlockImages {
    ImagePtr angles, magnitudes;
    static constexpr int kX0 = 5, kY0 = 7;

    explicit BlockImages(const std::vector<Energy>& energies) {
        const int w = kX0 + 3 * kBlock, h = kY0 + 3 * kBlock;
        angles.reset(VXNewImage(w, h));
        magnitudes.reset(VXNewImage(w, h));
        for (int i = 0; i < w * h; ++i) {
            angles->data[i] = 7;
            magnitudes->data[i] = 200;
        }
        int next = 0;
        for (int y = 0; y < kBlock; ++y) {
            for (int x = 0; x < kBlock; ++x) {
                const int at = (kY0 + kBlock + y) * w + kX0 + kBlock + x;
                angles->data[at] = 0;
                magnitudes->data[at] = 0;
            }
        }
        for (const Energy& e : energies) {
            for (int k = 0; k < e.pixels; ++k, ++next) {
                const int y = next / kBlock, x = next % kBlock;
                const int at = (kY0 + kBlock + y) * w + kX0 + kBlock + x;
                angles->data[at] = static_cast<uint8_t>(e.bin);
                magnitudes->data[at] = static_cast<uint8_t>(e.magnitude);
            }
        }
    }

    VXdataOfBlocks Block(int* maxMagnitude) {
        return BarcodeRegions::GetAngleHistogramAndBlockData(angles.get(), magnitudes.get(), kBlock, 1, 1, kY0, kX0,
                                                             maxMagnitude);
    }
};

struct HistogramCase {
    const char* name;
    std::vector<Energy> energies;
    int type;
    int angle;
    int angle2;
    float peak;
    float peak2;
};

class BlockHistogram : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(BlockHistogram, TypeAnglesAndPeaks) {
    const HistogramCase& c = GetParam();
    BlockImages images(c.energies);
    int maxMagnitude = 0;
    const VXdataOfBlocks b = images.Block(&maxMagnitude);
    EXPECT_EQ(b.type, c.type);
    EXPECT_EQ(b.angle, c.angle);
    EXPECT_EQ(b.angle2, c.angle2);
    EXPECT_FLOAT_EQ(b.peak, c.peak);
    EXPECT_FLOAT_EQ(b.peak2, c.peak2);
    EXPECT_EQ(b.inMerged1D, 0);
}

// The empty threshold at block size 12 is 3.06 * 144 = 440.64. One bin of energy E
// smooths to 0.4 E at the bin and 0.3 E beside it; bin 0 is left out of the total.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockHistogram,
    ::testing::Values(
        HistogramCase{"NoEnergy", {}, BLOCK_EMPTY, 18, 27, 0.0f, 0.0f},
        HistogramCase{"MagnitudeNineCountsNowhere", {{5, 9, 144}}, BLOCK_EMPTY, 18, 27, 0.0f, 0.0f},
        // Strong pixels whose angle byte lies outside the bins: read, yet described as
        // the flat block that is never read.
        HistogramCase{"StrongPixelsOutsideTheBinsCountNowhere", {{36, 200, 144}}, BLOCK_EMPTY, 18, 27, 0.0f, 0.0f},
        // E = 700 in bin 0: T = 420, empty. In bin 1: T = 490; in bin 5: T = 700.
        HistogramCase{"Bin0TotalIsSixTenths", {{0, 100, 7}}, BLOCK_EMPTY, 18, 27, 280.0f, 0.0f},
        HistogramCase{"Bin1TotalIsSevenTenths", {{1, 100, 7}}, BLOCK_TEXTURED, 19, 28, 280.0f, 0.0f},
        HistogramCase{"Bin35TotalIsSevenTenths", {{35, 100, 7}}, BLOCK_TEXTURED, 17, 26, 280.0f, 0.0f},
        HistogramCase{"InnerBinTotalIsWhole", {{5, 100, 7}}, BLOCK_TEXTURED, 23, 32, 280.0f, 0.0f},
        HistogramCase{"OneDirectionIs1D", {{5, 200, 10}}, BLOCK_1D, 23, 32, 800.0f, 0.0f},
        // Equal peaks: the main peak is the lowest bin, the second the first met from main + 9.
        HistogramCase{"TiesKeepFirst", {{2, 100, 5}, {14, 100, 5}, {20, 100, 5}}, BLOCK_TEXTURED, 20, 32, 200.0f,
                      200.0f},
        // Main peak 20 searches 29..35 then 0..11: bin 30 is met before bin 3.
        HistogramCase{"SecondPeakRangeWraps", {{20, 200, 10}, {3, 100, 5}, {30, 100, 5}}, BLOCK_2D, 2, 12, 800.0f,
                      200.0f},
        // Bin 14 lies 6 bins from the main peak 20, outside 29..11: the weaker bin 10 is the
        // second peak, and bin 14's energy keeps the block from being 2-D.
        HistogramCase{"SecondPeakOutsideRangeIgnored", {{20, 200, 10}, {14, 200, 5}, {10, 50, 5}}, BLOCK_1D, 2, 28,
                      800.0f, 100.0f},
        // Strong crossing directions: 2-D is tested before 1-D.
        HistogramCase{"CrossingIs2DBefore1D", {{4, 200, 10}, {22, 100, 10}}, BLOCK_2D, 22, 4, 800.0f, 400.0f},
        // The same shape with P = 240 < 250 falls back to textured (1-D needs 500).
        HistogramCase{"Weak2DIsTextured", {{4, 60, 10}, {22, 30, 10}}, BLOCK_TEXTURED, 22, 4, 240.0f, 120.0f},
        // Energy everywhere: no peak stands out.
        HistogramCase{"SpreadIsTextured",
                      {{0, 50, 4}, {3, 50, 4}, {6, 50, 4}, {9, 50, 4}, {12, 50, 4}, {15, 50, 4},
                       {18, 50, 4}, {21, 50, 4}, {24, 50, 4}, {27, 50, 4}, {30, 50, 4}, {33, 50, 4}},
                      BLOCK_TEXTURED, 18, 27, 80.0f, 80.0f}),
    [](const ::testing::TestParamInfo<HistogramCase>& info) { return std::string(info.param.name); });

TEST(BlockHistogramMagnitude, MaxMagnitudeOnlyGrows) {
    BlockImages images({{5, 100, 7}, {6, 9, 3}});
    int maxMagnitude = 0;
    images.Block(&maxMagnitude);
    EXPECT_EQ(maxMagnitude, 100);
    maxMagnitude = 250;
    images.Block(&maxMagnitude);
    EXPECT_EQ(maxMagnitude, 250);
}

// Flat pixels are passed over eight at a time: one pixel just above the floor, or one of
// 128 and more, anywhere among seven at the floor still counts.
TEST(BlockHistogramMagnitude, OnePixelAboveTheFloorAmongEightCounts) {
    struct Case {
        std::vector<Energy> energies;
        int strongest;
    };
    const Case cases[] = {
        {{{5, 9, 7}, {5, 10, 1}}, 10},
        {{{5, 10, 1}, {5, 9, 7}}, 10},
        {{{5, 9, 3}, {6, 130, 1}, {5, 9, 4}}, 130},
        {{{5, 9, 8}, {5, 9, 3}, {7, 11, 1}}, 11},  // past the last whole group of eight
        {{{5, 9, 12}}, 0},
    };
    for (const Case& c : cases) {
        BlockImages images(c.energies);
        int maxMagnitude = 0;
        images.Block(&maxMagnitude);
        EXPECT_EQ(maxMagnitude, c.strongest);
    }
}

TEST(BlockHistogramMagnitude, BinOutsideRangeIsIgnored) {
    BlockImages images({{5, 100, 7}, {200, 255, 20}});
    int maxMagnitude = 0;
    const VXdataOfBlocks b = images.Block(&maxMagnitude);
    EXPECT_EQ(maxMagnitude, 100);
    EXPECT_FLOAT_EQ(b.peak, 280.0f);
}

// A block's description and the strongest magnitude it adds depend on which bin each
// magnitude falls in, never on where in the block a pixel lies: blocks of random pixels
// (flat, at the floor, strong, of 128 and more, some with bins outside the range) give
// the same description when their pixels are shuffled, and the strongest magnitude is
// the largest among the pixels above the floor that have a bin.
TEST(BlockHistogramMagnitude, DescriptionAndStrongestFollowThePixelsNotTheirPlaces) {
    const int values[] = {0, 0, 0, 5, 9, 10, 11, 20, 64, 127, 128, 129, 200, 255};
    std::mt19937 rng(5);
    for (int blockSize : {7, 12, 24}) {
        for (int trial = 0; trial < 60; ++trial) {
            const int n = blockSize * blockSize;
            const int outsideEvery = trial % 3 == 0 ? 0 : 5 + trial % 20;  // some blocks have only real bins
            std::vector<int> bins(static_cast<size_t>(n)), mags(static_cast<size_t>(n));
            int strongest = 0;
            for (int i = 0; i < n; ++i) {
                const bool outside = outsideEvery > 0 && static_cast<int>(rng() % static_cast<unsigned>(outsideEvery)) == 0;
                bins[static_cast<size_t>(i)] = outside ? 36 + static_cast<int>(rng() % 220u) : static_cast<int>(rng() % 36u);
                mags[static_cast<size_t>(i)] = values[rng() % (sizeof values / sizeof values[0])];
                if (!outside && mags[static_cast<size_t>(i)] > 9) strongest = std::max(strongest, mags[static_cast<size_t>(i)]);
            }
            std::vector<int> order(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
            std::shuffle(order.begin(), order.end(), rng);
            auto describe = [&](bool shuffled, int* maxMagnitude) {
                auto pixel = [&](const std::vector<int>& v) {
                    return [&, shuffled](int x, int y) {
                        const int i = y * blockSize + x;
                        return v[static_cast<size_t>(shuffled ? order[static_cast<size_t>(i)] : i)];
                    };
                };
                ImagePtr angles = MakeImage(blockSize, blockSize, pixel(bins));
                ImagePtr magnitudes = MakeImage(blockSize, blockSize, pixel(mags));
                return BarcodeRegions::GetAngleHistogramAndBlockData(angles.get(), magnitudes.get(), blockSize, 0, 0,
                                                                     0, 0, maxMagnitude);
            };
            int inPlace = 0, moved = 0;
            const VXdataOfBlocks a = describe(false, &inPlace);
            const VXdataOfBlocks b = describe(true, &moved);
            SCOPED_TRACE("block " + std::to_string(blockSize) + " trial " + std::to_string(trial));
            EXPECT_EQ(inPlace, strongest);
            EXPECT_EQ(moved, strongest);
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.angle, b.angle);
            EXPECT_EQ(a.angle2, b.angle2);
            EXPECT_EQ(a.peak, b.peak);
            EXPECT_EQ(a.peak2, b.peak2);
        }
    }
}

struct GridCase {
    const char* name;
    int width, height, blockSize;
    bool hasRoi;
    NSVexilon::Rect roi;
    BlockGrid expected;  // x0, y0, rows, cols, blockSize
};

class BlockGridLayout : public ::testing::TestWithParam<GridCase> {};

TEST_P(BlockGridLayout, OriginAndCounts) {
    const GridCase& c = GetParam();
    NSVexilon::Rect roi = c.roi;
    const BlockGrid g = BarcodeRegions::MakeBlockGrid(c.width, c.height, c.blockSize, c.hasRoi ? &roi : nullptr);
    EXPECT_EQ(g.x0, c.expected.x0);
    EXPECT_EQ(g.y0, c.expected.y0);
    EXPECT_EQ(g.rows, c.expected.rows);
    EXPECT_EQ(g.cols, c.expected.cols);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockGridLayout,
    ::testing::Values(GridCase{"NoRoi", 100, 50, 12, false, {}, {0, 0, 4, 8, 12}},
                      GridCase{"WholeRoi", 100, 50, 12, true, {0, 0, 100, 100}, {0, 0, 4, 8, 12}},
                      GridCase{"PartialRoi", 100, 50, 12, true, {10, 20, 50, 50}, {10, 10, 2, 4, 12}},
                      GridCase{"RoiSmallerThanABlock", 100, 50, 12, true, {99, 99, 1, 1}, {99, 49, 0, 0, 12}},
                      GridCase{"ImageSmallerThanABlock", 11, 50, 12, false, {}, {0, 0, 4, 0, 12}},
                      // Not a number falls back to the default; the rest is clamped like
                      // the configuration's region of interest.
                      GridCase{"NotANumberIsWhole", 100, 50, 12, true, {kNaN, kNaN, kNaN, kNaN}, {0, 0, 4, 8, 12}},
                      GridCase{"OutOfRangeIsClamped", 100, 50, 12, true, {-20, 50, 300, 80}, {0, 25, 2, 8, 12}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(BlockGridLayoutBounds, EveryBlockLiesInsideTheImage) {
    const NSVexilon::Rect rois[] = {{0, 0, 100, 100}, {33.3f, 12.7f, 66.7f, 87.3f}, {50, 50, 50, 50},
                                    {0.1f, 0.1f, 99.9f, 99.9f}, {98.9f, 1.1f, 1.1f, 98.9f}};
    for (int size = 12; size <= 400; size += 7) {
        for (NSVexilon::Rect roi : rois) {
            const BlockGrid g = BarcodeRegions::MakeBlockGrid(size, size + 5, 12, &roi);
            EXPECT_LE(g.x0 + g.cols * 12, size);
            EXPECT_LE(g.y0 + g.rows * 12, size + 5);
            EXPECT_GE(g.x0, 0);
            EXPECT_GE(g.y0, 0);
        }
    }
}

// A row of blocks is described from its columns' strongest magnitudes, a vector at a
// time, the blocks with none above the floor without counting: every block must get
// the description (and the strongest magnitude) of the one-block function, on every
// target, whatever the block size, grid origin and number of blocks per row. Frames are
// mostly flat, with lone strong pixels (at the floor, just above it, with bins outside
// the range) scattered so that they fall on every column and row of a block.
TEST(BlockRowDescriptions, EqualTheOneBlockDescriptionsOnEveryTarget) {
    struct Layout {
        int width, height, blockSize;
        NSVexilon::Rect roi;
    };
    const Layout layouts[] = {
        {1300, 40, 12, {0, 0, 100, 100}},     // more blocks than one pass of the column maxima
        {1290, 30, 12, {1.3f, 5, 97, 90}},    // an odd origin and a part-pass at the end
        {203, 50, 24, {3, 7, 90, 90}},        // the coarsest level's block size
        {141, 47, 7, {0, 0, 100, 100}},       // rows of 7: no group of eight
        {1100, 9, 3, {0, 0, 100, 100}},       // narrow blocks, many per pass
        {2100, 1050, 1030, {0, 0, 100, 100}}, // a block wider than the column buffer
    };
    const int magnitudes[] = {0, 0, 0, 9, 10, 11, 20, 127, 128, 200, 255};
    std::vector<VXVectorTarget> targets = RunnableVectorTargets();
    targets.push_back(VXVectorTarget::Scalar);
    std::mt19937 rng(11);
    for (const Layout& l : layouts) {
        for (int density : {0, 1, 30, 400}) {  // strong pixels per thousand
            ImagePtr angles = MakeImage(l.width, l.height, [&](int, int) {
                return (rng() % 50u) == 0 ? 36 + static_cast<int>(rng() % 220u) : static_cast<int>(rng() % 36u);
            });
            ImagePtr mags = MakeImage(l.width, l.height, [&](int, int) {
                if (static_cast<int>(rng() % 1000u) >= density) return static_cast<int>(rng() % 10u);
                return magnitudes[rng() % (sizeof magnitudes / sizeof magnitudes[0])];
            });
            NSVexilon::Rect roi = l.roi;
            const BlockGrid grid = BarcodeRegions::MakeBlockGrid(l.width, l.height, l.blockSize, &roi);
            ASSERT_GT(grid.rows * grid.cols, 0);
            for (VXVectorTarget target : targets) {
                SCOPED_TRACE(std::string(VXVectorTargetName(target)) + " width " + std::to_string(l.width) +
                             " block " + std::to_string(l.blockSize) + " density " + std::to_string(density));
                VectorTargetScope scope(target);
                int oneByOne = 3, byRow = 3;
                std::vector<VXdataOfBlocks> row(static_cast<size_t>(grid.cols));
                for (int r = 0; r < grid.rows; ++r) {
                    BarcodeRegions::GetBlockRowData(angles.get(), mags.get(), grid, r, row.data(), &byRow);
                    for (int c = 0; c < grid.cols; ++c) {
                        const VXdataOfBlocks want = BarcodeRegions::GetAngleHistogramAndBlockData(
                            angles.get(), mags.get(), l.blockSize, r, c, grid.y0, grid.x0, &oneByOne);
                        const VXdataOfBlocks& got = row[static_cast<size_t>(c)];
                        ASSERT_EQ(got.type, want.type) << "row " << r << " col " << c;
                        ASSERT_EQ(got.angle, want.angle) << "row " << r << " col " << c;
                        ASSERT_EQ(got.angle2, want.angle2) << "row " << r << " col " << c;
                        ASSERT_EQ(got.peak, want.peak) << "row " << r << " col " << c;
                        ASSERT_EQ(got.peak2, want.peak2) << "row " << r << " col " << c;
                        ASSERT_EQ(got.inMerged1D, want.inMerged1D);
                    }
                    ASSERT_EQ(byRow, oneByOne) << "row " << r;
                }
            }
        }
    }
}

// A block's description the plain way, from its pixels: the magnitude sums of the bins,
// smoothed (0.75, 1, 0.75) / 2.5 in doubles, the first largest bin by a scan, the total
// of bins 1 to 35 in order, the second peak by a scan of the bins 45 to 135 degrees on,
// all indices taken round the circle.
VXdataOfBlocks PlainDescription(const std::vector<int>& bins, const std::vector<int>& mags, int blockSize) {
    long long sums[VX_kAngleBins] = {};
    for (size_t i = 0; i < bins.size(); ++i)
        if (mags[i] > 9 && bins[i] >= 0 && bins[i] < VX_kAngleBins) sums[bins[i]] += mags[i];
    const auto round36 = [](int i) { return ((i % VX_kAngleBins) + VX_kAngleBins) % VX_kAngleBins; };
    float s[VX_kAngleBins];
    for (int i = 0; i < VX_kAngleBins; ++i)
        s[i] = static_cast<float>(
            (0.75 * static_cast<double>(sums[round36(i - 1)]) + static_cast<double>(sums[i]) +
             0.75 * static_cast<double>(sums[round36(i + 1)])) /
            2.5);
    const auto at = [&](int i) { return s[round36(i)]; };
    float P = s[0], T = 0.0f;
    int p = 0;
    for (int i = 1; i < VX_kAngleBins; ++i) {
        T += s[i];
        if (s[i] > P) {
            P = s[i];
            p = i;
        }
    }
    const float R = T - P - at(p - 1) - at(p + 1) - at(p - 2) - at(p + 2);
    float Q = at(p + 9);
    int q = round36(p + 9);
    for (int i = p + 10; i <= p + 27; ++i)
        if (at(i) > Q) {
            Q = at(i);
            q = round36(i);
        }
    VXdataOfBlocks b;
    if (3.06f * blockSize * blockSize >= T) {
        b.type = BLOCK_EMPTY;
    } else {
        const int u = (P >= 500.0f && P >= 0.17f * T) ? BLOCK_1D : BLOCK_TEXTURED;
        const float R2 = (R - Q - at(q - 1) - at(q + 1) - at(q - 2) - at(q + 2) - at(p - 3) - at(p + 3) - at(q - 3) -
                          at(q + 3)) /
                         22.0f;
        b.type = Q >= 0.1f * P && P + Q >= 0.09f * T && 0.2f * Q > std::max(0.0f, R2) && P >= 250.0f ? BLOCK_2D : u;
    }
    b.angle = round36(p + 18);
    b.peak = P;
    b.angle2 = round36(q + 18);
    b.peak2 = Q;
    return b;
}

// The description the block routines give, bit for bit the plain one: random blocks,
// blocks whose bins tie (the first largest must win, for both peaks, wherever the ties
// stand), blocks of one bin, blocks of every type, and a block whose smoothed sums pass
// 2^24.
TEST(BlockHistogramMagnitude, DescriptionEqualsThePlainComputation) {
    const int values[] = {0, 5, 9, 10, 11, 20, 64, 127, 128, 200, 255};
    std::mt19937 rng(29);
    int types[4] = {};
    for (int trial = 0; trial < 1500; ++trial) {
        const int blockSize = trial == 0 ? 130 : (trial % 3 == 0 ? 24 : trial % 7 == 0 ? 7 : 12);
        const int n = blockSize * blockSize;
        const int style = trial % 5;
        const int period = 1 + static_cast<int>(rng() % 6);   // tied bins
        const int offset = static_cast<int>(rng() % 36u);
        const int strong = values[rng() % (sizeof values / sizeof values[0])];
        std::vector<int> bins(static_cast<size_t>(n)), mags(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (trial == 0) {
                bins[k] = i % 2 == 0 ? 3 : 21;
                mags[k] = 255;
            } else if (style == 0) {  // anything
                bins[k] = rng() % 40u == 0 ? 36 + static_cast<int>(rng() % 200u) : static_cast<int>(rng() % 36u);
                mags[k] = values[rng() % (sizeof values / sizeof values[0])];
            } else if (style == 1) {  // equal sums in bins `period` apart
                bins[k] = (offset + (i % period) * (36 / period)) % 36;
                mags[k] = strong;
            } else if (style == 2) {  // one bin, a little noise
                bins[k] = rng() % 10u == 0 ? static_cast<int>(rng() % 36u) : offset;
                mags[k] = rng() % 10u == 0 ? static_cast<int>(rng() % 30u) : strong;
            } else if (style == 3) {  // two directions at right angles, some flat
                bins[k] = i % 2 == 0 ? offset : (offset + 9 + static_cast<int>(rng() % 19u)) % 36;
                mags[k] = rng() % 3u == 0 ? 0 : strong;
            } else {  // a few pixels above the floor
                bins[k] = static_cast<int>(rng() % 36u);
                mags[k] = rng() % 25u == 0 ? strong : static_cast<int>(rng() % 10u);
            }
        }
        // The block alone, or at the left of a wider image whose other columns hold
        // strong pixels that must not count.
        const int width = blockSize + (trial % 2 == 0 ? 20 : 0);
        const auto pixel = [&](const std::vector<int>& block, int outside) {
            return [&block, blockSize, outside](int x, int y) {
                return x < blockSize ? block[static_cast<size_t>(y * blockSize + x)] : (outside + x) % 256;
            };
        };
        ImagePtr angles = MakeImage(width, blockSize, pixel(bins, 7));
        ImagePtr magnitudes = MakeImage(width, blockSize, pixel(mags, 200));
        int most = 0;
        const VXdataOfBlocks got =
            BarcodeRegions::GetAngleHistogramAndBlockData(angles.get(), magnitudes.get(), blockSize, 0, 0, 0, 0, &most);
        const VXdataOfBlocks want = PlainDescription(bins, mags, blockSize);
        SCOPED_TRACE("trial " + std::to_string(trial) + " block " + std::to_string(blockSize) + " style " +
                     std::to_string(style));
        ASSERT_EQ(got.type, want.type);
        ASSERT_EQ(got.angle, want.angle);
        ASSERT_EQ(got.angle2, want.angle2);
        ASSERT_EQ(got.peak, want.peak);
        ASSERT_EQ(got.peak2, want.peak2);
        ++types[got.type == BLOCK_EMPTY ? 0 : got.type == BLOCK_TEXTURED ? 1 : got.type == BLOCK_1D ? 2 : 3];
    }
    // Every type was met.
    for (int count : types) EXPECT_GT(count, 10);
}

}  // namespace
