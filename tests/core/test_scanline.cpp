#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ScanLine.h"
#include "core/VXLineKernels.h"
#include "core/VXVectorTargets.h"
#include "support/VectorTargets.h"
#include "support/Points.h"
#include "imaging/ImageHelpers.h"

namespace {

// Columns hold their own x (x % 256), so a sample tells where it was read.
ImagePtr RampImage(int w, int h) {
    ImagePtr img(VXNewImage(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img->rows[y][x] = static_cast<uint8_t>(x % 256);
    return img;
}

// A line whose samples are set by hand, for the run tests.
ImagePtr ProfileImage(const std::vector<uint8_t>& profile) {
    ImagePtr img(VXNewImage(static_cast<int>(profile.size()) + 4, 5));
    for (int y = 0; y < 5; ++y)
        for (size_t x = 0; x < profile.size(); ++x) img->rows[y][x + 1] = profile[x];
    return img;
}

TEST(ScanLineConstruct, SamplingAtEachSpacing) {
    ImagePtr img = RampImage(100, 100);
    struct Row {
        float spacing;
        int count;
        float step;
        std::vector<uint8_t> firstSamples;
    };
    const Row rows[] = {
        {1.0f, 20, 1.0f, {10, 11, 12}},
        {0.5f, 40, 0.5f, {10, 10, 11, 11}},  // bilinear values truncated
        {0.0f, 20, 1.0f, {10, 11, 12}},      // nearest pixel
    };
    for (const Row& r : rows) {
        ScanLine line;
        line.Construct(img.get(), Pt(10, 20), Pt(30, 20), r.spacing, 0);
        ASSERT_EQ(line.invalid, 0);
        EXPECT_FLOAT_EQ(line.length, 20.0f);
        EXPECT_EQ(line.count, r.count);
        EXPECT_FLOAT_EQ(line.stepX, r.step);
        EXPECT_FLOAT_EQ(line.stepY, 0.0f);
        EXPECT_FLOAT_EQ(line.angle, 0.0f);
        EXPECT_EQ(line.rawSamples, line.samples);
        for (size_t i = 0; i < r.firstSamples.size(); ++i) EXPECT_EQ(line.samples[i], r.firstSamples[i]) << i;
        EXPECT_EQ(line.samples[line.count - 1], 29);
        ASSERT_NE(line.spareBuffer, nullptr);
    }
}

TEST(ScanLineConstruct, InvalidSegments) {
    ImagePtr img = RampImage(100, 100);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        VXPoint from, to;
        float spacing;
        const char* why;
    };
    const Row rows[] = {
        {Pt(10, 20), Pt(14.9f, 20), 1.0f, "shorter than 5 pixels"},
        {Pt(200, 200), Pt(300, 300), 1.0f, "wholly outside"},
        {Pt(nan, 20), Pt(30, 20), 1.0f, "not a number"},
        {Pt(10, 20), Pt(inf, 20), 1.0f, "infinite end"},
        {Pt(10, 20), Pt(30, 20), -1.0f, "negative spacing"},
        {Pt(10, 20), Pt(30, 20), 1e-9f, "spacing too fine to bound the samples"},
        {Pt(10, 20), Pt(30, 20), 15.0f, "fewer than two samples"},
        {Pt(-0.5f, 0.5f), Pt(-0.5f, 90.0f), 1.0f, "left of the first column"},
    };
    for (const Row& r : rows) {
        ScanLine line;
        line.Construct(img.get(), r.from, r.to, r.spacing, 0);
        EXPECT_EQ(line.invalid, 1) << r.why;
        EXPECT_EQ(line.samples, nullptr) << r.why;
        EXPECT_EQ(line.spareBuffer, nullptr) << r.why;
        EXPECT_EQ(line.GetElementsByThreshold(128.0f, 0, 1), 0) << r.why;
        EXPECT_EQ(line.elements.widths, nullptr) << r.why;
    }
    ScanLine five;
    five.Construct(img.get(), Pt(10, 20), Pt(15, 20), 1.0f, 0);
    EXPECT_EQ(five.invalid, 0);
    EXPECT_EQ(five.count, 5);
}

// A segment and the ends it is clipped to.
struct ClipRow {
    VXPoint from, to;
    VXPoint start, end;
};

// Constructs the row's line on img and checks its ends; the line, for further checks.
std::unique_ptr<ScanLine> ExpectClipped(VXImage* img, const ClipRow& r, float spacing) {
    auto line = std::make_unique<ScanLine>();
    line->Construct(img, r.from, r.to, spacing, 0);
    const std::string where = std::to_string(r.from.x) + "," + std::to_string(r.from.y);
    EXPECT_EQ(line->invalid, 0) << where;
    EXPECT_NEAR(line->start.x, r.start.x, 1e-4) << where;
    EXPECT_NEAR(line->start.y, r.start.y, 1e-4) << where;
    EXPECT_NEAR(line->end.x, r.end.x, 1e-4) << where;
    EXPECT_NEAR(line->end.y, r.end.y, 1e-4) << where;
    return line;
}

TEST(ScanLineConstruct, SegmentsAreClippedToTheFramesPixels) {
    ImagePtr img = RampImage(100, 100);
    const ClipRow rows[] = {
        {Pt(-50, 40), Pt(30, 40), Pt(0, 40), Pt(30, 40)},
        {Pt(30, 40), Pt(500, 40), Pt(30, 40), Pt(99, 40)},
        {Pt(50, -10), Pt(50, 200), Pt(50, 0), Pt(50, 99)},
    };
    for (const ClipRow& r : rows) ExpectClipped(img.get(), r, 0.5f);
    // Slanted through both sides: the crossing with the right side comes out a rounding
    // error past it, and is put back on it rather than losing the line.
    ImagePtr wide = RampImage(636, 234);
    ScanLine slanted;
    slanted.Construct(wide.get(), Pt(-19.4438f, 165.723f), Pt(646.088f, 24.2601f), 0.5f, 0);
    ASSERT_EQ(slanted.invalid, 0);
    EXPECT_NEAR(slanted.start.x, 0.0f, 1e-4);
    EXPECT_NEAR(slanted.end.x, 635.0f, 1e-4);
    // A long diagonal at a fine spacing across the whole image reads only inside it.
    ScanLine diagonal;
    diagonal.Construct(img.get(), Pt(-1000, -999), Pt(1000, 1001), 0.0625f, 0);
    ASSERT_EQ(diagonal.invalid, 0);
    EXPECT_GT(diagonal.count, 2000);
}

TEST(ScanLineConstruct, AnEndJustOutsideTheFrameIsMovedOntoItsSide) {
    // The crop counts an end within its area tolerance of a side as inside and leaves
    // it there; on a small image that is several hundredths of a pixel. Such a line is
    // cut along itself onto the side and sampled from there.
    ImagePtr img = RampImage(80, 60);
    const ClipRow rows[] = {
        {Pt(-0.03f, 30), Pt(70, 30), Pt(0, 30), Pt(70, 30)},
        {Pt(-0.015f, 30), Pt(70, 30), Pt(0, 30), Pt(70, 30)},
        {Pt(10, 30), Pt(79.03f, 30), Pt(10, 30), Pt(79, 30)},
        {Pt(40, -0.04f), Pt(40, 50), Pt(40, 0), Pt(40, 50)},
        {Pt(-0.03f, 20), Pt(70, 40), Pt(0, 20.00857f), Pt(70, 40)},  // along the segment
    };
    for (const ClipRow& r : rows) {
        const std::unique_ptr<ScanLine> line = ExpectClipped(img.get(), r, 1.0f);
        ASSERT_NE(line->samples, nullptr);
        EXPECT_EQ(line->samples[0], static_cast<uint8_t>(r.start.x));
    }
    // Ends just inside the first column are sampled from where they lie.
    for (const float x : {0.5f, 0.97f, 0.985f, 0.995f}) {
        ScanLine line;
        line.Construct(img.get(), Pt(x, 30), Pt(70, 30), 1.0f, 0);
        ASSERT_EQ(line.invalid, 0) << x;
        EXPECT_EQ(line.count, 69) << x;
    }
}

TEST(ScanLineConstruct, LinesEndAtTheFramesLastRealPixel) {
    // A 60 x 40 frame in a 100 x 100 image: the rest is padding, not image.
    ImagePtr img = RampImage(100, 100);
    img->frame = VXFrameExtent{60, 40};
    ScanLine across;
    across.Construct(img.get(), Pt(10, 20), Pt(90, 20), 1.0f, 0);
    ASSERT_EQ(across.invalid, 0);
    EXPECT_FLOAT_EQ(across.end.x, 59.0f);
    EXPECT_EQ(across.startAtFrameEdge, 0);
    EXPECT_EQ(across.endAtFrameEdge, 1);
    // The last real pixel is read: a line ending on the frame's edge takes the step to it.
    ASSERT_EQ(across.count, 50);
    EXPECT_EQ(across.samples[across.count - 1], 59);
    ScanLine inPadding;
    inPadding.Construct(img.get(), Pt(10, 50), Pt(90, 50), 1.0f, 0);
    EXPECT_EQ(inPadding.invalid, 1);
    ScanLine down;
    down.Construct(img.get(), Pt(30, -5), Pt(30, 95), 0.5f, 0);
    ASSERT_EQ(down.invalid, 0);
    EXPECT_FLOAT_EQ(down.start.y, 0.0f);
    EXPECT_FLOAT_EQ(down.end.y, 39.0f);
    EXPECT_EQ(down.startAtFrameEdge, 1);
    EXPECT_EQ(down.endAtFrameEdge, 1);
    // Along the first row the line leaves the frame at neither end.
    ScanLine along;
    along.Construct(img.get(), Pt(10, 0), Pt(30, 0), 1.0f, 0);
    ASSERT_EQ(along.invalid, 0);
    EXPECT_EQ(along.startAtFrameEdge, 0);
    EXPECT_EQ(along.endAtFrameEdge, 0);
    EXPECT_EQ(along.count, 20);
}

TEST(ScanLineConstruct, FramesOneOrTwoPixelsThinKeepTheirRows) {
    // Below the frame lies padding of another grey: a line must never read it.
    struct Row {
        VXFrameExtent frame;
        VXPoint from, to;
        bool valid;
    };
    const Row rows[] = {
        {{60, 1}, Pt(-5, 0), Pt(90, 0), true},        // along the one row
        {{60, 1}, Pt(-5, 0.6f), Pt(90, 0.6f), true},  // between it and the next: read on it
        {{60, 1}, Pt(-5, 1.2f), Pt(90, 1.2f), false},
        {{60, 2}, Pt(-5, 1), Pt(90, 1), true},  // the second row of two
        {{60, 2}, Pt(-5, 1.2f), Pt(90, 1.2f), false},
        {{1, 60}, Pt(0.6f, -5), Pt(0.6f, 90), true},  // a frame one column wide
        {{2, 60}, Pt(1, -5), Pt(1, 90), true},
    };
    for (const Row& r : rows) {
        ImagePtr img = RampImage(100, 100);
        img->frame = r.frame;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (x >= r.frame.width || y >= r.frame.height) img->rows[y][x] = 250;
        const bool down = r.frame.width < 3;
        if (down)  // rows hold their own y, so a sample tells where it was read
            for (int y = 0; y < r.frame.height; ++y)
                for (int x = 0; x < r.frame.width; ++x) img->rows[y][x] = static_cast<uint8_t>(y);
        ScanLine line;
        line.Construct(img.get(), r.from, r.to, 0.5f, 0);
        const std::string where = std::to_string(r.frame.width) + " x " + std::to_string(r.frame.height) + " at " +
                                  std::to_string(down ? r.from.x : r.from.y);
        ASSERT_EQ(line.invalid, r.valid ? 0 : 1) << where;
        if (!r.valid) continue;
        EXPECT_FLOAT_EQ(down ? line.end.y : line.end.x, 59.0f) << where;
        EXPECT_EQ(line.endAtFrameEdge, 1) << where;
        for (int j = 0; j < line.count; ++j) {
            const float along = down ? line.start.y + j * line.stepY : line.start.x + j * line.stepX;
            ASSERT_EQ(line.samples[j], static_cast<uint8_t>(along)) << where << ", sample " << j;
        }
    }
}

// Along a frame one pixel high (wide) every sample is read where the chain of single-
// precision additions of the step puts it, held on the one row (column): bilinear
// greys as the reference formula computes them from those positions, to the last bit,
// with the rows below the frame's one row holding other greys that a position not held
// on it would blend in. Lines on the row and up to the next one, forwards and back,
// from whole and fractional starts, at sub-pixel, whole and nearest-pixel spacings,
// in every vector form.
TEST(ScanLineConstruct, SamplesAlongAFrameOnePixelThinFollowTheChainOfAdditions) {
    std::mt19937 random(41);
    constexpr int kLong = 700;
    // The scalar reference: the clamps and the interpolation of the sampler's own form.
    auto bilinear = [](const VXImage& img, float x, float y) {
        const int x0 = std::clamp(static_cast<int>(x), 0, img.width - 2);
        const int y0 = std::clamp(static_cast<int>(y), 0, img.height - 2);
        const float fx = x - static_cast<float>(x0);
        const float fy = y - static_cast<float>(y0);
        const uint8_t* r0 = img.rows[y0];
        const uint8_t* r1 = img.rows[y0 + 1];
        const float top = r0[x0] + (static_cast<float>(r0[x0 + 1]) - r0[x0]) * fx;
        const float bot = r1[x0] + (static_cast<float>(r1[x0 + 1]) - r1[x0]) * fx;
        const float v = top + (bot - top) * fy;
        return static_cast<uint8_t>(static_cast<int>(std::min(std::max(v, 0.0f), 255.0f)));
    };
    auto nearest = [](const VXImage& img, float x, float y) {
        const int px = std::clamp(static_cast<int>(x + 0.5f), 0, img.width - 1);
        const int py = std::clamp(static_cast<int>(y + 0.5f), 0, img.height - 1);
        return img.rows[py][px];
    };
    for (bool column : {false, true}) {
        const int w = column ? 8 : kLong, h = column ? kLong : 8;
        ImagePtr img(VXNewImage(w, h));
        img->frame = column ? VXFrameExtent{1, kLong} : VXFrameExtent{kLong, 1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img->rows[y][x] = static_cast<uint8_t>(random() & 255u);
        for (float across : {0.0f, 0.3f, 0.7f})
            for (float from : {-3.0f, 0.0f, 0.25f, 2.6f})
                for (float spacing : {0.5f, 1.0f, 0.3f, 0.7f, 0.0f})
                    for (bool back : {false, true}) {
                        const float a = back ? static_cast<float>(kLong) + 4.0f : from;
                        const float b = back ? from : static_cast<float>(kLong) + 4.0f;
                        const VXPoint p = column ? Pt(across, a) : Pt(a, across);
                        const VXPoint q = column ? Pt(across, b) : Pt(b, across);
                        const std::string where = std::string(column ? "column" : "row") + " across " +
                                                  std::to_string(across) + " from " + std::to_string(from) +
                                                  " spacing " + std::to_string(spacing) + (back ? " back" : "");
                        for (VXVectorTarget target : RunnableVectorTargets()) {
                            VectorTargetScope scope(target);
                            ScanLine line;
                            line.Construct(img.get(), p, q, spacing, 0);
                            ASSERT_EQ(line.invalid, 0) << where;
                            float x = line.start.x, y = line.start.y;
                            const float lastX = column ? 0.0f : 1e30f, lastY = column ? 1e30f : 0.0f;
                            for (int j = 0; j < line.count; ++j, x += line.stepX, y += line.stepY) {
                                const float px = std::min(x, lastX), py = std::min(y, lastY);
                                const uint8_t expected =
                                    spacing > 0.0f ? bilinear(*img, px, py) : nearest(*img, px, py);
                                ASSERT_EQ(line.samples[j], expected)
                                    << VXVectorTargetName(target) << " " << where << " sample " << j;
                            }
                        }
                    }
    }
}

// A line given a twin reads and splits what it would alone: the twin's samples and
// splits where both lie along the one row (column) of a frame one pixel thin with the
// same ends and steps along it, its own everywhere else (other ends, slanted lines,
// frames of two rows whose lines read different blends).
TEST(ScanLineConstruct, ALineWithATwinReadsWhatItWouldReadAlone) {
    struct Row {
        const char* name;
        VXFrameExtent frame;
        VXPoint twinFrom, twinTo, from, to;
        int sharpen;
    };
    const Row rows[] = {
        {"one row", {90, 1}, Pt(0, 0), Pt(89, 0), Pt(0, 0.7f), Pt(89, 0.7f), 0},
        {"one row sharpened", {90, 1}, Pt(0, 0), Pt(89, 0), Pt(0, 0.4f), Pt(89, 0.4f), 1},
        {"one row, other ends", {90, 1}, Pt(0, 0), Pt(80, 0), Pt(5, 0.5f), Pt(85, 0.5f), 0},
        {"one row, slanted", {90, 1}, Pt(0, 0), Pt(89, 0), Pt(0, 0), Pt(89, 1), 0},
        {"one column", {1, 90}, Pt(0, 0), Pt(0, 89), Pt(0.6f, 0), Pt(0.6f, 89), 0},
        {"one column, other ends", {1, 90}, Pt(0, 0), Pt(0, 80), Pt(0.6f, 5), Pt(0.6f, 85), 1},
        {"two rows", {90, 2}, Pt(0, 0), Pt(89, 0), Pt(0, 0.5f), Pt(89, 0.5f), 0},
        {"two columns", {2, 90}, Pt(0, 0), Pt(0, 89), Pt(0.5f, 0), Pt(0.5f, 89), 0},
    };
    for (const Row& r : rows) {
        // Grey of every pixel its own (across the frame's rows and columns as well),
        // and the padding beyond the frame another grey.
        ImagePtr img(VXNewImage(100, 100));
        img->frame = r.frame;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                img->rows[y][x] = x >= r.frame.width || y >= r.frame.height
                                      ? 250
                                      : static_cast<uint8_t>((x * 37 + y * 101 + (x * x) % 13) % 240);
        ScanLine twin, alone, withTwin;
        twin.Construct(img.get(), r.twinFrom, r.twinTo, 0.5f, r.sharpen);
        alone.Construct(img.get(), r.from, r.to, 0.5f, r.sharpen);
        withTwin.Construct(img.get(), r.from, r.to, 0.5f, r.sharpen, &twin);
        ASSERT_EQ(twin.invalid, 0) << r.name;
        ASSERT_EQ(alone.invalid, 0) << r.name;
        ASSERT_EQ(withTwin.invalid, 0) << r.name;
        ASSERT_EQ(withTwin.count, alone.count) << r.name;
        EXPECT_EQ(withTwin.rawSamples != withTwin.samples, alone.rawSamples != alone.samples) << r.name;
        const std::vector<uint8_t> own(alone.samples, alone.samples + alone.count);
        EXPECT_EQ(std::vector<uint8_t>(withTwin.samples, withTwin.samples + withTwin.count), own) << r.name;
        EXPECT_EQ(std::vector<uint8_t>(withTwin.rawSamples, withTwin.rawSamples + withTwin.count),
                  std::vector<uint8_t>(alone.rawSamples, alone.rawSamples + alone.count))
            << r.name;
        // Splits: the twin splits first (every run, then a limit), the others after it,
        // the last request asking for the end runs only.
        for (ScanLine* line : {&twin, &alone, &withTwin}) line->frameEdgeLightRuns = 1;
        struct Split {
            int threshold, limit, endRuns;
        };
        for (const Split& q : {Split{40, -1, 0}, Split{128, -1, 0}, Split{128, 6, 0}, Split{200, -1, 0},
                               Split{128, -1, 2}}) {
            const std::string where = std::string(r.name) + " at " + std::to_string(q.threshold);
            if (q.endRuns == 0) twin.GetElementsByThreshold(static_cast<float>(q.threshold), q.limit, 1);
            const int n = alone.GetEndElementsByThreshold(static_cast<float>(q.threshold), q.limit, 1, q.endRuns);
            ASSERT_EQ(withTwin.GetEndElementsByThreshold(static_cast<float>(q.threshold), q.limit, 1, q.endRuns), n)
                << where;
            const ScanLineElements& a = alone.elements;
            const ScanLineElements& b = withTwin.elements;
            EXPECT_EQ(b.firstRunAtFrameEdge, a.firstRunAtFrameEdge) << where;
            EXPECT_EQ(b.lastRunAtFrameEdge, a.lastRunAtFrameEdge) << where;
            for (int k = 0; k < n; ++k) {
                // With end runs only, the runs between them hold nothing to compare.
                if (q.endRuns > 0 && k >= q.endRuns && k < n - q.endRuns) continue;
                ASSERT_EQ(b.widths[k], a.widths[k]) << where << ", run " << k;
                ASSERT_EQ(b.colors[k], a.colors[k]) << where << ", run " << k;
                ASSERT_EQ(b.edges[k].x, a.edges[k].x) << where << ", run " << k;
                ASSERT_EQ(b.edges[k].y, a.edges[k].y) << where << ", run " << k;
            }
            ASSERT_EQ(b.edges[n].x, a.edges[n].x) << where;
            ASSERT_EQ(b.edges[n].y, a.edges[n].y) << where;
        }
    }
}

// A split a line took from its twin stays what it was while the twin goes on splitting
// at other thresholds and limits (each in a block of its own, more than the line's
// first blocks held): read back from the line's cache after them, it still equals the
// split of a line that read and split alone.
TEST(ScanLineConstruct, ASplitTakenFromATwinOutlastsTheTwinsLaterSplits) {
    ImagePtr img(VXNewImage(200, 8));
    img->frame = VXFrameExtent{200, 1};
    for (int x = 0; x < 200; ++x) img->rows[0][x] = static_cast<uint8_t>((x * 53 + (x * x) % 29) % 250);
    for (int y = 1; y < 8; ++y) std::copy(img->rows[0], img->rows[0] + 200, img->rows[y]);
    ScanLine twin, alone, withTwin;
    twin.Construct(img.get(), Pt(0, 0), Pt(199, 0), 0.5f, 0);
    alone.Construct(img.get(), Pt(0, 0.5f), Pt(199, 0.5f), 0.5f, 0);
    withTwin.Construct(img.get(), Pt(0, 0.5f), Pt(199, 0.5f), 0.5f, 0, &twin);
    ASSERT_EQ(withTwin.Twin(), &twin);
    const int thresholds[] = {60, 128, 190};
    for (int t : thresholds) {
        twin.GetElementsByThreshold(static_cast<float>(t), 0, 1);
        withTwin.GetElementsByThreshold(static_cast<float>(t), 0, 1);
    }
    for (int t = 2; t < 254; t += 3) twin.GetElementsByThreshold(static_cast<float>(t), 7, 1);
    for (int t : thresholds) {
        const int n = alone.GetElementsByThreshold(static_cast<float>(t), 0, 1);
        ASSERT_EQ(withTwin.GetElementsByThreshold(static_cast<float>(t), 0, 1), n) << t;
        const ScanLineElements& a = alone.elements;
        const ScanLineElements& b = withTwin.elements;
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(b.widths[k], a.widths[k]) << t << ", run " << k;
            ASSERT_EQ(b.colors[k], a.colors[k]) << t << ", run " << k;
            ASSERT_EQ(b.edges[k].x, a.edges[k].x) << t << ", run " << k;
            ASSERT_EQ(b.edges[k].y, a.edges[k].y) << t << ", run " << k;
        }
    }
}

TEST(ScanLineConstruct, SharpeningNeedsElevenSamples) {
    ImagePtr img(VXNewImage(40, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 40; ++x) img->rows[y][x] = x < 8 ? 60 : 180;
    ScanLine shortLine;
    shortLine.Construct(img.get(), Pt(2, 2), Pt(12, 2), 1.0f, 1);  // 10 samples
    ASSERT_EQ(shortLine.count, 10);
    EXPECT_EQ(shortLine.rawSamples, shortLine.samples);

    ScanLine longLine;
    longLine.Construct(img.get(), Pt(2, 2), Pt(13, 2), 1.0f, 1);  // 11 samples
    ASSERT_EQ(longLine.count, 11);
    ASSERT_NE(longLine.rawSamples, longLine.samples);
    EXPECT_EQ(longLine.rawSamples[5], 60);
    EXPECT_EQ(longLine.rawSamples[6], 180);
    // (-3, 7, -3) overshoots on both sides of the step.
    EXPECT_LT(longLine.samples[5], 60);
    EXPECT_GT(longLine.samples[6], 180);
    EXPECT_EQ(longLine.samples[0], 60);

    // The constructor sharpens only for a region measured sharp.
    VXRegion sharp;
    sharp.sharpness = 25.0f;
    VXRegion unmeasured;
    ScanLine bySharp(&sharp, img.get(), Pt(2, 2), Pt(13, 2), 1.0f);
    ScanLine byUnmeasured(&unmeasured, img.get(), Pt(2, 2), Pt(13, 2), 1.0f);
    ScanLine byNone(nullptr, img.get(), Pt(2, 2), Pt(13, 2), 1.0f);
    EXPECT_NE(bySharp.rawSamples, bySharp.samples);
    EXPECT_EQ(byUnmeasured.rawSamples, byUnmeasured.samples);
    EXPECT_EQ(byNone.rawSamples, byNone.samples);
    EXPECT_EQ(bySharp.region, &sharp);
}

TEST(ScanLineElementsSplit, RunWidthsColoursAndEdges) {
    ImagePtr img = ProfileImage({200, 200, 50, 50, 50, 200, 200, 200});
    ScanLine line;
    line.Construct(img.get(), Pt(1, 2), Pt(7, 2), 1.0f, 0);  // samples 200 200 50 50 50 200
    ASSERT_EQ(line.count, 6);

    struct Row {
        int exactEnds;
        int maxElements;
        std::vector<float> widths;
        std::vector<uint8_t> colors;
    };
    const Row rows[] = {
        {1, 0, {1.48f, 3.04f, 0.48f}, {0, 1, 0}},
        {0, 0, {101.48f, 3.04f, 1000.0f}, {0, 1, 0}},
        {1, 1, {1.48f, 0.52f}, {0, 1}},  // the limit stops after the first crossing
    };
    for (const Row& r : rows) {
        ASSERT_EQ(line.GetElementsByThreshold(128.0f, r.maxElements, r.exactEnds), static_cast<int>(r.widths.size()));
        for (size_t k = 0; k < r.widths.size(); ++k) {
            EXPECT_NEAR(line.elements.widths[k], r.widths[k], 1e-4) << k;
            EXPECT_EQ(line.elements.colors[k], r.colors[k]) << k;
        }
        EXPECT_EQ(line.elements.threshold, 128);
    }
    ASSERT_EQ(line.GetElementsByThreshold(128.0f, 0, 1), 3);
    const float edges[] = {1.0f, 2.48f, 5.52f, 7.0f};  // positions 0, 1.48, 4.52 and 6 from x = 1
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(line.elements.edges[k].x, edges[k], 1e-4) << k;
        EXPECT_FLOAT_EQ(line.elements.edges[k].y, 2.0f);
    }
}

TEST(ScanLineElementsSplit, RunsAtTheFramesEdgeReachItsOuterBorder) {
    // Light columns 0..6, dark 7..13, light 14..19 in a 20-column frame padded with dark
    // columns: the padding neither widens the last light run nor ends it.
    ImagePtr img(VXNewImage(32, 8));
    img->frame = VXFrameExtent{20, 8};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) img->rows[y][x] = x < 7 || (x >= 14 && x < 20) ? 220 : 36;
    struct Row {
        float spacing;
        int maxElements;
        std::vector<float> widths;  // in pixels
        int firstAtEdge, lastAtEdge;
    };
    const Row rows[] = {
        // 7 and 6 whole pixels: each run reaches half a pixel beyond the outermost centre.
        {1.0f, 0, {7.0f, 7.0f, 6.0f}, 1, 1},
        {0.5f, 0, {7.0f, 7.0f, 6.0f}, 1, 1},
        {0.0f, 0, {7.0f, 7.0f, 6.0f}, 1, 1},
        // Stopped by its limit, the last run is partial and does not reach the edge.
        {1.0f, 1, {7.0f, 0.5f}, 1, 0},
    };
    for (const Row& r : rows) {
        ScanLine line;
        line.Construct(img.get(), Pt(-10, 3), Pt(40, 3), r.spacing, 0);
        ASSERT_EQ(line.invalid, 0);
        const float unit = r.spacing > 0.0f ? r.spacing : 1.0f;
        ASSERT_EQ(line.GetElementsByThreshold(128.0f, r.maxElements, 1), static_cast<int>(r.widths.size()));
        for (size_t k = 0; k < r.widths.size(); ++k)
            EXPECT_NEAR(line.elements.widths[k] * unit, r.widths[k], 0.02f) << r.spacing << " run " << k;
        EXPECT_EQ(line.elements.firstRunAtFrameEdge, r.firstAtEdge);
        EXPECT_EQ(line.elements.lastRunAtFrameEdge, r.lastAtEdge);
    }
    // Ends inside the frame measure their runs from the first to the last sample.
    ScanLine inside;
    inside.Construct(img.get(), Pt(2, 3), Pt(18, 3), 1.0f, 0);
    ASSERT_EQ(inside.GetElementsByThreshold(128.0f, 0, 1), 3);
    EXPECT_NEAR(inside.elements.widths[0], 4.5f, 0.02f);
    EXPECT_NEAR(inside.elements.widths[2], 3.5f, 0.02f);
    EXPECT_EQ(inside.elements.firstRunAtFrameEdge, 0);
    EXPECT_EQ(inside.elements.lastRunAtFrameEdge, 0);
}

// With frameEdgeLightRuns, a dark run that reaches the frame's edge (a bar the frame
// cut off from its margin) gets a light run of no width beside it, which then is the
// run at the edge; light runs at the edge, ends inside the frame and the end of a
// split stopped by its limit get none. The limit counts the runs after the first.
TEST(ScanLineElementsSplit, DarkRunsAtTheFramesEdgeGetALightRunOfNoWidth) {
    // Dark columns 0..4, light 5..9, dark 10..19 in a 20-column frame; at threshold 30
    // every column is light.
    ImagePtr img(VXNewImage(32, 8));
    img->frame = VXFrameExtent{20, 8};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) img->rows[y][x] = x >= 5 && x < 10 ? 220 : 36;
    struct Row {
        const char* what;
        VXPoint from, to;
        int threshold, maxElements;
        std::vector<float> widths;  // in pixels, one sample each
        std::vector<uint8_t> colors;
        int firstAtEdge, lastAtEdge;
    };
    const Row rows[] = {
        {"both ends dark", Pt(-10, 3), Pt(40, 3), 128, 0, {0, 5, 5, 10, 0}, {0, 1, 0, 1, 0}, 1, 1},
        {"read backwards", Pt(40, 3), Pt(-10, 3), 128, 0, {0, 10, 5, 5, 0}, {0, 1, 0, 1, 0}, 1, 1},
        {"light everywhere", Pt(-10, 3), Pt(40, 3), 30, 0, {20}, {0}, 1, 1},
        {"one end inside", Pt(2, 3), Pt(40, 3), 128, 0, {2.5f, 5, 10, 0}, {1, 0, 1, 0}, 0, 1},
        {"stopped by its limit", Pt(-10, 3), Pt(40, 3), 128, 1, {0, 5, 0.5f}, {0, 1, 0}, 1, 0},
    };
    for (const Row& r : rows) {
        for (int flag : {0, 1}) {
            ScanLine line;
            line.frameEdgeLightRuns = flag;
            line.Construct(img.get(), r.from, r.to, 1.0f, 0);
            ASSERT_EQ(line.invalid, 0) << r.what;
            // Without the setting (and with artificial quiet zones) the runs of no width
            // are left out.
            std::vector<float> widths;
            std::vector<uint8_t> colors;
            for (size_t k = 0; k < r.widths.size(); ++k) {
                if (flag == 1 || r.widths[k] != 0.0f) {
                    widths.push_back(r.widths[k]);
                    colors.push_back(r.colors[k]);
                }
            }
            const int measured = static_cast<int>(std::count_if(r.widths.begin(), r.widths.end(),
                                                                [](float w) { return w != 0.0f; }));
            const std::string where = std::string(r.what) + (flag == 1 ? ", light runs" : ", none");
            const int runs = line.GetElementsByThreshold(static_cast<float>(r.threshold), r.maxElements, 1);
            ASSERT_EQ(runs, static_cast<int>(widths.size())) << where;
            EXPECT_EQ(line.CountRunsByThreshold(static_cast<float>(r.threshold), r.maxElements), runs) << where;
            for (int k = 0; k < runs; ++k) {
                EXPECT_NEAR(line.elements.widths[k], widths[static_cast<size_t>(k)], 0.02f) << where << " run " << k;
                EXPECT_EQ(line.elements.colors[k], colors[static_cast<size_t>(k)]) << where << " run " << k;
                // A run of no width begins and ends at one point.
                if (line.elements.widths[k] == 0.0f) {
                    EXPECT_EQ(line.elements.edges[k].x, line.elements.edges[k + 1].x) << where << " run " << k;
                    EXPECT_EQ(line.elements.edges[k].y, line.elements.edges[k + 1].y) << where << " run " << k;
                }
            }
            EXPECT_EQ(line.elements.firstRunAtFrameEdge, r.firstAtEdge) << where;
            EXPECT_EQ(line.elements.lastRunAtFrameEdge, r.lastAtEdge) << where;
            EXPECT_EQ(line.GetElementsByThreshold(static_cast<float>(r.threshold), r.maxElements, 0), measured) << where;
        }
    }

    // The setting is part of a split's key: a split made without it does not answer.
    ScanLine line;
    line.Construct(img.get(), Pt(-10, 3), Pt(40, 3), 1.0f, 0);
    ASSERT_EQ(line.GetElementsByThreshold(128.0f, 0, 1), 3);
    line.frameEdgeLightRuns = 1;
    EXPECT_EQ(line.GetElementsByThreshold(128.0f, 0, 1), 5);
    EXPECT_EQ(line.elementsCache.size(), 2u);
}

TEST(ScanLineElementsSplit, CacheIsKeyedByThresholdLimitAndEnds) {
    ImagePtr img = ProfileImage({200, 200, 50, 50, 50, 200, 60, 200, 200});
    ScanLine line;
    line.Construct(img.get(), Pt(1, 2), Pt(9, 2), 1.0f, 0);
    ASSERT_EQ(line.count, 8);

    ASSERT_EQ(line.GetElementsByThreshold(128.7f, 0, 1), 5);
    const float* first = line.elements.widths;
    EXPECT_EQ(line.threshold, 128);
    // Same integer threshold, limit and ends: the same split, no new one.
    EXPECT_EQ(line.GetElementsByThreshold(128.0f, -1, 1), 5);
    EXPECT_EQ(line.elements.widths, first);
    EXPECT_EQ(line.elementsCache.size(), 1u);

    // A limited split is its own entry, and does not answer a later unlimited call.
    EXPECT_EQ(line.GetElementsByThreshold(128.0f, 1, 1), 2);
    EXPECT_EQ(line.elementsCache.size(), 2u);
    EXPECT_EQ(line.GetElementsByThreshold(128.0f, 0, 1), 5);
    EXPECT_EQ(line.elements.widths, first);
    EXPECT_EQ(line.GetElementsByThreshold(128.0f, 0, 0), 5);
    EXPECT_NEAR(line.elements.widths[4], 1000.0f, 1e-3);
    EXPECT_EQ(line.elementsCache.size(), 3u);

    // Another threshold splits again.
    EXPECT_EQ(line.GetElementsByThreshold(55.0f, 0, 1), 3);
    EXPECT_EQ(line.threshold, 55);
    EXPECT_EQ(line.elementsCache.size(), 4u);
}

TEST(ScanLineElementsSplit, SampleAtTheThresholdIsLight) {
    ImagePtr img = ProfileImage({200, 200, 128, 50, 50, 50, 200, 200});
    ScanLine line;
    line.Construct(img.get(), Pt(1, 2), Pt(8, 2), 1.0f, 0);
    ASSERT_EQ(line.GetElementsByThreshold(128.0f, 0, 1), 3);
    EXPECT_EQ(line.elements.colors[0], 0);
    // The crossing falls (almost exactly) on the sample equal to the threshold.
    EXPECT_NEAR(line.elements.edges[1].x, 3.0f, 1e-3);
    EXPECT_NEAR(line.elements.widths[0], 2.0f, 1e-3);
}

TEST(ScanLineElementsSplit, ExtremeThresholdsGiveOneRun) {
    ImagePtr img = ProfileImage({200, 200, 50, 50, 50, 200, 200});
    ScanLine line;
    line.Construct(img.get(), Pt(1, 2), Pt(7, 2), 1.0f, 0);
    EXPECT_EQ(line.GetElementsByThreshold(-1e30f, 0, 1), 1);
    EXPECT_EQ(line.elements.colors[0], 0);
    EXPECT_EQ(line.GetElementsByThreshold(1e30f, 0, 1), 1);
    EXPECT_EQ(line.elements.colors[0], 1);
    EXPECT_EQ(line.GetElementsByThreshold(std::numeric_limits<float>::quiet_NaN(), 0, 1), 0);
}

// The split as a plain walk over the samples, one addition per sample: the reference
// the line's faster walk must reproduce bit for bit.
struct ReferenceSplit {
    std::vector<float> widths;
    std::vector<uint8_t> colors;
    std::vector<VXPoint> edges;
};

ReferenceSplit SplitSampleBySample(const ScanLine& line, int t, int maxElements, int exactEnds) {
    ReferenceSplit r;
    const int limit = maxElements > 0 ? maxElements : 100000000;
    const float unit = line.spacing > 0.0f ? line.spacing : 1.0f;
    uint8_t colour = line.samples[0] < t ? 1 : 0;
    float d = exactEnds == 1 ? 0.0f : 100.0f / unit;
    r.edges.push_back(line.start);
    for (int j = 1; j < line.count; ++j) {
        const uint8_t c = line.samples[j] < t ? 1 : 0;
        if (c == colour) {
            d += 1.0f;
            continue;
        }
        float a = std::fabs(static_cast<float>(t) - static_cast<float>(line.samples[j - 1]));
        float b = std::fabs(static_cast<float>(t) - static_cast<float>(line.samples[j]));
        if (a == 0.0f) a = 0.00001f;
        if (b == 0.0f) b = 0.00001f;
        const float pos = static_cast<float>(j - 1) + a / (a + b);
        r.colors.push_back(colour);
        r.widths.push_back(d + a / (a + b));
        r.edges.push_back(Pt(line.start.x + pos * line.stepX, line.start.y + pos * line.stepY));
        d = b / (a + b);
        colour = c;
        if (static_cast<int>(r.widths.size()) >= limit) break;
    }
    r.colors.push_back(colour);
    r.widths.push_back(exactEnds == 1 ? d : 1000.0f / unit);
    r.edges.push_back(Pt(line.start.x + static_cast<float>(line.count) * line.stepX,
                         line.start.y + static_cast<float>(line.count) * line.stepY));
    return r;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every target this build has and this processor runs, the scalar form first.
std::vector<VXVectorTarget> RunnableTargets() {
    std::vector<VXVectorTarget> out = {VXVectorTarget::Scalar};
    for (VXVectorTarget t : RunnableVectorTargets()) out.push_back(t);
    return out;
}

// Profiles of runs from one sample to thousands (the run widths then cross many powers
// of two), at spacings that start the first run from 0, 100, 200 or 1600 samples,
// under every vector target.
TEST(ScanLineElementsSplit, SplitsEqualTheSampleBySampleWalkBitForBit) {
    for (VXVectorTarget target : RunnableTargets()) {
        VectorTargetScope scope(target);
        std::mt19937 random(45);
        const float spacings[] = {1.0f, 0.5f, 0.0625f, 0.0f};
        for (int trial = 0; trial < 60; ++trial) {
            const float spacing = spacings[trial % 4];
            const size_t pixels = spacing == 0.0625f ? 500 : 4000;
            const int longest = trial % 3 == 0 ? 3000 : trial % 3 == 1 ? 40 : 4;
            std::vector<uint8_t> profile;
            while (profile.size() < pixels) {
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(longest));
                const int level = static_cast<int>(random() % 256);
                for (int i = 0; i < length; ++i)
                    profile.push_back(
                        static_cast<uint8_t>(std::clamp(level + static_cast<int>(random() % 5) - 2, 0, 255)));
            }
            ImagePtr img = ProfileImage(profile);
            ScanLine line;
            line.Construct(img.get(), Pt(1, 2), Pt(static_cast<float>(profile.size()), 2.3f), spacing, 0);
            ASSERT_EQ(line.invalid, 0);
            // Inside the frame: no run is measured on to its edge.
            ASSERT_EQ(line.startAtFrameEdge + line.endAtFrameEdge, 0);
            for (int t : {0, 1, 77, 128, 200, 255, 256}) {
                for (int maxElements : {0, 1, 20, 100}) {
                    for (int exactEnds : {0, 1}) {
                        ScanLine fresh;  // a new line each time: no answer from the cache
                        fresh.Construct(img.get(), line.start, line.end, spacing, 0);
                        const ReferenceSplit want = SplitSampleBySample(fresh, t, maxElements, exactEnds);
                        const int runs = fresh.GetElementsByThreshold(static_cast<float>(t), maxElements, exactEnds);
                        const std::string where = std::string(VXVectorTargetName(target)) + " trial " +
                                                  std::to_string(trial) + " t " + std::to_string(t) + " limit " +
                                                  std::to_string(maxElements);
                        ASSERT_EQ(runs, static_cast<int>(want.widths.size())) << where;
                        for (int k = 0; k < runs; ++k) {
                            ASSERT_TRUE(SameBits(fresh.elements.widths[k], want.widths[static_cast<size_t>(k)]))
                                << where << " run " << k << ": " << fresh.elements.widths[k] << " vs "
                                << want.widths[static_cast<size_t>(k)];
                            ASSERT_EQ(fresh.elements.colors[k], want.colors[static_cast<size_t>(k)]) << where;
                        }
                        for (int k = 0; k <= runs; ++k) {
                            const VXPoint& e = fresh.elements.edges[k];
                            const VXPoint& w = want.edges[static_cast<size_t>(k)];
                            ASSERT_TRUE(SameBits(e.x, w.x) && SameBits(e.y, w.y)) << where << " edge " << k;
                            ASSERT_EQ(e.weight, k == 0 ? line.start.weight : 0.0f) << where;
                            ASSERT_EQ(e.valid, k == 0 ? line.start.valid : 0) << where;
                        }
                    }
                }
            }
        }
    }
}

// The run count and the end-runs split equal the whole split under every target: the
// count for every limit, the first and last endRuns runs bit for bit (with the edges
// around them, the frame-edge flags and the limit's stop), on lines of a few to a few
// hundred runs, with and without light runs of no width at the frame's edge; a whole
// split already made answers an end-runs request, not the reverse.
TEST(ScanLineElementsSplit, RunCountsAndEndRunsEqualTheWholeSplit) {
    for (VXVectorTarget target : RunnableTargets()) {
        VectorTargetScope scope(target);
        std::mt19937 random(46);
        for (int trial = 0; trial < 24; ++trial) {
            std::vector<uint8_t> profile;
            const int longest = trial % 2 == 0 ? 12 : 3;
            const size_t pixels = trial % 3 == 0 ? 40 : 700;
            while (profile.size() < pixels) {
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(longest));
                const uint8_t level = static_cast<uint8_t>(random() % 256);
                profile.insert(profile.end(), static_cast<size_t>(length), level);
            }
            ImagePtr img = ProfileImage(profile);
            // From the frame's edge on odd trials: the first and last runs reach it.
            const VXPoint from = trial % 2 == 1 ? Pt(-5, 2) : Pt(1, 2);
            const VXPoint to = Pt(static_cast<float>(profile.size()) + (trial % 2 == 1 ? 10.0f : 0.0f), 2.4f);
            // From the frame's edge, with and without light runs of no width beside dark
            // runs there.
            const int lightRuns = trial % 2 == 1 && trial % 3 != 0 ? 1 : 0;
            for (int t : {0, 1, 90, 128, 255, 256}) {
                for (int maxElements : {0, 10, 15, 100}) {
                    const std::string where = std::string(VXVectorTargetName(target)) + " trial " +
                                              std::to_string(trial) + " t " + std::to_string(t) + " limit " +
                                              std::to_string(maxElements);
                    ScanLine whole;
                    whole.frameEdgeLightRuns = lightRuns;
                    whole.Construct(img.get(), from, to, trial % 4 < 2 ? 0.5f : 0.0f, 0);
                    ASSERT_EQ(whole.invalid, 0);
                    const int runs = whole.GetElementsByThreshold(static_cast<float>(t), maxElements, 1);
                    for (int endRuns : {1, 7, 15}) {
                        ScanLine ends;
                        ends.frameEdgeLightRuns = lightRuns;
                        ends.Construct(img.get(), from, to, whole.spacing, 0);
                        ASSERT_EQ(ends.CountRunsByThreshold(static_cast<float>(t), maxElements), runs) << where;
                        ASSERT_EQ(ends.GetEndElementsByThreshold(static_cast<float>(t), maxElements, 1, endRuns), runs)
                            << where;
                        const ScanLineElements& a = whole.elements;
                        const ScanLineElements& b = ends.elements;
                        EXPECT_EQ(b.firstRunAtFrameEdge, a.firstRunAtFrameEdge) << where;
                        EXPECT_EQ(b.lastRunAtFrameEdge, a.lastRunAtFrameEdge) << where;
                        for (int k = 0; k < runs; ++k) {
                            if (k >= endRuns && k < runs - endRuns) continue;
                            ASSERT_TRUE(SameBits(b.widths[k], a.widths[k])) << where << " ends " << endRuns << " run " << k;
                            ASSERT_EQ(b.colors[k], a.colors[k]) << where << " run " << k;
                            for (int e : {k, k + 1})
                                ASSERT_TRUE(SameBits(b.edges[e].x, a.edges[e].x) && SameBits(b.edges[e].y, a.edges[e].y))
                                    << where << " edge " << e;
                        }
                    }
                    // The whole split answers an end-runs request; an end-runs split is
                    // never taken for a whole one.
                    const float* wholeWidths = whole.elements.widths;
                    EXPECT_EQ(whole.GetEndElementsByThreshold(static_cast<float>(t), maxElements, 1, 15), runs);
                    EXPECT_EQ(whole.elements.widths, wholeWidths) << where;
                    ScanLine ends;
                    ends.frameEdgeLightRuns = lightRuns;
                    ends.Construct(img.get(), from, to, whole.spacing, 0);
                    ends.GetEndElementsByThreshold(static_cast<float>(t), maxElements, 1, 15);
                    const float* endWidths = ends.elements.widths;
                    ASSERT_EQ(ends.GetElementsByThreshold(static_cast<float>(t), maxElements, 1), runs);
                    EXPECT_EQ(ends.elementsCache.size(), 2u) << where;
                    EXPECT_NE(ends.elements.widths, endWidths) << where;
                }
            }
        }
    }
}

// Lines of 0 to 2000 pixels with runs of one to a hundred samples, split at thresholds
// equal to a sample's grey and one either side of it (the distance of zero on either
// side of a crossing), under every target: the whole split equals the sample-by-sample
// walk bit for bit, and an end-runs split of 0 to 40 end runs (often more than half the
// runs there are) equals the whole split on its first and last runs, the edges around
// them, its count and its frame-edge flags.
TEST(ScanLineElementsSplit, EndRunsOfRandomLinesEqualTheWholeSplit) {
    for (VXVectorTarget target : RunnableTargets()) {
        VectorTargetScope scope(target);
        std::mt19937 random(47);
        const float spacings[] = {1.0f, 0.5f, 0.0f};
        for (int trial = 0; trial < 150; ++trial) {
            const int pixels = trial < 3 ? trial * 3 : static_cast<int>(random() % 2001);
            const int longest = 1 + static_cast<int>(random() % 100);
            std::vector<uint8_t> profile;
            while (static_cast<int>(profile.size()) < pixels) {
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(longest));
                const int level = static_cast<int>(random() % 256);
                for (int i = 0; i < length && static_cast<int>(profile.size()) < pixels; ++i)
                    profile.push_back(
                        static_cast<uint8_t>(std::clamp(level + static_cast<int>(random() % 3) - 1, 0, 255)));
            }
            ImagePtr img = ProfileImage(profile);
            const float spacing = spacings[trial % 3];
            const VXPoint from = Pt(1, 2);
            const VXPoint to = Pt(static_cast<float>(pixels), 2.2f);
            for (int pick = 0; pick < 4; ++pick) {
                const int grey = pixels > 0 ? profile[random() % static_cast<unsigned>(pixels)] : 128;
                const int t = std::clamp(grey + static_cast<int>(random() % 3) - 1, 0, 256);
                const int maxElements = pick == 0 ? 0 : pick == 1 ? 100 : 1 + static_cast<int>(random() % 300);
                const std::string where = std::string(VXVectorTargetName(target)) + " trial " + std::to_string(trial) +
                                          " t " + std::to_string(t) + " limit " + std::to_string(maxElements);
                ScanLine whole;
                whole.Construct(img.get(), from, to, spacing, 0);
                const int runs = whole.GetElementsByThreshold(static_cast<float>(t), maxElements, 1);
                if (whole.invalid != 0) {
                    EXPECT_EQ(runs, 0) << where;
                } else {
                    ASSERT_EQ(whole.startAtFrameEdge + whole.endAtFrameEdge, 0) << where;
                    const ReferenceSplit want = SplitSampleBySample(whole, t, maxElements, 1);
                    ASSERT_EQ(runs, static_cast<int>(want.widths.size())) << where;
                    for (int k = 0; k < runs; ++k) {
                        ASSERT_TRUE(SameBits(whole.elements.widths[k], want.widths[static_cast<size_t>(k)]))
                            << where << " run " << k;
                        ASSERT_EQ(whole.elements.colors[k], want.colors[static_cast<size_t>(k)]) << where;
                    }
                    for (int k = 0; k <= runs; ++k) {
                        const VXPoint& e = whole.elements.edges[k];
                        const VXPoint& w = want.edges[static_cast<size_t>(k)];
                        ASSERT_TRUE(SameBits(e.x, w.x) && SameBits(e.y, w.y)) << where << " edge " << k;
                        ASSERT_EQ(e.weight, 0.0f) << where;
                        ASSERT_EQ(e.valid, k == 0 ? whole.start.valid : 0) << where;
                    }
                }
                for (int endRuns = 0; endRuns <= 40; endRuns += 1 + static_cast<int>(random() % 4)) {
                    ScanLine ends;
                    ends.Construct(img.get(), from, to, spacing, 0);
                    ASSERT_EQ(ends.GetEndElementsByThreshold(static_cast<float>(t), maxElements, 1, endRuns), runs)
                        << where << " ends " << endRuns;
                    if (runs == 0) continue;
                    const ScanLineElements& a = whole.elements;
                    const ScanLineElements& b = ends.elements;
                    EXPECT_EQ(b.firstRunAtFrameEdge, a.firstRunAtFrameEdge) << where;
                    EXPECT_EQ(b.lastRunAtFrameEdge, a.lastRunAtFrameEdge) << where;
                    for (int k = 0; k < runs; ++k) {
                        if (endRuns > 0 && k >= endRuns && k < runs - endRuns) continue;
                        ASSERT_TRUE(SameBits(b.widths[k], a.widths[k])) << where << " ends " << endRuns << " run " << k;
                        ASSERT_EQ(b.colors[k], a.colors[k]) << where << " run " << k;
                        for (int e : {k, k + 1}) {
                            ASSERT_TRUE(SameBits(b.edges[e].x, a.edges[e].x) && SameBits(b.edges[e].y, a.edges[e].y))
                                << where << " ends " << endRuns << " edge " << e;
                            ASSERT_EQ(b.edges[e].weight, a.edges[e].weight) << where;
                            ASSERT_EQ(b.edges[e].valid, a.edges[e].valid) << where;
                        }
                    }
                }
            }
        }
    }
}

// The middle grey leaves the margin's samples out at both ends; with none left it is
// 127.
TEST(ScanLineElementsSplit, MiddleGreyBetweenTheInnerSamples) {
    ImagePtr img = ProfileImage({0, 255, 40, 90, 200, 60, 250, 3});
    ScanLine line;
    line.Construct(img.get(), Pt(1, 2), Pt(9, 2), 1.0f, 0);
    ASSERT_EQ(line.count, 8);
    EXPECT_EQ(line.MiddleGrey(0), 127);           // 0 and 255
    EXPECT_EQ(line.MiddleGrey(1), (40 + 255) / 2);
    EXPECT_EQ(line.MiddleGrey(2), (40 + 200) / 2);
    EXPECT_EQ(line.MiddleGrey(3), (90 + 200) / 2);
    EXPECT_EQ(line.MiddleGrey(4), 127);
}

// The colour bits and the colour changes of every vector form equal the scalar
// comparison, at the thresholds next to the ends of the grey range, for lengths around
// whole words and sixteens and changes counted from the second sample on or from
// further in (the last vector partly past the end).
TEST(ScanLineKernels, ColourBitsEqualTheScalarComparison) {
    std::mt19937 random(7);
    std::vector<uint8_t> samples(64 * 5 + 16);
    for (uint8_t& v : samples) v = static_cast<uint8_t>(random() & 255u);
    samples[3] = 0;
    samples[4] = 255;
    for (VXVectorTarget target : RunnableTargets()) {
        const VXLineKernels* kernels = VXLineKernelsFor(target);
        if (kernels == nullptr) continue;
        for (int n : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 200, 64 * 5}) {
            for (int t : {1, 2, 127, 128, 129, 254, 255}) {
                std::vector<uint8_t> bits(static_cast<size_t>(n) / 8 + 8, 0xA5);
                const int done = kernels->colourBits(samples.data(), n, static_cast<uint8_t>(t), bits.data());
                ASSERT_EQ(done, (n + 15) / 16 * 16) << VXVectorTargetName(target) << " n " << n;
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ((bits[static_cast<size_t>(i / 8)] >> (i % 8)) & 1, samples[static_cast<size_t>(i)] < t ? 1 : 0)
                        << VXVectorTargetName(target) << " n " << n << " t " << t << " sample " << i;
                for (int from : {1, 2, 15, 17, 64, 65, 130}) {
                    int want = 0;
                    for (int j = from; j < n; ++j)
                        want += (samples[static_cast<size_t>(j)] < t) != (samples[static_cast<size_t>(j - 1)] < t) ? 1 : 0;
                    ASSERT_EQ(kernels->colourChanges(samples.data(), from, n, static_cast<uint8_t>(t)), want)
                        << VXVectorTargetName(target) << " n " << n << " t " << t << " from " << from;
                }
            }
        }
    }
}

// The vector measurement of runs equals the scalar walk's, one run after another, bit
// for bit, under every target: runs of no whole samples, of a few and of millions, grey
// distances of zero on either side, thresholds at both ends of the grey range, a last
// vector partly past the runs; it stops just before the vector holding a run that
// starts outside [0, 1) or is too long for its sums, and measures every run before it.
TEST(ScanLineKernels, MeasuredRunsEqualTheScalarWalk) {
    std::mt19937 random(31);
    std::vector<uint8_t> samples(400 + 16);
    for (uint8_t& v : samples) v = static_cast<uint8_t>(random() % 4u == 0 ? 128 : random() & 255u);
    const VXPoint origin = Pt(3.25f, -7.5f);
    const float dx = 0.4970703f, dy = -0.0517578f;
    for (VXVectorTarget target : RunnableTargets()) {
        const VXLineKernels* kernels = VXLineKernelsFor(target);
        if (kernels == nullptr) continue;
        for (int trial = 0; trial < 400; ++trial) {
            const int n = 1 + static_cast<int>(random() % 40u);
            const float t = std::array<float, 4>{128.0f, 1.0f, 255.0f, 77.0f}[static_cast<size_t>(trial % 4)];
            std::vector<int> ends(static_cast<size_t>(n) + 16), wholes(static_cast<size_t>(n) + 16);
            for (int i = 0; i < n + 16; ++i) {
                ends[static_cast<size_t>(i)] = 1 + static_cast<int>(random() % 399u);
                const unsigned kind = random() % 8u;
                wholes[static_cast<size_t>(i)] = i >= n ? 0
                                                 : kind == 0 ? 0
                                                 : kind == 1 ? static_cast<int>(random() % (1u << 16))
                                                             : static_cast<int>(random() % 70u);
            }
            // Now and then a run just short enough, or too long, for the vector form.
            if (trial % 50 == 1) wholes[random() % static_cast<size_t>(n)] = (1 << 22) - 1;
            if (trial % 9 == 0) wholes[random() % static_cast<size_t>(n)] = (1 << 22) + static_cast<int>(random() % 5u);
            const float start = std::array<float, 6>{0.0f, 0.3f, 1.0f, -0.25f, 1.75f, 0.99999994f}[random() % 6u];
            std::vector<float> widths(static_cast<size_t>(n) + 16, -1.0f);
            std::vector<VXPoint> edges(static_cast<size_t>(n) + 16);
            float carried = start;
            const int got = kernels->measureRuns(samples.data(), t, 0.00001f, ends.data(), wholes.data(), n, origin, dx,
                                                 dy, carried, widths.data(), edges.data());
            const std::string where = std::string(VXVectorTargetName(target)) + " trial " + std::to_string(trial);
            ASSERT_GE(got, 0) << where;
            ASSERT_LE(got, n) << where;
            // The reference, run by run, up to the last run measured; firstUnfit: where
            // the vector form must stop.
            float d = start;
            int firstUnfit = n;
            for (int i = 0; i < n; ++i) {
                const int m = wholes[static_cast<size_t>(i)];
                const float from = i == 0 ? start : 0.5f;  // later runs start inside [0, 1)
                if (m > 0 && !(from >= 0.0f && from < 1.0f && m < (1 << 22))) {
                    firstUnfit = i;
                    break;
                }
            }
            for (int i = 0; i < got; ++i) {
                const int j = ends[static_cast<size_t>(i)];
                const int m = wholes[static_cast<size_t>(i)];
                for (int w = 0; w < m; ++w) d += 1.0f;
                float a = std::fabs(t - static_cast<float>(samples[static_cast<size_t>(j - 1)]));
                float b = std::fabs(t - static_cast<float>(samples[static_cast<size_t>(j)]));
                if (a == 0.0f) a = 0.00001f;
                if (b == 0.0f) b = 0.00001f;
                const float pos = static_cast<float>(j - 1) + a / (a + b);
                ASSERT_TRUE(SameBits(widths[static_cast<size_t>(i)], d + a / (a + b))) << where << " run " << i;
                ASSERT_TRUE(SameBits(edges[static_cast<size_t>(i)].x, origin.x + pos * dx)) << where << " run " << i;
                ASSERT_TRUE(SameBits(edges[static_cast<size_t>(i)].y, origin.y + pos * dy)) << where << " run " << i;
                ASSERT_EQ(edges[static_cast<size_t>(i)].weight, 0.0f) << where;
                ASSERT_EQ(edges[static_cast<size_t>(i)].valid, 0) << where;
                d = b / (a + b);
            }
            // Everything up to the vector of the first run it cannot take, nothing of it.
            const int lanes = target == VXVectorTarget::AVX512 ? 16 : target == VXVectorTarget::AVX2 ? 8 : 4;
            ASSERT_EQ(got, firstUnfit == n ? n : firstUnfit / lanes * lanes) << where;
            ASSERT_TRUE(SameBits(carried, got > 0 ? d : start)) << where;
        }
    }
}

// A line made again on the same object splits as a new line would.
TEST(ScanLineElementsSplit, ALineMadeAgainSplitsAsANewOne) {
    ImagePtr img = ProfileImage({200, 200, 50, 50, 50, 200, 60, 200, 200, 40, 40, 40, 40, 200, 200, 200});
    ScanLine reused;
    reused.Construct(img.get(), Pt(1, 2), Pt(16, 2), 0.5f, 0);
    ASSERT_EQ(reused.GetElementsByThreshold(128.0f, 0, 1), 7);
    reused.GetElementsByThreshold(100.0f, 0, 1);
    reused.Construct(img.get(), Pt(3, 2), Pt(9, 2), 1.0f, 0);
    EXPECT_EQ(reused.elementsCache.size(), 0u);
    ScanLine fresh;
    fresh.Construct(img.get(), Pt(3, 2), Pt(9, 2), 1.0f, 0);
    ASSERT_EQ(reused.count, fresh.count);
    EXPECT_EQ(std::vector<uint8_t>(reused.samples, reused.samples + reused.count),
              std::vector<uint8_t>(fresh.samples, fresh.samples + fresh.count));
    ASSERT_EQ(reused.GetElementsByThreshold(128.0f, 0, 1), fresh.GetElementsByThreshold(128.0f, 0, 1));
    for (int k = 0; k < fresh.elements.count; ++k) {
        EXPECT_EQ(reused.elements.widths[k], fresh.elements.widths[k]) << k;
        EXPECT_EQ(reused.elements.colors[k], fresh.elements.colors[k]) << k;
        EXPECT_EQ(reused.elements.edges[k + 1].x, fresh.elements.edges[k + 1].x) << k;
    }
}

// Samples under every vector target equal the scalar form's: lines at any angle, from
// inside and from beyond every border, at bilinear and nearest-pixel spacings, over an
// image whose rows lie apart in a larger buffer and over one whose rows are shuffled
// (no fixed stride: the scalar form alone).
TEST(ScanLineKernels, SamplesOfEveryTargetEqualTheScalarForm) {
    std::mt19937 random(11);
    const int w = 157, h = 93, stride = 171;
    std::vector<uint8_t> buffer(static_cast<size_t>(stride) * (h + 2) + 7);
    for (uint8_t& v : buffer) v = static_cast<uint8_t>(random() & 255u);
    ImagePtr strided(VXNewImageView(buffer.data() + 5, w, h));
    for (int y = 0; y < h; ++y) strided->rows[y] = buffer.data() + 5 + static_cast<size_t>(y) * stride;
    ImagePtr shuffled(VXNewImageView(buffer.data() + 5, w, h));
    for (int y = 0; y < h; ++y) shuffled->rows[y] = buffer.data() + 5 + static_cast<size_t>((y * 37) % h) * stride;

    auto coordinate = [&random](int size) {
        return static_cast<float>(static_cast<int>(random() % static_cast<unsigned>(size + 40)) - 20) +
               static_cast<float>(random() % 1000u) / 1000.0f;
    };
    for (VXImage* image : {strided.get(), shuffled.get()}) {
        for (int trial = 0; trial < 400; ++trial) {
            const VXPoint from = Pt(coordinate(w), coordinate(h));
            const VXPoint to = Pt(coordinate(w), coordinate(h));
            const float spacing = std::array<float, 4>{0.0f, 0.5f, 1.0f, 0.3f}[static_cast<size_t>(trial % 4)];
            ScanLine reference;
            {
                VectorTargetScope scalar(VXVectorTarget::Scalar);
                reference.Construct(image, from, to, spacing, 0);
            }
            for (VXVectorTarget target : RunnableVectorTargets()) {
                VectorTargetScope scope(target);
                ScanLine line;
                line.Construct(image, from, to, spacing, 0);
                ASSERT_EQ(line.invalid, reference.invalid);
                ASSERT_EQ(line.count, reference.count);
                for (int j = 0; j < line.count; ++j)
                    ASSERT_EQ(line.samples[j], reference.samples[j])
                        << VXVectorTargetName(target) << " trial " << trial << " sample " << j;
            }
        }
    }
}


// Lines down the first columns, where the vector forms read a pixel (pair) from its
// own column rather than from columns before it, equal the scalar form: on images of
// 2 to 8 columns (from none to every first column with room for that read in its
// row), a frame one pixel wide among them, down and up, at every spacing.
TEST(ScanLineKernels, SamplesDownTheFirstColumnsEqualTheScalarForm) {
    std::mt19937 random(5);
    struct Case {
        int width;
        VXFrameExtent frame;
    };
    for (const Case& c : {Case{2, {2, 300}}, Case{3, {3, 300}}, Case{4, {4, 300}}, Case{5, {5, 300}},
                         Case{6, {6, 300}}, Case{8, {8, 300}}, Case{8, {1, 300}}, Case{4, {1, 300}}}) {
        ImagePtr image(VXNewImage(c.width, 300));
        image->frame = c.frame;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < c.width; ++x) image->rows[y][x] = static_cast<uint8_t>(random() & 255u);
        for (float x : {0.0f, 0.3f, 0.999f, 1.0f, 1.6f, 1.999f, 2.5f})
            for (float spacing : {0.0f, 0.5f, 1.0f, 0.3f})
                for (bool down : {true, false}) {
                    const VXPoint from = Pt(x, down ? -3.0f : 303.0f);
                    const VXPoint to = Pt(x, down ? 303.0f : -3.0f);
                    ScanLine reference;
                    {
                        VectorTargetScope scalar(VXVectorTarget::Scalar);
                        reference.Construct(image.get(), from, to, spacing, 0);
                    }
                    for (VXVectorTarget target : RunnableVectorTargets()) {
                        VectorTargetScope scope(target);
                        ScanLine line;
                        line.Construct(image.get(), from, to, spacing, 0);
                        ASSERT_EQ(line.invalid, reference.invalid);
                        ASSERT_EQ(line.count, reference.count);
                        for (int j = 0; j < line.count; ++j)
                            ASSERT_EQ(line.samples[j], reference.samples[j])
                                << VXVectorTargetName(target) << " width " << c.width << " frame " << c.frame.width
                                << " x " << x << " spacing " << spacing << " sample " << j;
                    }
                }
    }
}


// Positions equal a loop of single-precision additions to the last bit, for any count
// (whole rounds of four, the rest, more than one part), any start (negative, zero,
// tiny, large, exactly a power of two) and any steps: steps that land halfway between
// two floats, steps below half the spacing of the start, steps from a negative start
// towards and past zero, and lines long enough to cross many binades.
TEST(ScanLinePositions, EqualOneAdditionAfterAnother) {
    std::mt19937 random(23);
    auto uniform = [&random](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random() % 1000003u) / 1000003.0f;
    };
    auto bitsOf = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::vector<float> xs(6000), ys(6000);
    for (int trial = 0; trial < 60000; ++trial) {
        const float scale =
            std::array<float, 6>{1.0f, 100.0f, 5000.0f, 1e-3f, 1e-30f, 3e6f}[static_cast<size_t>(trial % 6)];
        float x = uniform(-scale, scale);
        float y = trial % 7 == 0 ? -0.0f : uniform(-scale, scale);
        float dx = trial % 5 == 0 ? 0.0f : uniform(-2.0f, 2.0f);
        float dy = uniform(-2.0f, 2.0f);
        switch (trial % 11) {
            case 1:  // an odd number of half spacings of many binades
                dx = std::ldexp(static_cast<float>(random() % 64u) + 0.5f, -static_cast<int>(random() % 30u));
                break;
            case 2:  // starts on a power of two, stepping down
                x = std::ldexp(1.0f, static_cast<int>(random() % 20u) - 10);
                dx = -std::ldexp(uniform(0.1f, 1.0f), -static_cast<int>(random() % 30u));
                break;
            case 3:  // below half the spacing
                dx = dx * 1e-7f;
                break;
            case 4:  // from a negative start up through zero
                x = -std::fabs(x);
                dx = std::fabs(dx) + 0.01f;
                break;
            case 5:  // from zero, either sign of zero
                x = trial % 2 == 0 ? 0.0f : -0.0f;
                dx = trial % 4 < 2 ? 0.0f : -0.0f;
                break;
            case 6:  // a power-of-two step and a multiple of it
                dy = std::ldexp(1.0f, -static_cast<int>(random() % 40u));
                dx = -3.0f * dy;
                break;
            default:
                break;
        }
        const int n = trial % 50 == 0 ? 6000 : static_cast<int>(random() % 300u);
        float ex = x, ey = y;
        VXLinePositions(x, y, dx, dy, n, xs.data(), ys.data());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(bitsOf(xs[static_cast<size_t>(i)]), bitsOf(ex)) << "trial " << trial << " position " << i;
            ASSERT_EQ(bitsOf(ys[static_cast<size_t>(i)]), bitsOf(ey)) << "trial " << trial << " position " << i;
            ex += dx;
            ey += dy;
        }
        ASSERT_EQ(bitsOf(x), bitsOf(ex)) << "trial " << trial;
        ASSERT_EQ(bitsOf(y), bitsOf(ey)) << "trial " << trial;
    }
}

// A run's whole samples added in closed form equal one addition of 1 after another, to
// the last bit: starts of 0, the smallest floats, multiples of 2^-24 (whose first sum is
// halfway between two floats), the float below 1 (whose first sum rounds to 2) and
// random fractions, for every count up to 3000 and random ones up to the largest taken.
TEST(ScanLinePositions, WholeSamplesInClosedFormEqualOneAdditionAfterAnother) {
    std::mt19937 random(29);
    auto bitsOf = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::vector<float> starts = {0.0f, std::numeric_limits<float>::denorm_min(), 0.5f, 0.25f, 0.75f,
                                 std::nextafter(1.0f, 0.0f), std::nextafter(0.5f, 0.0f), 1e-7f};
    for (int i = 0; i < 24; ++i) {
        starts.push_back(static_cast<float>(random() % (1u << 24)) / 16777216.0f);
        starts.push_back(static_cast<float>(random() % (1u << 23)) / 8388608.0f);
        uint32_t b = random() % 0x3f800000u;
        float f;
        std::memcpy(&f, &b, sizeof f);
        starts.push_back(f);
    }
    auto check = [&](float d, int m) {
        float want = d;
        for (int i = 0; i < m; ++i) want += 1.0f;
        ASSERT_EQ(bitsOf(VXAddOnesToFraction(d, m)), bitsOf(want)) << "start " << d << " count " << m;
    };
    for (float d : starts)
        for (int m = 1; m <= 3000; ++m) check(d, m);
    for (int i = 0; i < 200; ++i)
        check(starts[static_cast<size_t>(i) % starts.size()], 1 + static_cast<int>(random() % ((1u << 22) - 1)));
    check(0.7f, (1 << 22) - 1);
}

}  // namespace
