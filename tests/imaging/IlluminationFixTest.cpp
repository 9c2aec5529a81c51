#include <gtest/gtest.h>

#include "ImageHelpers.h"
#include "imaging/VXImageProcessing_SW.h"

namespace {

TEST(IlluminationFix, DifferenceSaturatedAroundMidGrey) {
    struct Row {
        int src, blur, expected;
    };
    const Row rows[] = {{200, 50, 255}, {10, 200, 0}, {100, 90, 138}, {77, 77, 128}, {255, 128, 255},
                        {0, 127, 1},    {0, 128, 0},  {127, 0, 255},  {126, 0, 254}};
    // One 37 x 3 image holds all the cases repeated, so both the long and the short
    // runs of a vector version would be checked.
    const int n = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
    ImagePtr src = MakeImage(37, 3, [&](int x, int y) { return rows[(x + 37 * y) % n].src; });
    ImagePtr blur = MakeImage(37, 3, [&](int x, int y) { return rows[(x + 37 * y) % n].blur; });
    src->roi[0] = 25.0f;
    src->cropped = 1;
    src->offsetX = 4;
    ImagePtr fixed(VXImageProcessing_SW::IlluminationFix(src.get(), blur.get()));
    ASSERT_EQ(fixed->width, 37);
    ASSERT_EQ(fixed->height, 3);
    for (int i = 0; i < 37 * 3; ++i) EXPECT_EQ(fixed->data[i], rows[i % n].expected) << i;
    // A frame of its own: default placement, spare rows untouched.
    EXPECT_FLOAT_EQ(fixed->roi[0], 0.0f);
    EXPECT_FLOAT_EQ(fixed->roi[2], 100.0f);
    EXPECT_EQ(fixed->cropped, 0);
    EXPECT_EQ(fixed->offsetX, 0);
    EXPECT_EQ(fixed->ownsData, 1);
    for (int i = 37 * 3; i < 37 * 6; ++i) EXPECT_EQ(fixed->data[i], 0);
}

TEST(IlluminationFix, TinyImagesUseTheSameRule) {
    ImagePtr src = MakeImage(5, 1, std::vector<int>{0, 50, 100, 150, 255});
    ImagePtr blur = Uniform(5, 1, 100);
    ImagePtr fixed(VXImageProcessing_SW::IlluminationFix(src.get(), blur.get()));
    const int expected[] = {28, 78, 128, 178, 255};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(At(fixed.get(), x, 0), expected[x]);
}

}  // namespace
