// The lattice search's dot measure around a prediction: the best quality over the
// thresholds at the prediction, else at the first of the positions around it that gives
// a dot. Predictions that miss mostly land on the background, where the measure decides
// all positions at once; it must give what each position measured alone gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/VXPi.h"
#include "dotcode/DotImages.h"
#include "dotcode/DotsDetector.h"

namespace {

// Discs of both polarities on a noisy ground whose levels straddle the thresholds
// measured, so that the pixels around a prediction are now all on one side of a
// threshold and now not.
void DrawNoisyDiscs(DotImage& image) {
    unsigned seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.at(x, y) = static_cast<uint8_t>(120 + next() % 60);
    for (int i = 0; i < 60; ++i) {
        const float cx = static_cast<float>(next() % 1000) / 1000.0f * static_cast<float>(image.width());
        const float cy = static_cast<float>(next() % 1000) / 1000.0f * static_cast<float>(image.height());
        const uint8_t level = i % 3 == 0 ? static_cast<uint8_t>(210 + next() % 40) : static_cast<uint8_t>(next() % 100);
        image.Disc(cx, cy, 3.0f + static_cast<float>(next() % 8), level);
    }
}

struct Measure {
    float quality = 0.0f;
    float x = 0.0f, y = 0.0f;
    int threshold = -1;
};

// The best over the thresholds in range at (x, y), each measured alone; none once one is
// perfect.
Measure BestAt(DotsDetectorConfig& config, VXImage* image, int kind, const int* list, int count, float x, float y,
               float size) {
    Measure best;
    for (int i = 0; i < count; ++i) {
        const int t = list[i];
        if (t < config.lowThreshold || t > config.highThreshold) continue;
        float mx = x, my = y, ms = size;
        const float q = DotsDetector::GetDotQuality(config, image, kind, t, 0.5f, mx, my, ms);
        if (q > best.quality) best = Measure{q, mx, my, t};
        if (best.quality >= 1.0f) break;
    }
    return best;
}

}  // namespace

TEST(DotQualityAround, IsTheFirstPositionThatMeasuresADotEachMeasuredAlone) {
    const int w = 96, h = 80;
    DotImage image(w, h, 0);
    DrawNoisyDiscs(image);
    const float radii[] = {0.0f, 0.25f, 0.6f, 1.4f, 2.7f, -1.1f};
    int compared = 0, found = 0, foundAround = 0;
    for (const bool frameEdge : {false, true}) {
        // The frame ends short of the image's padding, as a working image's does.
        image.get()->frame.width = frameEdge ? w - 7 : 0;
        image.get()->frame.height = frameEdge ? h - 5 : 0;
        for (int py = -3; py < h + 3; py += 3)
            for (int px = -3; px < w + 3; px += 2) {
                const float x0 = static_cast<float>(px) + 0.25f * static_cast<float>(py % 4);
                const float y0 = static_cast<float>(py) + 0.5f * static_cast<float>(px % 2);
                const int kind = (px / 2 + py) % 2;
                const int t = (kind == 1 ? 110 : 160) + (px * 7 + py) % 30;
                const float radius = radii[(px + 5 * py + 60) % 6];
                const float size = 3.0f + static_cast<float>((px + 3 * py + 60) % 7);
                DotsDetectorConfig config;
                config.frameEdge = frameEdge;
                config.lowThreshold = t - 12;
                config.highThreshold = t + 12;
                int list[3] = {t, t + 12, t - 12};

                Measure expected = BestAt(config, image.get(), kind, list, 3, x0, y0, size);
                bool around = false;
                const int positions = radius > 0.3f ? 8 : 1;
                for (int k = 0; k < positions && expected.quality <= 0.0f; ++k) {
                    volatile float angle = static_cast<float>(k * kVXPi / 4.0);
                    const float s = std::sin(angle), c = std::cos(angle);
                    expected = BestAt(config, image.get(), kind, list, 3, x0 + radius * s, y0 + radius * c, size);
                    around = expected.quality > 0.0f;
                }

                int threshold = -5;
                float x = x0, y = y0, s = size;
                const float q =
                    DotsDetector::GetDotQualityT(config, image.get(), kind, list, 3, threshold, 0.5f, x, y, s, radius);
                const std::string where = std::to_string(x0) + "," + std::to_string(y0) + " radius " +
                                          std::to_string(radius) + " kind " + std::to_string(kind) +
                                          (frameEdge ? " frame edge" : "");
                ASSERT_EQ(q, expected.quality) << where;
                ASSERT_EQ(s, size) << where;
                if (expected.quality > 0.0f) {
                    ASSERT_EQ(x, expected.x) << where;
                    ASSERT_EQ(y, expected.y) << where;
                    ASSERT_EQ(threshold, expected.threshold) << where;
                    ++found;
                    if (around) ++foundAround;
                } else {
                    ASSERT_EQ(x, x0) << where;
                    ASSERT_EQ(y, y0) << where;
                    ASSERT_EQ(threshold, -5) << where;
                }
                ++compared;
            }
    }
    // Dots were found, some of them only around the prediction, and most predictions
    // found none.
    EXPECT_GT(found, compared / 50);
    EXPECT_GT(foundAround, 0);
    EXPECT_LT(found, compared / 2);
}
