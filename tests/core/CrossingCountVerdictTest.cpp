// The crossing search asked for its count only tells most of the points it adds along
// the spacing model kept or dropped from their distance alone; the list keeps testing
// every point it places. Both must agree on every line, whether the line's ends lie
// where the shortcut applies or far out where the full test decides everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ImageForTests.h"
#include "PointsForTests.h"
#include "core/VXCrossings.h"

namespace {

// Vertical stripes of irregular widths (2 to 9 pixels, dark and light in turn, greys
// spread around the threshold) over columns [x0, x0 + span) of an image `width` wide.
TestImage Stripes(int width, int height, int x0, int span, uint32_t seed) {
    TestImage image(width, height, 230);
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    bool dark = true;
    for (int x = x0; x < x0 + span;) {
        const int w = 2 + static_cast<int>(next() % 8);
        const uint8_t grey = static_cast<uint8_t>(dark ? 20 + next() % 90 : 150 + next() % 100);
        image.FillColumns(x, std::min(x + w, x0 + span), grey);
        x += w;
        dark = !dark;
    }
    return image;
}

TEST(CrossingCountVerdict, TheCountMatchesTheListNearTheOriginAndFarOut) {
    // Near the origin every end is within the shortcut's reach; far out (columns past
    // 16384) some or all ends are beyond it and the full test decides.
    const int span = 400;
    int lists = 0;
    for (int origin : {0, 16200}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const TestImage image = Stripes(origin + span + 8, 24, origin + 4, span, seed);
            for (int a = 0; a < 16; ++a)
                for (int b = 0; b < 16; ++b) {
                    SCOPED_TRACE(testing::Message() << "origin " << origin << " seed " << seed << " line " << a << ","
                                                    << b);
                    const float x0 = static_cast<float>(origin) - 3.0f + 7.0f * a;
                    const float x1 = static_cast<float>(origin + span) + 5.0f - 9.0f * b;
                    const VXPoint p1 = P(x0, 3.0f + 0.9f * (a % 7));
                    const VXPoint p2 = P(x1, 20.0f - 1.1f * (b % 5));
                    for (int polarity = 0; polarity <= 1; ++polarity) {
                        std::vector<VXPoint> crossings;
                        const int listed =
                            VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, polarity, 10.0f, image.get(), &crossings, nullptr);
                        EXPECT_EQ(VXGetBWCrossingOnLine(p1, p2, 1.0f, 128, polarity, 10.0f, image.get(), nullptr,
                                                        nullptr),
                                  listed);
                        lists += listed > 0;
                    }
                }
        }
    }
    // Enough lines must have found modules for the comparison to mean something.
    EXPECT_GT(lists, 1000);
}

}  // namespace
