// The walk of a start search along a line: the quiet zone before a start refuses most
// positions, so a long walk marks that test for a block of positions at a time and runs
// the start's own tests only where a mark is set.
#pragma once

#include <algorithm>

// Walks over fewer positions than this test each one in turn.
constexpr int kVXMarkedWalk = 16;
// Positions marked at a time.
constexpr int kVXMarkBlock = 256;

// Visits first, first + d, ..., last (both included, d +1 or -1; none when last lies
// behind first) and calls found(i) at each position where passes(i) holds; found
// returns true to end the walk.
// passes(i) is the quiet-zone test of one position, exact at any index.
// markInner(lo, hi, base, marks) sets marks[i - base], for i in [lo, hi), to 1 where
// passes(i) holds and 0 elsewhere, in a loop without branches (the compiler's vector
// code); it is called only for positions two runs or more from either end of the
// line's count runs, where the runs around i are all measured ones on the line.
// Marks are ints: a byte store may alias the widths, which would keep the loop from
// being vectorised.
template <class Passes, class MarkInner, class Found>
void VXWalkQuietStarts(int first, int last, int d, int count, Passes passes, MarkInner markInner, Found found) {
    const int span = d > 0 ? last - first + 1 : first - last + 1;
    if (span <= 0) return;
    if (span < kVXMarkedWalk) {
        for (int i = first;; i += d)
            if ((passes(i) && found(i)) || i == last) return;
    }
    int marks[kVXMarkBlock];
    // marks[i - lo] for i in [lo, hi]; the positions near the ends by the test itself.
    auto mark = [&](int lo, int hi) {
        const int inner = std::min(std::max(lo, 2), hi + 1);
        const int outer = std::max(inner, std::min(hi + 1, count - 2));
        for (int i = lo; i < inner; ++i) marks[i - lo] = passes(i) ? 1 : 0;
        markInner(inner, outer, lo, marks);
        for (int i = outer; i <= hi; ++i) marks[i - lo] = passes(i) ? 1 : 0;
    };
    if (d > 0) {
        for (int lo = first; lo <= last; lo += kVXMarkBlock) {
            const int hi = std::min(last, lo + kVXMarkBlock - 1);
            mark(lo, hi);
            for (int i = lo; i <= hi; ++i)
                if (marks[i - lo] != 0 && found(i)) return;
        }
    } else {
        for (int hi = first; hi >= last; hi -= kVXMarkBlock) {
            const int lo = std::max(last, hi - kVXMarkBlock + 1);
            mark(lo, hi);
            for (int i = hi; i >= lo; --i)
                if (marks[i - lo] != 0 && found(i)) return;
        }
    }
}
