// The valley count takes its twelve smoothing rates side by side; it must give the
// count of the rates taken one at a time on every profile, and smooth the profile the
// same way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/VXArrayUtils.h"

namespace {

// Profiles of many kinds: even and uneven dips, noise, steps, flats, spikes, a few
// samples only, and non-finite values.
std::vector<std::vector<float>> Profiles() {
    std::vector<std::vector<float>> all;
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int n : {1, 2, 3, 4, 5, 7, 16, 33, 64, 150, 301, 777}) {
        for (int kind = 0; kind < 8; ++kind) {
            std::vector<float> v(static_cast<size_t>(n));
            const float period = 3.0f + 2.5f * kind;
            for (int i = 0; i < n; ++i) {
                const float wave = std::cos(2.0f * 3.14159265f * static_cast<float>(i) / period);
                switch (kind) {
                    case 0: v[i] = 100.0f + 50.0f * wave; break;
                    case 1: v[i] = 100.0f + 50.0f * wave + 40.0f * (next() - 0.5f); break;
                    case 2: v[i] = 255.0f * next(); break;
                    case 3: v[i] = (i / 7) % 2 == 0 ? 10.0f : 200.0f; break;
                    case 4: v[i] = 42.0f; break;
                    case 5: v[i] = (i % 13 == 0 ? 300.0f : 0.0f) - 20.0f * next(); break;
                    case 6: v[i] = 80.0f * wave * (1.0f + static_cast<float>(i % 29) / 7.0f) - 10.0f; break;
                    default: v[i] = std::floor(8.0f * next()) * 30.0f + (wave > 0.0f ? 60.0f : 0.0f); break;
                }
            }
            all.push_back(v);
        }
    }
    std::vector<float> odd(40, 100.0f);
    odd[5] = std::numeric_limits<float>::quiet_NaN();
    odd[20] = std::numeric_limits<float>::infinity();
    odd[30] = -std::numeric_limits<float>::infinity();
    all.push_back(odd);
    return all;
}

TEST(ValleyRatesTogether, SameCountAndSmoothingAsOneRateAtATime) {
    int nonZero = 0;
    const std::vector<std::vector<float>> profiles = Profiles();
    for (size_t p = 0; p < profiles.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "profile " << p << " of " << profiles[p].size() << " samples");
        std::vector<float> together = profiles[p];
        std::vector<float> oneByOne = profiles[p];
        const int n = static_cast<int>(together.size());
        const int count = VXCountValleysInArray(together.data(), n, 0.0f, 0);
        EXPECT_EQ(count, VXCountValleysInArrayOneRateAtATime(oneByOne.data(), n));
        for (int i = 0; i < n; ++i) {
            if (std::isnan(oneByOne[i]))
                EXPECT_TRUE(std::isnan(together[i]));
            else
                EXPECT_EQ(together[i], oneByOne[i]);
        }
        nonZero += count > 0;
    }
    // Enough profiles must hold valleys for the comparison to mean something.
    EXPECT_GT(nonZero, 30);
}

}  // namespace
