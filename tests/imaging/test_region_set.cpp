#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/ScanLine.h"
#include "imaging/VXImageProcessing.h"
#include "records/PreprocessingOptions.h"
#include "support/Points.h"
#include "support/Regions.h"

namespace {

// An image set with only a source view and grey levels: the localiser finds nothing,
// so the list holds exactly the regions the settings force.
struct GreySet {
    std::vector<uint8_t> pixels;
    VXImagesSet set;
    GreySet(int w, int h, float top = 0.0f, float height = 100.0f) : pixels(static_cast<size_t>(w) * (h + 3), 128) {
        set.sourceView = VXNewImageView(pixels.data(), w, h);
        set.sourceView->roi[1] = top;
        set.sourceView->roi[3] = height;
        set.grey[0] = VXNewImage(w, h);
        set.grey[1] = VXNewImage(w / 2, h / 2);
        set.grey[2] = VXNewImage(w / 4, h / 4);
    }
};

std::vector<VXRegion> RegionsOf(GreySet& g, const NSVexilon::Config& config) {
    return VXImageProcessing::VXGetRegionsFromImageSet(&g.set, 2, VXPreprocessingOptionsFor(&config));
}

TEST(RegionSet, WholeRegionOfInterestWhenTheSettingsNeedIt) {
    struct Row {
        bool datamatrix;
        int dpmMode;
        int speed;
        bool dotcode;
        bool code128;
        bool whole;
    };
    const Row rows[] = {
        {true, 0, NSVexilon::Normal, false, false, false},
        {true, 0, NSVexilon::Slow, false, false, true},
        {true, 1, NSVexilon::Normal, false, false, true},
        {true, 2, NSVexilon::Normal, false, false, true},  // any direct-part-marking mode
        {false, 1, NSVexilon::Slow, false, false, false},
        {false, 0, NSVexilon::Normal, true, true, true},
    };
    for (const Row& r : rows) {
        GreySet g(400, 300);
        NSVexilon::Config config;
        if (r.datamatrix) config.Enable(NSVexilon::Datamatrix);
        if (r.dotcode) config.Enable(NSVexilon::Dotcode);
        if (r.code128) config.Enable(NSVexilon::Code128);
        config.datamatrixConfig.dpmMode = r.dpmMode;
        config.decodingSpeed = r.speed;
        const std::vector<VXRegion> regions = RegionsOf(g, config);
        ASSERT_EQ(regions.size(), r.whole ? 1u : 0u) << r.dpmMode << " " << r.speed;
        if (!r.whole) continue;
        const VXRegion& whole = regions[0];
        EXPECT_EQ(whole.kind, RegionKindWholeROI);
        EXPECT_FLOAT_EQ(whole.score, 0.3f);
        EXPECT_FLOAT_EQ(whole.scale, 1.0f);
        EXPECT_FLOAT_EQ(whole.angle2, static_cast<float>(M_PI / 2));
        EXPECT_FLOAT_EQ(whole.corners[2].x, 400.0f);
        EXPECT_FLOAT_EQ(whole.corners[2].y, 300.0f);
        EXPECT_EQ(whole.maxX, 400);
        EXPECT_EQ(whole.maxY, 300);
        EXPECT_GE(whole.sharpness, 0.0f);  // measured on the full road
    }
}

TEST(RegionSet, DotCodeAloneGetsTheWholeRegionWithLimitsAndNoSharpness) {
    GreySet g(400, 300, 10.0f, 50.0f);
    NSVexilon::Config config;
    config.Enable(NSVexilon::Dotcode);
    const std::vector<VXRegion> regions = RegionsOf(g, config);
    ASSERT_EQ(regions.size(), 1u);
    const VXRegion& r = regions[0];
    EXPECT_EQ(r.kind, RegionKindWholeROI);
    EXPECT_FLOAT_EQ(r.score, 0.3f);
    EXPECT_FLOAT_EQ(r.sharpness, -1.0f);
    EXPECT_EQ(r.minX, 0);
    EXPECT_EQ(r.maxX, 400);
    EXPECT_EQ(r.minY, 30);
    EXPECT_EQ(r.maxY, 180);
}

TEST(RegionSet, VinBandsThroughTheMiddleOfTheRegionOfInterest) {
    struct Row {
        float top, height;
        float bandTop, bandBottom;  // horizontal band, in rows
    };
    const Row rows[] = {
        {0.0f, 100.0f, 0.35f * 200, 0.65f * 200},
        {40.0f, 20.0f, 0.40f * 200, 0.60f * 200},  // a region of interest 20 % high: all of it
    };
    for (const Row& r : rows) {
        GreySet g(400, 200, r.top, r.height);
        NSVexilon::Config config;
        config.Enable(NSVexilon::Code39);
        config.enableVINRestrictions = 1;
        const std::vector<VXRegion> regions = RegionsOf(g, config);
        ASSERT_EQ(regions.size(), 2u);
        const VXRegion& across = regions[0];
        EXPECT_NEAR(across.corners[0].x, 0.0f, 1e-3);
        EXPECT_NEAR(across.corners[0].y, r.bandTop, 1e-3);
        EXPECT_NEAR(across.corners[1].x, 400.0f, 1e-3);
        EXPECT_NEAR(across.corners[2].y, r.bandBottom, 1e-3);
        const VXRegion& down = regions[1];
        // Corners start at the top-right: x 35 % .. 65 % of the width.
        EXPECT_NEAR(down.corners[0].x, 0.65f * 400, 1e-3);
        EXPECT_NEAR(down.corners[0].y, r.top * 2.0f, 1e-3);
        EXPECT_NEAR(down.corners[2].x, 0.35f * 400, 1e-3);
        EXPECT_NEAR(down.corners[2].y, (r.top + r.height) * 2.0f, 1e-3);
        for (const VXRegion& band : regions) {
            EXPECT_EQ(band.kind, RegionKind1D);  // score 1.0
            EXPECT_FLOAT_EQ(band.scale, 2.0f);
            EXPECT_FLOAT_EQ(band.score, 1.0f);
        }
    }
    GreySet g(400, 200);
    NSVexilon::Config off;
    off.Enable(NSVexilon::Code39);
    EXPECT_TRUE(RegionsOf(g, off).empty());
}

// A frame or region of interest thinner than two of the localiser's 12-pixel blocks
// gets one 1D region over its own pixels, corner 0 to corner 1 along its long side;
// a side of one pixel reaches to the next.
TEST(RegionSet, ThinFramesAreScannedWholeAlongTheirLongSide) {
    struct Row {
        const char* name;
        int width, height;        // the image
        VXFrameExtent frame;      // the caller's pixels in it (0: all)
        float roiTop, roiHeight;  // percent
        bool linear;              // a linear symbology enabled
        bool strip;
        VXPoint c0, c1, c3;
    };
    const Row rows[] = {
        {"23 high", 400, 23, {}, 0, 100, true, true, Pt(0, 0), Pt(399, 0), Pt(0, 22)},
        {"24 high", 400, 24, {}, 0, 100, true, false, {}, {}, {}},
        {"23 wide", 23, 400, {}, 0, 100, true, true, Pt(0, 0), Pt(0, 399), Pt(22, 0)},
        {"one row", 400, 4, {400, 1}, 0, 100, true, true, Pt(0, 0), Pt(399, 0), Pt(0, 1)},
        {"padded", 512, 128, {400, 10}, 0, 100, true, true, Pt(0, 0), Pt(399, 0), Pt(0, 9)},
        {"thin region of interest", 400, 300, {}, 50, 5, true, true, Pt(0, 150), Pt(399, 150), Pt(0, 164)},
        {"no linear symbology", 400, 23, {}, 0, 100, false, false, {}, {}, {}},
    };
    for (const Row& r : rows) {
        GreySet g(r.width, r.height, r.roiTop, r.roiHeight);
        g.set.sourceView->frame = r.frame;
        NSVexilon::Config config;
        config.Enable(r.linear ? NSVexilon::Code128 : NSVexilon::QR);
        const std::vector<VXRegion> regions = RegionsOf(g, config);
        ASSERT_EQ(regions.size(), r.strip ? 1u : 0u) << r.name;
        if (!r.strip) continue;
        const VXRegion& strip = regions[0];
        EXPECT_EQ(strip.kind, RegionKind1D) << r.name;
        EXPECT_FLOAT_EQ(strip.scale, 1.0f) << r.name;
        EXPECT_FLOAT_EQ(strip.score, 1.0f) << r.name;
        const VXPoint want[4] = {r.c0, r.c1, Pt(r.c1.x + r.c3.x - r.c0.x, r.c1.y + r.c3.y - r.c0.y), r.c3};
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(strip.corners[c].x, want[c].x, 1e-4) << r.name << ", corner " << c;
            EXPECT_NEAR(strip.corners[c].y, want[c].y, 1e-4) << r.name << ", corner " << c;
        }
        // The bars stand across the long side.
        EXPECT_FLOAT_EQ(strip.angle, r.c1.y == r.c0.y ? static_cast<float>(M_PI / 2) : 0.0f) << r.name;
    }
}

TEST(LineSharpness, ShareOfSamplesInTheMiddleOfTheRange) {
    struct Row {
        std::vector<uint8_t> samples;
        float expected;
    };
    const Row rows[] = {
        {{0, 100, 200, 100, 255}, 200.0f / 3.0f},
        {{0, 255, 0, 255, 0, 255, 0}, 0.0f},  // a clean square wave
        {{0, 5, 5, 200, 0}, 0.0f},            // fewer than 3 lit samples
        {{0, 0, 0, 0}, -1.0f},                // too short
    };
    for (const Row& r : rows) {
        const int n = static_cast<int>(r.samples.size());
        std::unique_ptr<VXImage, void (*)(VXImage*)> img(VXNewImage(n + 3, 3), VXReleaseImage);
        for (int x = 0; x < n; ++x) img->rows[1][x + 1] = r.samples[x];
        ScanLine line;
        line.Construct(img.get(), Pt(1, 1), Pt(static_cast<float>(n + 1), 1), 0.0f, 0);
        if (n >= 5) {
            ASSERT_EQ(line.count, n);
        }
        EXPECT_NEAR(VXGetLineSharpness(&line), r.expected, 1e-3);
    }
}

// The share to the bit on long random profiles of every spread (a thin frame's region
// is thousands of samples long), against the sums written out sample by sample.
TEST(LineSharpness, LongProfilesEqualTheSampleBySampleShare) {
    std::mt19937 random(3);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 5 + static_cast<int>(random() % 3000u);
        const int base = static_cast<int>(random() % 200u);
        const int spread = 1 + static_cast<int>(random() % static_cast<unsigned>(256 - base));
        std::unique_ptr<VXImage, void (*)(VXImage*)> img(VXNewImage(n + 3, 3), VXReleaseImage);
        for (int x = 0; x < n; ++x)
            img->rows[1][x + 1] = static_cast<uint8_t>(base + static_cast<int>(random() % static_cast<unsigned>(spread)));
        ScanLine line;
        line.Construct(img.get(), Pt(1, 1), Pt(static_cast<float>(n + 1), 1), 0.0f, 0);
        ASSERT_EQ(line.count, n);
        float hi = 0.0f, lo = 255.0f;
        for (int j = 0; j < n - 1; ++j) {
            hi = std::max(hi, static_cast<float>(line.samples[j]));
            lo = std::min(lo, static_cast<float>(line.samples[j]));
        }
        const float o = (hi - lo) * 30.0f / 100.0f;
        int inside = 0, lit = 0;
        for (int j = 0; j < n - 1; ++j) {
            const float v = line.samples[j];
            if (lo + o < v && v < hi - o) ++inside;
        }
        for (int j = 1; j <= n - 2; ++j)
            if (line.samples[j] > 10) ++lit;
        const float expected = lit < 3 ? 0.0f : static_cast<float>(inside) * 100.0f / static_cast<float>(lit);
        ASSERT_EQ(VXGetLineSharpness(&line), expected) << "trial " << trial;
    }
}

TEST(RegionSharpness, SharpBarsScoreLowerThanBlurredOnes) {
    // Bars 4 pixels wide along x; the blurred copy ramps over each edge.
    std::unique_ptr<VXImage, void (*)(VXImage*)> sharp(VXNewImage(200, 100), VXReleaseImage);
    std::unique_ptr<VXImage, void (*)(VXImage*)> soft(VXNewImage(200, 100), VXReleaseImage);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            sharp->rows[y][x] = (x / 8) % 2 ? 230 : 20;
            const float phase = static_cast<float>(x % 16) / 16.0f;
            soft->rows[y][x] = static_cast<uint8_t>(125 + 105 * std::cos(2.0f * static_cast<float>(M_PI) * phase));
        }
    VXRegion r = RegionBox(40, 20, 360, 180, 2.0f, 0.5f);  // level-0 corners, measured at factor 2
    const float s = VXImageProcessing::VXGetRegionSharpness(sharp.get(), &r, 2);
    const float b = VXImageProcessing::VXGetRegionSharpness(soft.get(), &r, 2);
    EXPECT_LT(s, b);
    EXPECT_GE(s, 0.0f);
    EXPECT_LE(b, 100.0f);
    VXRegion outside = RegionBox(-900, -900, -800, -850, 1.0f, 0.5f);
    EXPECT_EQ(VXImageProcessing::VXGetRegionSharpness(sharp.get(), &outside, 1), 0.0f);
}

}  // namespace

namespace {
namespace region_kind_thresholds {

// The final kind follows the score at the two thresholds exactly; the scores arrive as
// floats and are compared in double precision, so 0.97f (just above 0.97) is 1D and
// 0.9f (just below 0.9) is 2D.
TEST(RegionSet, KindOfALocalisedRegionFollowsItsScore) {
    const struct {
        float score;
        int kind;
    } rows[] = {{1.0f, RegionKind1D},    {0.97f, RegionKind1D},    {0.9699f, RegionKindOther},
                {0.95f, RegionKindOther}, {0.9001f, RegionKindOther}, {0.9f, RegionKind2D},
                {0.0f, RegionKind2D},     {std::numeric_limits<float>::quiet_NaN(), RegionKindOther}};
    for (const auto& row : rows)
        EXPECT_EQ(VXImageProcessing::VXRegionKindForScore(row.score), row.kind) << row.score;
}

}  // namespace region_kind_thresholds
}  // namespace

namespace {
namespace region_to_frame_edge {

// A region's corners within one and a half of its blocks (12 px a block on levels 0 to
// 2, 24 on level 3, in the level's pixels) of the frame's edge go onto the nearer
// edge, in pixels of the image it is decoded on; here a 300 x 200 frame inside a
// 384 x 256 working image, whose padding is no frame.
TEST(RegionToFrameEdge, CornersNearTheFramesEdgeGoOntoIt) {
    VXImage* image = VXNewImage(384, 256);
    image->frame = VXFrameExtent{300, 200};
    struct Row {
        const char* name;
        VXRegion region;
        int scale;  // of the image the region is decoded on
        bool moved;
        float x0, y0, x1, y1;  // corners 0 and 2 after
    };
    const Row rows[] = {
        {"left and top", RegionBox(17, 5, 100, 100, 1, 0.1f), 1, true, 0, 0, 100, 100},
        {"right", RegionBox(100, 100, 283, 150, 1, 0.1f), 1, true, 100, 100, 300, 150},
        {"bottom, short of the padding", RegionBox(100, 100, 150, 190, 1, 0.1f), 1, true, 100, 100, 150, 200},
        {"a block and a half away", RegionBox(18, 100, 282, 182, 1, 0.1f), 1, false, 18, 100, 282, 182},
        {"beyond the edge already", RegionBox(-4, 100, 304, 150, 1, 0.1f), 1, false, -4, 100, 304, 150},
        // Found on level 2 (blocks of 48 frame pixels), decoded at scale 2: 36 px reach.
        {"found on a coarser level", RegionBox(35, 100, 265, 150, 4, 0.1f), 2, true, 0, 100, 300, 150},
        {"found on level 3", RegionBox(100, 10, 200, 100, 8, 0.1f), 8, true, 100, 0, 200, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VXRegion out = RegionBox(-1, -1, -1, -1, 1, 0.0f);
        EXPECT_EQ(VXRegionToFrameEdge(row.region, *image, row.scale, &out), row.moved);
        if (!row.moved) {
            EXPECT_FLOAT_EQ(out.corners[0].x, -1.0f);
            continue;
        }
        EXPECT_FLOAT_EQ(out.corners[0].x, row.x0);
        EXPECT_FLOAT_EQ(out.corners[0].y, row.y0);
        EXPECT_FLOAT_EQ(out.corners[2].x, row.x1);
        EXPECT_FLOAT_EQ(out.corners[2].y, row.y1);
        EXPECT_EQ(out.minX, static_cast<int>(row.x0));
        EXPECT_EQ(out.maxY, static_cast<int>(row.y1));
    }
    // A frame narrower than three blocks: each corner goes to the nearer edge.
    image->frame = VXFrameExtent{30, 200};
    VXRegion out;
    ASSERT_TRUE(VXRegionToFrameEdge(RegionBox(4, 100, 26, 150, 1, 0.1f), *image, 1, &out));
    EXPECT_FLOAT_EQ(out.corners[0].x, 0.0f);
    EXPECT_FLOAT_EQ(out.corners[1].x, 30.0f);
    // The region of the whole region of interest is the caller's bound.
    VXRegion roi = RegionBox(4, 4, 26, 196, 1, 0.3f);
    roi.kind = RegionKindWholeROI;
    EXPECT_FALSE(VXRegionToFrameEdge(roi, *image, 1, &out));
    VXReleaseImage(image);
}

}  // namespace region_to_frame_edge
}  // namespace
