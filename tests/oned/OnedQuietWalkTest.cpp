#include <gtest/gtest.h>

#include <vector>

#include "oned/OnedQuietWalk.h"

namespace {

// The positions a walk hands to found, in order, against the plain walk that tests each
// position in turn: over lines shorter than one block, at and around the block size and
// over several blocks, both ways, with bounds inside and outside the line, ended early
// or run to the end. The inner marks must stay two runs clear of the line's ends.
TEST(OnedQuietWalk, VisitsWhatThePlainWalkVisits) {
    struct Row {
        int count, first, last;
    };
    const Row rows[] = {{0, 1, -2},     {5, 1, 3},      {20, 1, 18},    {20, -1, 20},   {255, 1, 253},
                        {256, 1, 254},  {257, 1, 255},  {258, 0, 257},  {600, 1, 598},  {600, 300, 300},
                        {600, 10, 9},   {700, -1, 700}, {513, 2, 510},  {40, 30, 12}};
    for (const Row& row : rows) {
        for (int d : {+1, -1}) {
            const int first = d > 0 ? row.first : row.last;
            const int last = d > 0 ? row.last : row.first;
            // A quiet zone that passes at irregular positions, also outside the line.
            auto passes = [&](int i) { return ((i * 7 + 3) % 5 == 0) || i % 11 == 0 || i == -1; };
            for (int stopAt : {-100, first, (first + last) / 2, last}) {
                std::vector<int> expected;
                const int span = d > 0 ? last - first + 1 : first - last + 1;
                for (int k = 0, i = first; k < span; ++k, i += d) {
                    if (!passes(i)) continue;
                    expected.push_back(i);
                    if (i == stopAt) break;
                }
                std::vector<int> seen;
                bool innerInLine = true;
                VXWalkQuietStarts(
                    first, last, d, row.count, passes,
                    [&](int lo, int hi, int base, int* marks) {
                        if (lo < hi && (lo < 2 || hi > row.count - 2)) innerInLine = false;
                        for (int i = lo; i < hi; ++i) marks[i - base] = passes(i) ? 1 : 0;
                    },
                    [&](int i) {
                        seen.push_back(i);
                        return i == stopAt;
                    });
                EXPECT_EQ(seen, expected) << row.count << " " << first << ".." << last << " stop " << stopAt;
                EXPECT_TRUE(innerInLine) << row.count << " " << first << ".." << last;
            }
        }
    }
}

}  // namespace
