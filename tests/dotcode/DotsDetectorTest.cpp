// Dot detection on drawn discs: what is found, where, how large and how round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dotcode/DotRowRuns.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/DotImages.h"

namespace {

// The driver's detection settings over the whole image.
DotsDetectorConfig WholeImage(const DotImage& image, int threshold, int mode = -1) {
    DotsDetectorConfig c;
    c.width = image.width();
    c.height = image.height();
    c.mode = mode;
    DotsDetector::SetThresholds(c, threshold);
    return c;
}

struct DiscCase {
    const char* label;
    float diameter;
    float pitch;
    float degrees;
    bool darkDots;
    int rays;
};

TEST(DotsDetector, FindsEveryDiscOnceWithCentreAndSizeWithinAPixel) {
    const DiscCase cases[] = {
        {"d3 dark", 3, 7, 0, true, 12},      {"d4 light", 4, 9, 10, false, 12}, {"d6 dark 7 rays", 6, 12, -20, true, 7},
        {"d8 light 16 rays", 8, 15, 30, false, 16}, {"d11 dark", 11, 19, 5, true, 12}, {"d14 light", 14, 22, 0, false, 12},
    };
    for (const DiscCase& c : cases) {
        const uint8_t ground = c.darkDots ? 225 : 30, ink = c.darkDots ? 30 : 225;
        DotImage image(240, 200, ground);
        const auto [a, b] = SquareBasis(c.pitch, c.degrees);
        const std::vector<LatticePoint> centres = Lattice({120.3f, 99.6f}, a, b, 10, 10, 230, 190);
        for (const LatticePoint& p : centres) image.Disc(p.x, p.y, c.diameter, ink);

        DotsDetector detector(image.get());
        DotsDetectorConfig config = WholeImage(image, 128);
        config.rayCount = c.rays;
        const std::vector<VXDot> found = detector.FindDots(config);

        std::vector<int> hits(centres.size(), 0);
        float sizes = 0;
        for (const VXDot& d : found) {
            size_t nearest = 0;
            for (size_t i = 1; i < centres.size(); ++i)
                if (std::hypot(d.x - centres[i].x, d.y - centres[i].y) <
                    std::hypot(d.x - centres[nearest].x, d.y - centres[nearest].y))
                    nearest = i;
            // Pixel (x, y) covers [x, x + 1): the drawn centre is half a pixel off.
            EXPECT_LE(std::hypot(d.x + 0.5f - centres[nearest].x, d.y + 0.5f - centres[nearest].y), 1.0f)
                << c.label << " dot at " << d.x << "," << d.y;
            // The extents leave out their starting sample, so a size runs about one
            // sampling step (0.5 px, 1 px from 8 px up) short of the diameter.
            EXPECT_GE(d.size, c.diameter - 1.5f) << c.label << " dot at " << d.x << "," << d.y;
            EXPECT_LE(d.size, c.diameter + 0.5f) << c.label << " dot at " << d.x << "," << d.y;
            sizes += d.size;
            EXPECT_EQ(d.kind, c.darkDots ? 1 : 0) << c.label;
            EXPECT_GT(d.quality, config.minQuality) << c.label;
            EXPECT_EQ(d.stepA.x, 0.0f);
            ++hits[nearest];
        }
        ASSERT_FALSE(found.empty()) << c.label;
        const float mean = sizes / static_cast<float>(found.size());
        EXPECT_GE(mean, c.diameter - 1.25f) << c.label;
        EXPECT_LE(mean, c.diameter - 0.25f) << c.label;
        // Every disc well inside the scanned area (rows and columns 32 px from the edge).
        // The mark over a small dot is narrower than the dot, so another row or threshold
        // can report it again; the block analysis keeps one of such twins.
        for (size_t i = 0; i < centres.size(); ++i) {
            const LatticePoint& p = centres[i];
            const float r = c.diameter / 2 + 1;
            if (p.x - r < 34 || p.x + r > 240 - 34 || p.y - r < 34 || p.y + r > 200 - 34) continue;
            if (c.diameter >= 6)
                EXPECT_EQ(hits[i], 1) << c.label << " disc at " << p.x << "," << p.y;
            else
                EXPECT_GE(hits[i], 1) << c.label << " disc at " << p.x << "," << p.y;
        }
    }
}

TEST(DotsDetector, ModeSelectsThePolarity) {
    struct Case {
        bool darkDots;
        int mode;
        bool expectDots;
    } cases[] = {{true, 1, true}, {true, 0, false}, {true, -1, true}, {false, 0, true}, {false, 1, false}, {false, -1, true}};
    for (const Case& c : cases) {
        DotImage image(160, 160, c.darkDots ? 220 : 40);
        const auto [a, b] = SquareBasis(10, 0);
        for (const LatticePoint& p : Lattice({80, 80}, a, b, 40, 40, 120, 120)) image.Disc(p.x, p.y, 6, c.darkDots ? 40 : 220);
        DotsDetector detector(image.get());
        DotsDetectorConfig config = WholeImage(image, 128, c.mode);
        const std::vector<VXDot> found = detector.FindDots(config);
        const std::string where = std::string(c.darkDots ? "dark" : "light") + " dots, mode " + std::to_string(c.mode);
        EXPECT_EQ(!found.empty(), c.expectDots) << where;
        // The gaps between the dots are runs of dot length of the other polarity, but
        // never dots.
        for (const VXDot& d : found) EXPECT_EQ(d.kind, c.darkDots ? 1 : 0) << where;
    }
}

TEST(DotsDetector, DiscsLargerThanTheMaximumAreNotDots) {
    DotImage image(200, 200, 220);
    image.Disc(100, 100, 20, 30);
    image.Disc(60, 60, 17.5f, 30);
    DotsDetector detector(image.get());
    DotsDetectorConfig config = WholeImage(image, 128);
    EXPECT_TRUE(detector.FindDots(config).empty());
}

TEST(DotsDetector, ARowThatStartsInsideADotDoesNotReportIt) {
    DotImage image(120, 120, 220);
    image.Disc(42.5f, 60.5f, 9, 30);  // columns 38 to 46
    for (int x : {30, 40}) {
        DotsDetector detector(image.get());
        DotsDetectorConfig config = WholeImage(image, 128);
        config.x = x;
        config.width = 120 - x;
        EXPECT_EQ(detector.FindDots(config).size(), x == 30 ? 1u : 0u) << "scan from column " << x;
    }
}

TEST(DotsDetector, RescanningClearsTheMaskOnlyInsideItsRectangle) {
    DotImage image(200, 120, 220);
    image.Disc(60.5f, 60.5f, 8, 30);
    image.Disc(140.5f, 60.5f, 8, 30);
    DotsDetector detector(image.get());
    DotsDetectorConfig config = WholeImage(image, 128);
    ASSERT_EQ(detector.FindDots(config).size(), 2u);
    // A scan of the left half only: the right dot's mark stays, the left one is found again.
    config.width = 100;
    const std::vector<VXDot> left = detector.FindDots(config);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0].x, 60.0f, 1.0f);
    EXPECT_NE(detector.mask->rows[60][140], 0);
}

// The mask is made blank only where the scans reach. Its buffer may come back from the
// image pool full of old bytes (here 0xFF, a mark everywhere): scans of blocks in turn,
// whose marks spill over their edges, must find what they find on a clean mask.
TEST(DotsDetector, BlocksScannedInTurnFindTheSameDotsOnARecycledMask) {
    DotImage image(320, 256, 225);
    const auto [a, b] = SquareBasis(9, 12);
    for (const LatticePoint& p : Lattice({160.3f, 128.6f}, a, b, 6, 6, 314, 250)) image.Disc(p.x, p.y, 5, 30);
    // Each block's own scan, then the whole image again: every dot of every scan.
    auto scanInTurn = [&](DotsDetector& detector) {
        std::vector<VXDot> all;
        DotsDetectorConfig config = WholeImage(image, 128);
        for (int y = 0; y < 256; y += 64)
            for (int x = 0; x < 320; x += 64) {
                config.x = x;
                config.y = y;
                config.width = config.height = 64;
                const std::vector<VXDot> found = detector.FindDots(config);
                all.insert(all.end(), found.begin(), found.end());
            }
        DotsDetectorConfig everything = WholeImage(image, 128);
        const std::vector<VXDot> whole = detector.FindDots(everything);
        all.insert(all.end(), whole.begin(), whole.end());
        return all;
    };

    VXImagePoolTrim();
    std::vector<VXDot> clean;
    {
        DotsDetector detector(image.get());
        clean = scanInTurn(detector);
    }
    ASSERT_GT(clean.size(), 400u);
    VXImagePoolTrim();
    VXImage* old = VXNewImageForWriting(320, 256);
    std::fill(old->data, old->data + old->allocatedSize, uint8_t{0xFF});
    VXReleaseImage(old);  // its buffer is the next one of this size the pool hands out
    DotsDetector recycled(image.get());
    const std::vector<VXDot> again = scanInTurn(recycled);
    ASSERT_EQ(again.size(), clean.size());
    for (size_t i = 0; i < clean.size(); ++i) {
        EXPECT_EQ(again[i].x, clean[i].x) << i;
        EXPECT_EQ(again[i].y, clean[i].y) << i;
        EXPECT_EQ(again[i].size, clean[i].size) << i;
        EXPECT_EQ(again[i].quality, clean[i].quality) << i;
    }
    VXImagePoolTrim();
}

// CheckLine on hard-edged boxes w x h, starting from the box's centre pixel with size w.
TEST(DotsDetector, LineCheckMeasuresTheVerticalThenTheHorizontalRun) {
    struct Case {
        int w, h;
        bool pass;
    } cases[] = {{4, 7, true}, {4, 8, true}, {4, 9, false}, {6, 3, true}, {6, 2, false}, {16, 16, true}, {17, 17, false}};
    for (const Case& c : cases) {
        DotImage image(80, 80, 220);
        image.Box(30, 30, 30 + c.w, 30 + c.h, 30);
        DotsDetector detector(image.get());
        DotsDetectorConfig config;
        int x = 30 + c.w / 2, y = 30 + c.h / 2 - (c.h > 2 ? 1 : 0), size = c.w;
        const int ok = detector.CheckLine(config, 1, 128, x, y, 0, 1, size, 1);
        EXPECT_EQ(ok == 1, c.pass) << c.w << " x " << c.h;
        if (!c.pass) continue;
        EXPECT_EQ(size, c.w) << c.w << " x " << c.h;
        EXPECT_EQ(x, 30 + (c.w - 1) / 2) << c.w << " x " << c.h;
        EXPECT_EQ(y, 30 + (c.h - 1) / 2) << c.w << " x " << c.h;
    }
}

TEST(DotsDetector, DiagonalsOfDiscsPassAndOfLinesFail) {
    DotImage image(100, 100, 220);
    image.Disc(30.5f, 30.5f, 8, 30);
    image.Box(60, 20, 62, 80, 30);  // a vertical bar: both diagonals are 2 or 3 px
    image.Box(20, 60, 21, 61, 30);  // a single pixel
    DotsDetector detector(image.get());
    DotsDetectorConfig config;
    int x = 30, y = 30, size = 8;
    EXPECT_EQ(detector.CheckDiagonals(config, 1, 128, x, y, size), 2);
    x = 60, y = 50, size = 8;
    EXPECT_EQ(detector.CheckDiagonals(config, 1, 128, x, y, size), 0);
    x = 20, y = 60, size = 2;
    EXPECT_EQ(detector.CheckDiagonals(config, 1, 128, x, y, size), 2);  // 1 x 1.414 rounds to 1 = size / 2
}

TEST(DotsDetector, ADiscIsRoundAndASquareIsNot) {
    DotImage disc(64, 64, 230);
    disc.Disc(32, 32, 8, 20);
    DotImage square(64, 64, 230);
    square.Box(28, 28, 36, 36, 20);
    DotsDetectorConfig config;
    config.rayCount = 16;
    float x = 31.5f, y = 31.5f, size = 8;
    const float round = DotsDetector::GetDotQuality(config, disc.get(), 1, 128, 0.5f, x, y, size);
    EXPECT_GT(round, 0.93f);
    EXPECT_NEAR(size, 8.0f, 1.0f);
    EXPECT_NEAR(x, 31.5f, 0.5f);
    EXPECT_NEAR(y, 31.5f, 0.5f);
    float sx = 31.5f, sy = 31.5f, ssize = 8;
    const float boxy = DotsDetector::GetDotQuality(config, square.get(), 1, 128, 0.5f, sx, sy, ssize);
    EXPECT_LT(boxy, round - 0.03f);
    // The wrong polarity at the position gives nothing and moves nothing.
    float lx = 31.5f, ly = 31.5f, lsize = 8;
    EXPECT_EQ(DotsDetector::GetDotQuality(config, disc.get(), 0, 128, 0.5f, lx, ly, lsize), 0.0f);
    EXPECT_EQ(lx, 31.5f);
    EXPECT_EQ(lsize, 8.0f);
}

// A disc with thin spokes along some of the quality test's rays: each spoke makes its
// ray too long, a miss. (1 - minQuality) of the rays may miss: 2 of 7, 4 of 12, 5 of 16.
TEST(DotsDetector, RaysMayMissUpToTheShareMinQualityAllows) {
    struct Case {
        int rays;
        std::vector<int> spokes;  // ray indices, away from the axes the extent tests walk
        bool round;
    } cases[] = {
        {7, {}, true},           {7, {1, 6}, true},          {7, {1, 3, 6}, false},
        {12, {1, 4, 7, 10}, true}, {12, {1, 4, 7, 10, 2}, false},
        {16, {1, 3, 5, 9, 11}, true}, {16, {1, 3, 5, 9, 11, 13}, false},
    };
    for (const Case& c : cases) {
        DotImage image(80, 80, 230);
        const float cx = 40.0f, cy = 40.0f;
        image.Disc(cx, cy, 10, 20);
        for (int i : c.spokes) {
            const float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(c.rays);
            for (float r = 4; r <= 16; r += 0.5f) image.Disc(cx + r * std::cos(a), cy + r * std::sin(a), 1.4f, 20);
        }
        DotsDetectorConfig config;
        config.rayCount = c.rays;
        float x = cx - 0.5f, y = cy - 0.5f, size = 10;
        const float q = DotsDetector::GetDotQuality(config, image.get(), 1, 128, 0.5f, x, y, size);
        const std::string where = std::to_string(c.rays) + " rays, " + std::to_string(c.spokes.size()) + " spokes";
        if (c.round) {
            EXPECT_GT(q, 0.0f) << where;
            EXPECT_LE(q, 1.0f - 0.9f * static_cast<float>(c.spokes.size()) / static_cast<float>(c.rays)) << where;
        } else {
            EXPECT_EQ(q, 0.0f) << where;
        }
    }
}

TEST(DotsDetector, QualityOverThresholdsAndShiftedPositions) {
    DotImage image(80, 80, 220);
    image.Disc(40, 40, 8, 40);
    DotsDetectorConfig config;
    DotsDetector::SetThresholds(config, 130);
    EXPECT_EQ(config.thresholds, (std::vector<int>{130, 142, 118}));
    EXPECT_EQ(config.lowThreshold, 118);
    EXPECT_EQ(config.highThreshold, 142);

    struct Case {
        const char* label;
        float dx;       // offset of the prediction from the dot
        float radius;
        int low;        // range of usable thresholds
        bool found;
    } cases[] = {
        {"on the dot", 0.3f, 0, 118, true},
        {"thresholds out of range", 0, 0, 143, false},
        {"off the dot, no radius", 6, 0, 118, false},
        {"off the dot, radius reaches", 6, 6, 118, true},
        {"off the dot, radius too small", 6, 0.3f, 118, false},
    };
    for (const Case& c : cases) {
        config.lowThreshold = c.low;
        int thresholds[3] = {130, 142, 118};
        int threshold = -5;
        float x = 39.5f + c.dx, y = 39.5f, size = 7;
        const float q = DotsDetector::GetDotQualityT(config, image.get(), 1, thresholds, 3, threshold, 0.5f, x, y,
                                                     size, c.radius);
        EXPECT_EQ(q > 0.7f, c.found) << c.label << " " << q;
        EXPECT_EQ(size, 7.0f) << c.label;  // passed through
        if (c.found) {
            EXPECT_NEAR(x, 39.5f, 0.5f) << c.label;
            EXPECT_NEAR(y, 39.5f, 0.5f) << c.label;
            EXPECT_TRUE(threshold == 130 || threshold == 142 || threshold == 118) << c.label;
        } else {
            EXPECT_EQ(q, 0.0f) << c.label;
            EXPECT_EQ(x, 39.5f + c.dx) << c.label;
            EXPECT_EQ(threshold, -5) << c.label;
        }
    }
}

TEST(DotsDetector, ExtentWalksLongerThanTheLimitGiveNothing) {
    // All dark: every walk runs to its limit, or on one side to the frame's edge and on
    // the other to its limit.
    DotImage image(40, 40, 30);
    DotsDetectorConfig config;
    for (float x : {0.0f, 5.0f, 20.0f, 34.0f, 39.0f}) {
        float px = x, py = 20.0f;
        EXPECT_EQ(DotsDetector::GetLineSize(config, image.get(), 1, 128, 0.5f, px, py, 0.0f, 8.0f, 1), 0.0f) << x;
    }
    // Tiny images and empty records find nothing.
    DotImage tiny(3, 3, 30);
    DotsDetector detector(tiny.get());
    DotsDetectorConfig whole = WholeImage(tiny, 128);
    EXPECT_TRUE(detector.FindDots(whole).empty());
    float x = 1, y = 1, size = 2;
    EXPECT_EQ(DotsDetector::GetDotQuality(config, nullptr, 1, 128, 0.5f, x, y, size), 0.0f);
}

// A symbol drawn flush with the frame has its outer dots a pixel or two from the frame's
// edge. With the frame's edge bounding the dots, beyond the frame lies the background:
// such a dot is measured whole. The row scan keeps off the frame's edge by an eighth of
// its smaller side (at most 32 px, as far as it keeps off the image's border without),
// so that small frames are scanned, and not at all over the padding beyond the frame.
TEST(DotsDetector, DotsUpToTheFramesEdgeAreMeasuredAndSmallFramesScanned) {
    DotImage image(64, 64, 210);
    const float edge[][2] = {{3.5f, 30.5f}, {60.5f, 30.5f}, {30.5f, 3.5f}, {30.5f, 60.5f}, {3.5f, 3.5f}};
    for (const auto& p : edge) image.Disc(p[0], p[1], 5, 40);
    DotsDetectorConfig config = WholeImage(image, 125);
    for (const auto& p : edge) {
        // Without, a walk that could leave the image is refused.
        float x = p[0], y = p[1], size = 5;
        EXPECT_EQ(DotsDetector::GetDotQuality(config, image.get(), 1, 125, 0.5f, x, y, size), 0.0f);
    }
    config.frameEdge = true;
    for (const auto& p : edge) {
        float x = p[0], y = p[1], size = 5;
        const float q = DotsDetector::GetDotQuality(config, image.get(), 1, 125, 0.5f, x, y, size);
        EXPECT_GT(q, 0.8f) << p[0] << ", " << p[1];
        EXPECT_NEAR(size, 5.0f, 1.0f) << p[0] << ", " << p[1];
        EXPECT_NEAR(x, p[0], 0.5f) << p[0] << ", " << p[1];
        EXPECT_NEAR(y, p[1], 0.5f) << p[0] << ", " << p[1];
    }

    // Twelve pixels in from each side of a 64-pixel frame: found by the row scan, which
    // without keeps 32 pixels off the image's border.
    DotImage small(64, 64, 210);
    const float inner[][2] = {{12.5f, 30.5f}, {51.5f, 30.5f}, {30.5f, 12.5f}, {30.5f, 51.5f}};
    for (const auto& p : inner) small.Disc(p[0], p[1], 5, 40);
    DotsDetector detector(small.get());
    EXPECT_EQ(detector.FindDots(config).size(), 4u);
    DotsDetectorConfig border = config;
    border.frameEdge = false;
    EXPECT_TRUE(detector.FindDots(border).empty());

    // The frame ends at column 48 of the image: the dot at x 51.5 lies in the padding.
    small.get()->frame.width = 48;
    float x = 51.5f, y = 30.5f, size = 5;
    EXPECT_EQ(DotsDetector::GetDotQuality(config, small.get(), 1, 125, 0.5f, x, y, size), 0.0f);
    DotsDetector framed(small.get());
    for (const VXDot& d : framed.FindDots(config)) EXPECT_LT(d.x, 48.0f);
}

}  // namespace

namespace {

// Discs of every size and grey, and some noise, over a w x h image whose columns from
// `copyFrom` on repeat column copyFrom - 1 (the clamped sample beyond a narrow image's
// last column, read as pixels by a wide one).
void DrawTestDiscs(DotImage& image, int copyFrom) {
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < copyFrom; ++x) image.at(x, y) = static_cast<uint8_t>(150 + next() % 40);
    for (int i = 0; i < 90; ++i)
        image.Disc(static_cast<float>(next() % 1000) / 1000.0f * copyFrom,
                   static_cast<float>(next() % 1000) / 1000.0f * image.height(), 3.0f + static_cast<float>(next() % 9),
                   static_cast<uint8_t>(next() % 120));
    for (int y = 0; y < image.height(); ++y)
        for (int x = copyFrom; x < image.width(); ++x) image.at(x, y) = image.at(copyFrom - 1, y);
}

}  // namespace

// Walks well inside the image take their samples without the per-sample bounds test,
// which only walks of images under 4096 pixels a side can skip. The same discs on a
// narrow image and at the left of one wider than that (its extra columns repeating the
// narrow one's last, as the clamped samples do) must measure alike, bit for bit, at
// every point: inside, near the left, top and bottom edges and beyond them.
TEST(DotsDetector, WalksInsideTheImageMeasureAsTheBoundsTestedOnes) {
    const int w = 120, h = 90;
    DotImage narrow(w, h, 0), wide(4100, h, 0);
    DrawTestDiscs(narrow, w);
    DrawTestDiscs(wide, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(narrow.at(x, y), wide.at(x, y));

    int compared = 0, positive = 0;
    for (const bool frameEdge : {false, true})
        for (const int rays : {7, 12, 16})
            for (int py = -2; py < h + 2; py += 3)
                for (int px = -2; px < w + 2; px += 2)
                    for (const float step : {0.5f, 1.0f}) {
                        const float x0 = static_cast<float>(px) + 0.25f * static_cast<float>(py % 4);
                        const float y0 = static_cast<float>(py) + 0.5f * static_cast<float>(px % 2);
                        const int kind = (px + py) % 2, threshold = 100 + (px * 7 + py) % 60;
                        const float size = 3.0f + static_cast<float>((px + 3 * py) % 10);
                        // Near the narrow image's right edge the images differ: its walks
                        // are refused there, or end at its frame's edge.
                        if (x0 > static_cast<float>(w - 6) - 2.0f * size) continue;
                        DotsDetectorConfig config;
                        config.rayCount = rays;
                        config.frameEdge = frameEdge;
                        float xa = x0, ya = y0, sa = size, xb = x0, yb = y0, sb = size;
                        const float qa = DotsDetector::GetDotQuality(config, narrow.get(), kind, threshold, step, xa, ya, sa);
                        const float qb = DotsDetector::GetDotQuality(config, wide.get(), kind, threshold, step, xb, yb, sb);
                        ASSERT_EQ(qa, qb) << x0 << "," << y0 << " step " << step << " rays " << rays;
                        ASSERT_EQ(xa, xb);
                        ASSERT_EQ(ya, yb);
                        ASSERT_EQ(sa, sb);
                        for (int k = 0; k < 8; ++k) {
                            const float angle = 0.4f * static_cast<float>(k);
                            float lx = x0, ly = y0, mx = x0, my = y0;
                            const float la =
                                DotsDetector::GetLineSize(config, narrow.get(), kind, threshold, step, lx, ly, angle, size, k % 2);
                            const float lb =
                                DotsDetector::GetLineSize(config, wide.get(), kind, threshold, step, mx, my, angle, size, k % 2);
                            ASSERT_EQ(la, lb) << x0 << "," << y0 << " angle " << angle;
                            ASSERT_EQ(lx, mx);
                            ASSERT_EQ(ly, my);
                        }
                        ++compared;
                        if (qa > 0.0f) ++positive;
                    }
    // The points include dots, not only the background.
    EXPECT_GT(positive, compared / 50);
}

// A detector remembers its candidates' measures from one search to the next, and takes
// a measure again under another threshold only as far as that threshold would decide
// its samples otherwise. Over discs with soft edges and a noisy ground, a detector that
// searched the whole image under other thresholds first must find, under each, what a
// new detector finds: the same dots, bit for bit.
TEST(DotsDetector, SearchesAfterOtherThresholdsFindWhatAFreshDetectorFinds) {
    DotImage image(224, 176, 0);
    DrawTestDiscs(image, image.width());
    const int sweep[] = {110, 122, 98, 134, 86, 146, 74, 111, 123, 60, 135};
    int dots = 0, shared = 0;
    for (const bool frameEdge : {false, true})
        for (const int rays : {7, 12, 16})
            for (const int mode : {-1, 1, 0}) {
                DotsDetector warmed(image.get());
                for (const int t : sweep) {
                    DotsDetectorConfig config = WholeImage(image, t, mode);
                    config.thresholds = {t};
                    config.rayCount = rays;
                    config.frameEdge = frameEdge;
                    const std::vector<VXDot> found = warmed.FindDots(config);
                    DotsDetector fresh(image.get());
                    const std::vector<VXDot> expected = fresh.FindDots(config);
                    const std::string where = "threshold " + std::to_string(t) + ", " + std::to_string(rays) +
                                              " rays, mode " + std::to_string(mode) + (frameEdge ? ", frame edge" : "");
                    ASSERT_EQ(found.size(), expected.size()) << where;
                    for (size_t i = 0; i < found.size(); ++i) {
                        ASSERT_EQ(found[i].x, expected[i].x) << where << ", dot " << i;
                        ASSERT_EQ(found[i].y, expected[i].y) << where << ", dot " << i;
                        ASSERT_EQ(found[i].size, expected[i].size) << where << ", dot " << i;
                        ASSERT_EQ(found[i].quality, expected[i].quality) << where << ", dot " << i;
                        ASSERT_EQ(found[i].kind, expected[i].kind) << where << ", dot " << i;
                    }
                    dots += static_cast<int>(found.size());
                    if (t != sweep[0]) shared += static_cast<int>(found.size());
                }
            }
    // Dots were found under the later thresholds, where the remembered measures are read.
    EXPECT_GT(shared, dots / 2);
}

// The best measure over a list of thresholds, each measured on its own: the first of
// the highest quality, none once one is perfect.
TEST(DotsDetector, QualityOverThresholdsIsTheBestOfEachMeasuredAlone) {
    DotImage image(160, 128, 0);
    DrawTestDiscs(image, image.width());
    int compared = 0, positive = 0;
    for (const int rays : {7, 12, 16})
        for (int py = 20; py < 108; py += 3)
            for (int px = 20; px < 140; px += 2) {
                const float x0 = static_cast<float>(px) + 0.25f * static_cast<float>(py % 4);
                const float y0 = static_cast<float>(py) + 0.5f * static_cast<float>(px % 2);
                const int kind = (px / 2 + py) % 2, t = 80 + (px * 7 + py) % 70;
                const float size = 3.0f + static_cast<float>((px + 3 * py) % 8);
                DotsDetectorConfig config;
                config.rayCount = rays;
                config.minQuality = 0.6f;
                config.lowThreshold = t - 12;
                config.highThreshold = t + 12;
                int list[3] = {t, t + 12, t - 12};

                float best = 0.0f, bx = x0, by = y0;
                int bt = -1;
                for (const int u : list) {
                    float mx = x0, my = y0, ms = size;
                    const float q = DotsDetector::GetDotQuality(config, image.get(), kind, u, 0.5f, mx, my, ms);
                    if (q > best) {
                        best = q;
                        bx = mx;
                        by = my;
                        bt = u;
                    }
                    if (best >= 1.0f) break;
                }

                int threshold = -1;
                float x = x0, y = y0, s = size;
                const float q = DotsDetector::GetDotQualityT(config, image.get(), kind, list, 3, threshold, 0.5f, x, y,
                                                             s, 0.0f);
                ASSERT_EQ(q, best) << x0 << "," << y0 << " kind " << kind << " threshold " << t << " rays " << rays;
                ASSERT_EQ(x, bx) << x0 << "," << y0;
                ASSERT_EQ(y, by) << x0 << "," << y0;
                ASSERT_EQ(threshold, bt) << x0 << "," << y0;
                ++compared;
                if (q > 0.0f) ++positive;
            }
    EXPECT_GT(positive, compared / 20);
}

// The columns the row scan walks, found by halving, against a test of every column:
// bands of every kind (fractions, none, negative, wider than the side, not a number,
// infinite) and column ranges inside, across and beyond them.
TEST(DotsDetector, ScanColumnsAreThoseOffTheEdgeColumnByColumn) {
    const float inf = std::numeric_limits<float>::infinity();
    const float bands[] = {32.0f, 31.5f, 1.0f, 0.0f, -3.0f, 12.25f, 700.0f, std::nanf(""), inf, -inf};
    std::mt19937 random(7);
    int nonEmpty = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const float band = trial < 400 ? bands[trial % 10] : static_cast<float>(random() % 2000) / 16.0f - 8.0f;
        const int side = static_cast<int>(random() % 400);
        const int x0 = static_cast<int>(random() % 420) - 10;
        const int x1 = x0 + static_cast<int>(random() % 140) - 4;
        int first = 0, end = 0;
        VXDotScanColumns(x0, x1, band, side, first, end);
        std::vector<int> expected, got;
        for (int c = x0 + 1; c < x1; ++c)
            if (!(static_cast<float>(c) < band || static_cast<float>(c) >= static_cast<float>(side) - band))
                expected.push_back(c);
        for (int c = first; c < end; ++c) got.push_back(c);
        // The columns off the edge form one run: the scan walks exactly those.
        EXPECT_EQ(got, expected) << "x0 " << x0 << " x1 " << x1 << " band " << band << " side " << side;
        nonEmpty += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(nonEmpty, 1000);
}

// Each scan leaves the mask 0 over its rectangle and as it was elsewhere, whatever the
// earlier scans painted: rectangles on parts of tiles, on whole tiles, on tiles painted
// over and cleared before, and on tiles never touched. A scan with no thresholds only
// clears; the mask after it is compared with the one before it, its rectangle zeroed,
// over every pixel an earlier scan has made defined.
TEST(DotsDetector, AScanClearsTheMaskOverItsRectangleOnly) {
    DotImage image(256, 192, 220);
    const auto [a, b] = SquareBasis(8, 7);
    for (const LatticePoint& p : Lattice({128.4f, 96.7f}, a, b, 4, 4, 252, 188)) image.Disc(p.x, p.y, 5, 30);
    struct Scan {
        int x, y, w, h;
        bool paint;
    } scans[] = {{150, 100, 30, 30, false}, {0, 0, 256, 192, true},   {40, 40, 64, 64, false},
                 {20, 30, 100, 90, true},   {64, 64, 64, 64, false},  {0, 0, 1, 1, false},
                 {100, 10, 120, 150, true}, {96, 0, 160, 192, false}, {33, 47, 5, 90, false},
                 {10, 10, 200, 170, true},  {0, 0, 256, 192, false}};
    DotsDetector detector(image.get());
    const int w = image.width(), h = image.height();
    std::vector<uint8_t> defined(static_cast<size_t>(w) * h, 0);
    std::vector<uint8_t> before(defined.size(), 0);
    auto markAt = [&](int x, int y) { return detector.mask->rows[y][x]; };
    for (const Scan& scan : scans) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) before[static_cast<size_t>(y) * w + x] = markAt(x, y);
        DotsDetectorConfig config = WholeImage(image, 128);
        config.x = scan.x;
        config.y = scan.y;
        config.width = scan.w;
        config.height = scan.h;
        if (!scan.paint) config.thresholds.clear();
        const size_t found = detector.FindDots(config).size();
        const std::string label = std::to_string(scan.x) + "," + std::to_string(scan.y) + " " +
                                  std::to_string(scan.w) + "x" + std::to_string(scan.h);
        int marked = 0, cleared = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                const bool inside = x >= scan.x && x < scan.x + scan.w && y >= scan.y && y < scan.y + scan.h;
                if (scan.paint) {
                    marked += inside && markAt(x, y) != 0 ? 1 : 0;
                } else if (inside) {
                    cleared += defined[i] != 0 && before[i] != 0 ? 1 : 0;
                    ASSERT_EQ(markAt(x, y), 0) << label << " at " << x << "," << y;
                } else if (defined[i] != 0) {
                    ASSERT_EQ(markAt(x, y), before[i]) << label << " at " << x << "," << y;
                }
                if (inside) defined[i] = 1;
            }
        if (scan.paint) {
            EXPECT_GT(found, 10u) << label;
            EXPECT_GT(marked, 100) << label;
        } else if (scan.w * scan.h > 100 && scan.x != 150) {
            // The rectangle held marks of earlier scans: the test clears something.
            EXPECT_GT(cleared, 20) << label;
        }
    }
}

// A run followed up to the end of the scanned columns, sixteen pixels at a time where the
// row can be read that far: it ends where the pixel-by-pixel form ends it, for runs that
// stop in the last lanes, before them, or at `end`, with rows read up to their last
// readable pixel and no further (the rows end there).
TEST(DotsDetector, RunsEndWhereThePixelByPixelFormEndsThemUpToTheLastColumn) {
    std::mt19937 random(19);
    const int thresholds[] = {-3, 0, 1, 2, 100, 127, 128, 129, 254, 255, 256, 257};
    for (int trial = 0; trial < 1500; ++trial) {
        const int t = thresholds[trial % (sizeof(thresholds) / sizeof(thresholds[0]))];
        const int readable = 1 + static_cast<int>(random() % 80);
        std::vector<uint8_t> row(static_cast<size_t>(readable)), marks(static_cast<size_t>(readable));
        uint8_t grey = static_cast<uint8_t>(random() & 0xFF);
        for (int i = 0; i < readable; ++i) {
            if (random() % (trial % 2 == 0 ? 29 : 3) == 0) grey = static_cast<uint8_t>(random() & 0xFF);
            row[static_cast<size_t>(i)] = trial % 5 == 0 ? static_cast<uint8_t>(std::clamp(t - 1 + static_cast<int>(random() % 3), 0, 255)) : grey;
            marks[static_cast<size_t>(i)] = random() % 37 == 0 ? static_cast<uint8_t>(1 + random() % 20) : 0;
        }
        for (int kind = 0; kind <= 1; ++kind)
            for (int from = 0; from <= readable; ++from)
                for (int end = from; end <= readable; end += 1 + static_cast<int>(random() % 4)) {
                    ASSERT_EQ(VXDotRunEndWithin(row.data(), marks.data(), from, end, readable, t, kind),
                              VXDotRunEndScalar(row.data(), marks.data(), from, end, t, kind))
                        << "t " << t << " kind " << kind << " from " << from << " end " << end << " readable "
                        << readable;
                }
    }
}
