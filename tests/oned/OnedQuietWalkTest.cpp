#include <gtest/gtest.h>

#include <vector>

#include "oned/OnedQuietWalk.h"

namespace {

// Lines (run counts) and walk bounds: shorter than one block, at and around the block
// size and over several blocks, with bounds inside and outside the line, one position,
// and bounds that cross.
struct QuietWalkRow {
    int count, first, last;
};
const QuietWalkRow kQuietWalkRows[] = {{0, 1, -2},     {5, 1, 3},     {20, 1, 18},    {20, -1, 20},
                                       {255, 1, 253},  {256, 1, 254}, {257, 1, 255},  {258, 0, 257},
                                       {600, 1, 598},  {600, 300, 300}, {600, 10, 9}, {700, -1, 700},
                                       {513, 2, 510},  {40, 30, 12}};

// The positions a walk hands to found, in order, against the plain walk that tests each
// position in turn: over lines shorter than one block, at and around the block size and
// over several blocks, both ways, with bounds inside and outside the line, ended early
// or run to the end. The inner marks must stay two runs clear of the line's ends.
TEST(OnedQuietWalk, VisitsWhatThePlainWalkVisits) {
    for (const QuietWalkRow& row : kQuietWalkRows) {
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

// A shared list of the positions that pass, walked from first to last, hands found what
// the plain walk hands it, in order, ended at the same place: the bounds of the first
// test, each way, on lines whose test passes nowhere outside them. Two tests asked of
// one split keep their own lists; a list asked again is not worked out again; a new
// split (other widths, or a cleared memo) works them out anew.
TEST(OnedQuietWalk, SharedListsVisitWhatThePlainWalkVisits) {
    std::vector<float> widths(800, 1.0f);
    for (const QuietWalkRow& row : kQuietWalkRows) {
        for (int d : {+1, -1}) {
            const int first = d > 0 ? row.first : row.last;
            const int last = d > 0 ? row.last : row.first;
            // Two tests that pass at different positions, only on the line.
            auto tested = [&](int i, int salt) {
                return i >= 0 && i < row.count && (((i * 7 + salt) % 5 == 0) || i % (11 + salt) == 0);
            };
            for (int salt : {3, 1}) {
                auto passes = [&](int i) { return tested(i, salt); };
                auto markInner = [&](int lo, int hi, int base, int* marks) {
                    for (int i = lo; i < hi; ++i) marks[i - base] = passes(i) ? 1 : 0;
                };
                VXQuietStartsMemo memo;
                memo.Clear();
                // The other test first, on the same split: its list must not stand for this one.
                const int other = salt == 3 ? 1 : 3;
                auto otherPasses = [&](int i) { return tested(i, other); };
                auto otherInner = [&](int lo, int hi, int base, int* marks) {
                    for (int i = lo; i < hi; ++i) marks[i - base] = otherPasses(i) ? 1 : 0;
                };
                const uint64_t otherKey = VXQuietStartsMemo::Key(1, d, 0, static_cast<uint32_t>(other));
                const uint64_t key = VXQuietStartsMemo::Key(1, d, 0, static_cast<uint32_t>(salt));
                memo.Passing(otherKey, widths.data(), row.count, otherPasses, otherInner);
                for (int stopAt : {-100, first, (first + last) / 2, last}) {
                    std::vector<int> expected;
                    VXWalkQuietStarts(first, last, d, row.count, passes, markInner, [&](int i) {
                        expected.push_back(i);
                        return i == stopAt;
                    });
                    std::vector<int> seen;
                    VXWalkListedStarts(memo.Passing(key, widths.data(), row.count, passes, markInner), first, last,
                                       d, [&](int i) {
                                           seen.push_back(i);
                                           return i == stopAt;
                                       });
                    EXPECT_EQ(seen, expected) << row.count << " " << first << ".." << last << " stop " << stopAt
                                              << " salt " << salt;
                }
                // Asked again, the list is the one kept: its test is not run again.
                int calls = 0;
                auto counted = [&](int i) {
                    ++calls;
                    return passes(i);
                };
                auto countedInner = [&](int lo, int hi, int base, int* marks) {
                    calls += hi - lo;
                    markInner(lo, hi, base, marks);
                };
                memo.Passing(key, widths.data(), row.count, counted, countedInner);
                EXPECT_EQ(calls, 0) << row.count;
                // Another split under the same key is worked out anew.
                auto nowhere = [](int) { return false; };
                auto nowhereInner = [](int lo, int hi, int base, int* marks) {
                    for (int i = lo; i < hi; ++i) marks[i - base] = 0;
                };
                EXPECT_TRUE(memo.Passing(key, widths.data() + 1, row.count, nowhere, nowhereInner).empty());
                memo.Passing(key, widths.data(), row.count, passes, markInner);
                memo.Clear();
                EXPECT_TRUE(memo.Passing(key, widths.data(), row.count, nowhere, nowhereInner).empty());
            }
        }
    }
}

}  // namespace
