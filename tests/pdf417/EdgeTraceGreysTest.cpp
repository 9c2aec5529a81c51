// The pair of greys the edge tracer reads across an edge at every step, against the
// plain interpolation it stands for: the values must agree to the bit, or traces
// would wander off where they used to run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "pdf417/VXLinesGreyPair.h"

namespace {

// The grey at (x, y) interpolated between its four neighbours, written out plainly.
float PlainGrey(const std::vector<uint8_t>& image, int width, float x, float y) {
    const int col = static_cast<int>(x);
    const int row = static_cast<int>(y);
    const float fx = x - static_cast<float>(col);
    const float fy = y - static_cast<float>(row);
    auto at = [&](int c, int r) { return static_cast<float>(image[static_cast<size_t>(r) * width + c]); };
    const float top = at(col, row) + (at(col + 1, row) - at(col, row)) * fx;
    const float bottom = at(col, row + 1) + (at(col + 1, row + 1) - at(col, row + 1)) * fx;
    return top + (bottom - top) * fy;
}

uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Frame {
    int width;
    int height;
    const char* fill;  // "random", "steps" (0/255 in a checkerboard), "flat"
};

std::vector<uint8_t> MakeFrame(const Frame& f, std::mt19937& rng) {
    std::vector<uint8_t> image(static_cast<size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            uint8_t v = 0;
            if (std::strcmp(f.fill, "random") == 0) v = static_cast<uint8_t>(rng() & 0xFF);
            if (std::strcmp(f.fill, "steps") == 0) v = ((x + y) & 1) != 0 ? 255 : 0;
            if (std::strcmp(f.fill, "flat") == 0) v = 255;
            image[static_cast<size_t>(y) * f.width + x] = v;
        }
    }
    return image;
}

// Across vectors the tracer uses (a 5-degree table of unit vectors, both ways) and
// some of any length up to a pixel.
std::vector<std::pair<float, float>> AcrossVectors(std::mt19937& rng) {
    std::vector<std::pair<float, float>> across;
    for (int k = 0; k < 36; ++k) {
        const double theta = 5.0 * k * 3.14159265358979323846 / 180.0;
        const float c = static_cast<float>(std::cos(theta));
        const float s = static_cast<float>(std::sin(theta));
        across.push_back({s, -c});
        across.push_back({-s, c});
    }
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int k = 0; k < 20; ++k) across.push_back({unit(rng), unit(rng)});
    across.push_back({0.0f, 0.0f});
    across.push_back({1.0f, -1.0f});
    across.push_back({std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, 0.0f)});
    return across;
}

TEST(EdgeTraceGreys, PairEqualsThePlainInterpolationToTheBit) {
    std::mt19937 rng(20261216);
    const Frame frames[] = {{7, 7, "random"}, {13, 9, "steps"}, {64, 48, "random"},
                            {257, 31, "random"}, {40, 40, "flat"}, {3001, 12, "random"}};
    for (const Frame& frame : frames) {
        const std::vector<uint8_t> image = MakeFrame(frame, rng);
        const auto across = AcrossVectors(rng);
        // The tracer's points lie at least two pixels in from every side, its greys one.
        const float loX = 2.0f, hiX = static_cast<float>(frame.width) - 3.0f;
        const float loY = 2.0f, hiY = static_cast<float>(frame.height) - 3.0f;
        std::vector<std::pair<float, float>> points;
        std::uniform_real_distribution<float> px(loX, hiX), py(loY, hiY);
        for (int k = 0; k < 200; ++k) points.push_back({px(rng), py(rng)});
        // Whole coordinates, just below and above them, halves and the extremes.
        for (float x : {loX, std::nextafter(loX + 1.0f, 0.0f), loX + 0.5f, hiX, std::nextafter(hiX, 0.0f)})
            for (float y : {loY, std::nextafter(loY + 1.0f, 100.0f), hiY, std::nextafter(hiY, 0.0f)})
                points.push_back({x, y});
        for (const auto& p : points) {
            for (const auto& a : across) {
                float behind = -1.0f, ahead = -1.0f;
                VXLinesGreyPair(image.data(), static_cast<size_t>(frame.width), p.first, p.second, a.first, a.second,
                                behind, ahead);
                const float wantBehind = PlainGrey(image, frame.width, p.first - a.first, p.second - a.second);
                const float wantAhead = PlainGrey(image, frame.width, p.first + a.first, p.second + a.second);
                ASSERT_EQ(Bits(behind), Bits(wantBehind))
                    << frame.width << "x" << frame.height << " at " << p.first << "," << p.second << " across "
                    << a.first << "," << a.second;
                ASSERT_EQ(Bits(ahead), Bits(wantAhead))
                    << frame.width << "x" << frame.height << " at " << p.first << "," << p.second << " across "
                    << a.first << "," << a.second;
                ASSERT_EQ(Bits(VXLinesGreyAt(image.data(), static_cast<size_t>(frame.width), p.first, p.second)),
                          Bits(PlainGrey(image, frame.width, p.first, p.second)));
            }
        }
    }
}

}  // namespace
