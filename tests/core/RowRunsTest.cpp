// The runs of a row at a threshold, under every vector target against a plain walk:
// rows of single pixels to long runs, lengths around whole sixteens and words, and the
// thresholds at the ends of the grey range.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/VXRowRuns.h"
#include "core/VXVectorTargets.h"
#include "support/VectorTargets.h"

namespace {
namespace row_runs {

struct Runs {
    std::vector<int> lengths;
    std::vector<int> starts;
};

// One run per change of colour, light being above t; the last run ends at right.
Runs PixelByPixel(const std::vector<uint8_t>& row, int left, int right, int t) {
    Runs r;
    int start = left;
    for (int x = left + 1; x < right; ++x) {
        if ((row[static_cast<size_t>(x)] > t) == (row[static_cast<size_t>(x - 1)] > t)) continue;
        r.lengths.push_back(x - start);
        r.starts.push_back(start);
        start = x;
    }
    r.lengths.push_back(right - start);
    r.starts.push_back(start);
    return r;
}

TEST(RowRuns, EveryTargetEqualsThePixelByPixelWalk) {
    std::mt19937 random(17);
    std::vector<VXVectorTarget> targets = {VXVectorTarget::Scalar};
    for (VXVectorTarget t : RunnableVectorTargets()) targets.push_back(t);
    for (int trial = 0; trial < 40; ++trial) {
        const int longest = trial % 4 == 0 ? 1 : trial % 4 == 1 ? 3 : trial % 4 == 2 ? 20 : 150;
        std::vector<uint8_t> row;
        while (row.size() < 400) {
            const uint8_t level = static_cast<uint8_t>(random() % 256);
            const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(longest));
            row.insert(row.end(), static_cast<size_t>(length), level);
        }
        for (const int left : {0, 5}) {
            for (const int right : {left + 1, left + 15, left + 16, left + 17, left + 64, left + 65, 399}) {
                for (const int t : {0, 1, 127, 128, 200, 254, 255}) {
                    const Runs want = PixelByPixel(row, left, right, t);
                    for (VXVectorTarget target : targets) {
                        VectorTargetScope scope(target);
                        std::vector<int> lengths(static_cast<size_t>(right - left) + 1), starts(lengths.size());
                        std::vector<uint8_t> bits;
                        const int n = VXRowRuns(row.data(), left, right, t, lengths.data(), starts.data(), bits);
                        const std::string where = std::string(VXVectorTargetName(target)) + " trial " +
                                                  std::to_string(trial) + " [" + std::to_string(left) + ", " +
                                                  std::to_string(right) + ") t " + std::to_string(t);
                        ASSERT_EQ(n, static_cast<int>(want.lengths.size())) << where;
                        lengths.resize(static_cast<size_t>(n));
                        starts.resize(static_cast<size_t>(n));
                        EXPECT_EQ(lengths, want.lengths) << where;
                        EXPECT_EQ(starts, want.starts) << where;
                    }
                }
            }
        }
    }
}

}  // namespace row_runs
}  // namespace
