// Probes that skip per-sample bounds tests once a segment or walk is known to lie
// inside: they must answer exactly as reading every sample with its own test does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ImageForTests.h"
#include "PointsForTests.h"
#include "core/VXBilinear.h"
#include "core/VXGeometry.h"
#include "core/VXLineProbes.h"
#include "core/VXWalkSpan.h"

namespace {

// The share test of a probe, every sample read with its own bounds test: 16.16
// fixed-point positions for the dark count (mode 0), positions added up in floats for
// the light count (the other modes, -1 keeping the minority); beyond the pixels read (the frame, or the image for the plain probe) a
// sample is dark never and light only for the plain probe.
int ShareByEverySample(VXPoint p1, VXPoint p2, const VXImage* image, int threshold, float ratio, int step, int mode,
                       bool inFrame) {
    const float length = VXDistanceBetweenTwoPoints(p1, p2);
    const float perStep = length / static_cast<float>(step);
    if (!(perStep >= 1.0f)) return 0;
    int samples = perStep >= 640.0f ? 640 : static_cast<int>(perStep);
    if (samples > 40) samples /= 2;
    if (samples > 80) samples /= 2;
    samples = std::min(samples, 160);
    const int columns = inFrame ? VXFrameColumns(image) : image->width;
    const int rows = inFrame ? VXFrameRows(image) : image->height;
    int count = 0;
    if (mode == 0) {
        int64_t x = static_cast<int64_t>((p1.x + 0.5f) * 65536.0f);
        int64_t y = static_cast<int64_t>((p1.y + 0.5f) * 65536.0f);
        const int64_t sx = static_cast<int64_t>((p2.x - p1.x) / samples * 65536.0f);
        const int64_t sy = static_cast<int64_t>((p2.y - p1.y) / samples * 65536.0f);
        for (int i = 0; i < samples; ++i, x += sx, y += sy) {
            const int64_t c = x >> 16, r = y >> 16;
            if (c >= 0 && c < columns && r >= 0 && r < rows && image->rows[r][c] < threshold) ++count;
        }
    } else {
        const float stepX = (p2.x - p1.x) / samples, stepY = (p2.y - p1.y) / samples;
        VXPoint p = p1;
        for (int i = 0; i < samples; ++i, p.x += stepX, p.y += stepY) {
            const double rx = static_cast<double>(p.x) + 0.5, ry = static_cast<double>(p.y) + 0.5;
            const bool inside = inFrame ? rx >= 0.0 && rx < columns && ry >= 0.0 && ry < rows
                                        : rx > -1.0 && rx < columns && ry > -1.0 && ry < rows;
            if (!inside) {
                count += inFrame ? 0 : 1;
                continue;
            }
            const int v = image->rows[static_cast<int>(ry)][static_cast<int>(rx)];
            if (v > threshold) ++count;
        }
        if (mode < 0) count = std::min(count, samples - count);
    }
    return static_cast<float>(count) / samples > ratio ? 1 : 0;
}

// Segments inside, across and beyond a noisy frame smaller than its image (the
// padding of a working image), at several thresholds, ratios and steps: the counting
// probes, plain and bounded by the frame, answer as every sample read on its own.
TEST(LineProbeCounts, SegmentsInsideAndAcrossTheFrameCountAsEverySampleReadAlone) {
    std::mt19937 random(20261216);
    TestImage image(97, 61, 0);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) image.Set(x, y, static_cast<uint8_t>(grey(random)));
    image.get()->frame = VXFrameExtent{83, 52};
    std::uniform_real_distribution<float> xs(-15.0f, 110.0f), ys(-15.0f, 75.0f), inX(0.0f, 82.4f), inY(0.0f, 51.4f);
    const float ratios[] = {0.0f, 0.1f, 0.25f, 0.5f, 0.9f};
    int inside = 0;
    for (int n = 0; n < 6000; ++n) {
        // Half the segments lie wholly in the frame, where the probes take no bounds tests.
        const bool within = n % 2 == 0;
        const VXPoint p1 = within ? P(inX(random), inY(random)) : P(xs(random), ys(random));
        const VXPoint p2 = within ? P(inX(random), inY(random)) : P(xs(random), ys(random));
        inside += within ? 1 : 0;
        const int threshold = grey(random);
        const float ratio = ratios[n % 5];
        const int step = 1 + n % 3;
        for (int mode : {0, 1, -1}) {
            SCOPED_TRACE(testing::Message() << n << " mode " << mode << " (" << p1.x << ", " << p1.y << ") - ("
                                            << p2.x << ", " << p2.y << ")");
            ASSERT_EQ(VXLineHasBlacksInFrame(p1, p2, image.get(), static_cast<unsigned char>(threshold), ratio, step,
                                             mode, nullptr, nullptr),
                      ShareByEverySample(p1, p2, image.get(), threshold, ratio, step, mode, true));
            ASSERT_EQ(VXLineHasBlacksInt(p1, p2, image.get(), static_cast<unsigned char>(threshold), ratio, step,
                                         mode, nullptr, nullptr),
                      ShareByEverySample(p1, p2, image.get(), threshold, ratio, step, mode, false));
        }
    }
    EXPECT_EQ(inside, 3000);
}

// A walk whose start and last step lie in the rectangle keeps every step: the side
// probes take that span without asking for it, so it must be what the general
// routine gives, for slow and fast, steep and flat, short and long walks.
TEST(LineProbeCounts, WalksFromInsideToInsideKeepEveryStep) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), at(-0.5f, 99.5f);
    std::uniform_int_distribution<int> steps(1, 60);
    int checked = 0;
    for (int n = 0; n < 20000; ++n) {
        const VXPoint start = P(at(random), at(random));
        const float a = angle(random);
        const float dx = n % 7 == 0 ? 0.0f : std::cos(a), dy = n % 11 == 0 ? 0.0f : std::sin(a);
        if (dx == 0.0f && dy == 0.0f) continue;
        const int count = steps(random);
        const double endX = static_cast<double>(start.x) + static_cast<double>(count - 1) * dx;
        const double endY = static_cast<double>(start.y) + static_cast<double>(count - 1) * dy;
        if (!(endX >= -0.5 && endY >= -0.5 && endX <= 99.5 && endY <= 99.5)) continue;
        const VXWalkSpan span = VXWalkSpanInRect(start, dx, dy, count, -0.5f, -0.5f, 99.5f, 99.5f);
        ASSERT_EQ(span.first, 0) << n;
        ASSERT_EQ(span.last, count - 1) << n;
        ++checked;
    }
    EXPECT_GT(checked, 5000);
}

// The side probes read a walk from inside unclamped when its exact line keeps
// n (M + 2) 2^-22 pixels inside (n steps, coordinates below M): positions added up
// in floats, step after step, never stray further than that from the line, for
// walks of any direction and length over frames small and large.
TEST(LineProbeCounts, FloatWalksStayWithinTheRoundingBoundOfTheirLine) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), share(0.0f, 1.0f);
    const float sizes[] = {40.0f, 700.0f, 5000.0f, 30000.0f};
    for (int n = 0; n < 4000; ++n) {
        const float size = sizes[n % 4];
        const float a = angle(random);
        const float dx = std::cos(a), dy = std::sin(a);
        const int steps = 1 + static_cast<int>(share(random) * 400.0f);
        VXPoint p = P(share(random) * size, share(random) * size);
        const VXPoint start = p;
        const double bound = static_cast<double>(steps) * (size + steps + 2.0) / 4194304.0 + 1e-6;
        for (int k = 0; k < steps; ++k) {
            const double x = static_cast<double>(start.x) + static_cast<double>(k) * dx;
            const double y = static_cast<double>(start.y) + static_cast<double>(k) * dy;
            ASSERT_LE(std::fabs(p.x - x), bound) << n << " step " << k;
            ASSERT_LE(std::fabs(p.y - y), bound) << n << " step " << k;
            p.x += dx;
            p.y += dy;
        }
    }
}

}  // namespace
