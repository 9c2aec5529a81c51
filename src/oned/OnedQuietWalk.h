// The walk of a start search along a line: the quiet zone before a start refuses most
// positions, so a long walk marks that test for a block of positions at a time and runs
// the start's own tests only where a mark is set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

// Walks over fewer positions than this test each one in turn.
constexpr int kVXMarkedWalk = 16;
// Splits of fewer runs are walked by each decoder itself: a shared list of the
// positions that pass costs more than the few tests it saves.
constexpr int kVXSharedWalk = 64;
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

// Visits the positions of `positions` (ascending) that lie from first to last (both
// included, in direction d: none when last lies behind first) in walk order, and calls
// found(i) at each; found returns true to end the walk. With positions holding exactly
// the indices where a quiet-zone test passes, this visits what VXWalkQuietStarts visits
// with that test, in the same order.
template <class Found>
void VXWalkListedStarts(const std::vector<int>& positions, int first, int last, int d, Found found) {
    if (d > 0) {
        if (last < first) return;
        for (auto it = std::lower_bound(positions.begin(), positions.end(), first);
             it != positions.end() && *it <= last; ++it)
            if (found(*it)) return;
    } else {
        if (first < last) return;
        auto it = std::upper_bound(positions.begin(), positions.end(), first);
        while (it != positions.begin()) {
            --it;
            if (*it < last || found(*it)) return;
        }
    }
}

// The positions of one split whose quiet zone passes a start's test, kept for each test
// asked for while the split stays: decoders whose quiet zones are tested alike (the
// same family's test with the same ratio, direction and frame-edge handling) walk one
// list instead of each testing every run. The scan driver clears it for every split
// of its start search; a decoder uses it only while the driver has lent it.
class VXQuietStartsMemo {
public:
    // What a test depends on besides the split, in one word: the family whose formula
    // it is, the direction, the family's other switches and the ratio's bits.
    static uint64_t Key(int family, int direction, int switches, uint32_t ratioBits) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(family)) << 48) ^
               (static_cast<uint64_t>(direction > 0 ? 1u : 0u) << 47) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(switches) & 0x7fffu) << 32) ^ ratioBits;
    }

    // Forgets every list: a new split.
    void Clear() {
        keys_.clear();
        widths_ = nullptr;
        count_ = -1;
    }

    // Every i in [0, count) where passes(i) holds, ascending, for the split whose widths
    // are `widths` (count runs); worked out the first time the key is asked for, as
    // VXWalkQuietStarts tests positions (passes and markInner as it takes them).
    template <class Passes, class MarkInner>
    const std::vector<int>& Passing(uint64_t key, const float* widths, int count, Passes passes,
                                    MarkInner markInner) {
        if (widths != widths_ || count != count_) {
            keys_.clear();
            widths_ = widths;
            count_ = count;
        }
        const size_t used = keys_.size();
        for (size_t k = 0; k < used; ++k)
            if (keys_[k] == key) return lists_[k];
        // A deque keeps the lists already handed out where they are; a list of an earlier
        // split is refilled, keeping its room.
        if (used == lists_.size()) lists_.emplace_back();
        std::vector<int>& list = lists_[used];
        keys_.push_back(key);
        list.clear();
        VXWalkQuietStarts(0, count - 1, +1, count, passes, markInner, [&list](int i) {
            list.push_back(i);
            return false;
        });
        return list;
    }

private:
    std::vector<uint64_t> keys_;  // the keys of lists_[0 .. size)
    std::deque<std::vector<int>> lists_;
    const float* widths_ = nullptr;
    int count_ = -1;
};
