// Following a run of the dot search's row scan: the sixteen-at-a-time form ends every
// run where the pixel-by-pixel form does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "dotcode/DotRowRuns.h"

namespace {

TEST(DotRowRuns, EndsEveryRunWhereThePixelByPixelFormDoes) {
    std::mt19937 random(7);
    // Rows of long runs broken by single pixels, of greys around the threshold, and of
    // sparse marks; thresholds across and beyond the grey range.
    const int thresholds[] = {-3, 0, 1, 2, 100, 127, 128, 129, 200, 254, 255, 256, 257, 300};
    std::vector<uint8_t> row(96), marks(96);
    for (int trial = 0; trial < 3000; ++trial) {
        const int t = thresholds[trial % (sizeof(thresholds) / sizeof(thresholds[0]))];
        const int style = trial % 3;
        uint8_t grey = static_cast<uint8_t>(random() & 0xFF);
        for (size_t i = 0; i < row.size(); ++i) {
            if (style == 0 && random() % 23 == 0) grey = static_cast<uint8_t>(random() & 0xFF);
            if (style == 1) grey = static_cast<uint8_t>(std::clamp(t - 2 + static_cast<int>(random() % 5), 0, 255));
            if (style == 2) grey = static_cast<uint8_t>(random() % 3 == 0 ? random() & 0xFF : grey);
            row[i] = grey;
            marks[i] = random() % 41 == 0 ? static_cast<uint8_t>(1 + random() % 20) : 0;
        }
        for (int kind = 0; kind <= 1; ++kind)
            for (int from = 0; from < 90; from += 1 + trial % 5)
                for (const int end : {from, from + 1, from + 15, from + 16, from + 17, 90, 96}) {
                    if (end > 96 || end < from) continue;
                    ASSERT_EQ(VXDotRunEnd(row.data(), marks.data(), from, end, t, kind),
                              VXDotRunEndScalar(row.data(), marks.data(), from, end, t, kind))
                        << "t " << t << " kind " << kind << " from " << from << " end " << end;
                }
    }
}

TEST(DotRowRuns, StopsOnTheOtherPolarityAndOnMarks) {
    // 40 dark pixels, a light one at 37; a mark at 20 in the second case.
    std::vector<uint8_t> row(48, 10), marks(48, 0);
    row[37] = 200;
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 0, 48, 100, 1), 37);
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 0, 48, 100, 0), 0);
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 37, 48, 100, 0), 38);
    // A threshold of 11 still counts grey 10 as dark; under 10 the whole row is light.
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 0, 48, 11, 1), 37);
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 0, 48, 10, 0), 48);
    marks[20] = 3;
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 0, 48, 100, 1), 20);
    EXPECT_EQ(VXDotRunEnd(row.data(), marks.data(), 21, 30, 100, 1), 30);
}

}  // namespace
