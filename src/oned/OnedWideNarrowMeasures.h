// Measures the wide/narrow matchers share: ranges of widths, their split into classes
// by a pattern row, checked reads of a pattern's runs and the walk over candidate
// positions. Internal to the matchers' sources.
#pragma once

#include <algorithm>
#include <vector>

#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "oned/OnedChecked.h"
#include "oned/OnedWideNarrow.h"

namespace wide_narrow {

// Widest over narrowest of a set of widths.
struct Range {
    float min = 0.0f;
    float max = 0.0f;
    int count = 0;
    void Add(float w) {
        min = count == 0 ? w : std::min(min, w);
        max = count == 0 ? w : std::max(max, w);
        ++count;
    }
    float Spread() const { return count == 0 ? 1.0f : VXPositiveDeviation(max, min); }
};

// Widths of one colour group split by a row into its wide and narrow classes.
struct Classes {
    Range wide;
    Range narrow;
    void Add(float w, bool isWide) { (isWide ? wide : narrow).Add(w); }
    float WideSpread() const { return wide.Spread(); }
    float NarrowSpread() const { return narrow.Spread(); }
    float Sum() const { return sum; }
    float sum = 0.0f;
};

// a / b for ratios that may point either way; undefined (huge) when b is not positive.
inline float Quotient(float a, float b) { return b > 0.0f ? a / b : kVXUndefinedRatio; }

inline bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The k run widths from run i in direction d, in reading order; false when one of them
// is off the line or empty.
inline bool ReadRuns(const ScanLine* line, int i, int d, int k, float* w) {
    if (k <= 0 || k > kVXWideNarrowMaxElements) return false;
    for (int j = 0; j < k; ++j) {
        const int e = i + j * d;
        if (!VXHasElement(line, e)) return false;
        w[j] = VXElementWidth(line, e);
        if (!(w[j] > 0.0f)) return false;
    }
    return true;
}

// The n runs of a pattern from i (as ReadRuns) and the gap runs after it, up to k runs
// in all. A gap may be the light run of no width at the frame's edge (ScanLine's
// frameEdgeLightRuns): after a stop, it stands for the quiet zone the frame cut off.
inline bool ReadRunsAndGap(const ScanLine* line, int i, int d, int n, int k, float* w) {
    if (n > k || k > kVXWideNarrowMaxElements || !ReadRuns(line, i, d, n, w)) return false;
    for (int j = n; j < k; ++j) {
        const int e = i + j * d;
        if (!VXHasElement(line, e)) return false;
        w[j] = VXElementWidth(line, e);
        if (!(w[j] > 0.0f) && !VXRunReachesFrameEdge(line, e)) return false;
    }
    return true;
}

// Entries of a row before its terminator.
inline int RowLength(const float* row) {
    int n = 0;
    while (n < kVXWideNarrowMaxElements && row[n] >= 0.0f) ++n;
    return n;
}

// Classifies the widths at offsets parity, parity + 2, ... of a pattern by the row's
// entries at the same offsets, up to the row's end (its RowLength, rowLength) and the n
// widths read.
inline Classes ClassifyOffsets(const float* row, int rowLength, const float* w, int n, int parity) {
    Classes c;
    const int len = std::min(rowLength, n);
    for (int j = parity; j < len; j += 2) {
        c.Add(w[j], row[j] > 0.0f);
        c.sum += w[j];
    }
    return c;
}

// Classifies the first count widths of one colour group by the row's entries at
// offsets first, first + 2, ...; stops at the row's end (its RowLength, len).
inline Classes ClassifyGroup(const float* row, int len, const float* group, int count, int first) {
    Classes c;
    for (int k = 0; k < count; ++k) {
        const int at = first + 2 * k;
        if (at >= len) break;
        c.Add(group[k], row[at] > 0.0f);
        c.sum += group[k];
    }
    return c;
}

// Exactly two of the first five widths above the middle of [lo, hi].
inline bool TwoWideOfFive(const float* w, int n, float lo, float hi) {
    const float mid = (lo + hi) / 2.0f;
    int wide = 0;
    for (int j = 0; j < std::min(n, 5); ++j)
        if (w[j] > mid) ++wide;
    return wide == 2;
}

// Every second-colour width of the k widths w (offsets 1, 3, ...) below mid.
inline bool NarrowSpaces(const float* w, int k, float mid) {
    for (int j = 1; j < k; j += 2)
        if (!(w[j] < mid)) return false;
    return true;
}

// The candidate positions of a test, from first to last (both included) in the
// test's direction: direction +1 upwards from the clamped from, direction -1 downwards
// from to; least is the test's least run count. False when there are none.
inline bool WalkBounds(int count, int from, int to, int direction, int least, bool character, int perCharacter,
                       int& first, int& last) {
    if (count <= 0 || (character ? count < least : count <= least)) return false;
    const int low = std::min(std::max(from, 1), count - 2);
    if (direction > 0) {
        const int s = low;
        int t = std::min(to, count - least - 1);
        if (character) t = std::max(t, s + 1);
        first = s;
        last = t == s ? s : t - 1;
        return t >= s;
    }
    const int s = std::min(to, count - 1);
    int t = std::max(low, least);
    if (character) {
        t = std::min(t, s - 1);
        if (to < perCharacter || t < perCharacter - 1) return false;
    }
    first = s;
    last = t == s ? s : t + 1;
    return s >= t;
}

// Visits the candidate positions of WalkBounds in order; visit returns true to end the
// walk.
template <class Visit>
inline void WalkPositions(int count, int from, int to, int direction, int least, bool character, int perCharacter,
                   Visit visit) {
    int first = 0, last = 0;
    if (!WalkBounds(count, from, to, direction, least, character, perCharacter, first, last)) return;
    const int step = direction > 0 ? 1 : -1;
    for (int i = first;; i += step)
        if (visit(i) || i == last) return;
}

inline bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace wide_narrow
