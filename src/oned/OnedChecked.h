// Checked reads for the 1D matchers. Run indices, widths and positions all derive
// from pixels, so every element read and every float-to-int conversion goes through
// these helpers: a bad index or value fails the match instead of reading outside a
// buffer or converting out of range.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/ScanLine.h"
#include "core/VXTypes.h"

// True when i is a run of the line's current split.
inline bool VXHasElement(const ScanLine* line, int i) {
    return line != nullptr && line->elements.widths != nullptr && i >= 0 && i < line->elements.count;
}

// Width of run i in samples; 0 for an index outside the split, which no ratio test
// accepts as a run.
inline float VXElementWidth(const ScanLine* line, int i) {
    return VXHasElement(line, i) ? line->elements.widths[i] : 0.0f;
}

// True when run i is the first or the last run of the split and reaches the frame's
// edge: the frame shows only part of it, and it may go on beyond.
inline bool VXRunReachesFrameEdge(const ScanLine* line, int i) {
    if (!VXHasElement(line, i)) return false;
    const ScanLineElements& e = line->elements;
    return (i == 0 && e.firstRunAtFrameEdge != 0) || (i == e.count - 1 && e.lastRunAtFrameEdge != 0);
}

// A run width that passes any quiet-zone test.
constexpr float kVXUnboundedRun = 100000.0f;

// Colour of run i (1 dark); -1 outside the split, which equals no colour.
inline int VXElementColour(const ScanLine* line, int i) {
    return VXHasElement(line, i) && line->elements.colors != nullptr ? line->elements.colors[i] : -1;
}

// Edges run from 0 (start of run 0) to count (past the last run).
inline bool VXHasEdge(const ScanLine* line, int e) {
    return line != nullptr && line->elements.edges != nullptr && e >= 0 && e <= line->elements.count;
}

// Edge e, clamped to the line's first or last edge; a zero point on a line without runs.
inline VXPoint VXElementEdge(const ScanLine* line, int e) {
    if (line == nullptr || line->elements.edges == nullptr || line->elements.count <= 0) return VXPoint();
    return line->elements.edges[std::clamp(e, 0, line->elements.count)];
}

// Replaces the width of one run for the life of the object and restores it after; an
// index outside the split leaves the line untouched.
class VXElementWidthOverride {
public:
    VXElementWidthOverride(ScanLine* line, int i, float width) {
        if (VXHasElement(line, i)) {
            slot_ = &line->elements.widths[i];
            saved_ = *slot_;
            *slot_ = width;
        }
    }
    ~VXElementWidthOverride() {
        if (slot_ != nullptr) *slot_ = saved_;
    }
    VXElementWidthOverride(const VXElementWidthOverride&) = delete;
    VXElementWidthOverride& operator=(const VXElementWidthOverride&) = delete;

private:
    float* slot_ = nullptr;
    float saved_ = 0.0f;
};

// Truncates toward zero into out. False, with out untouched, for NaN, infinity or a
// value outside int: the caller treats that as a failed match.
inline bool VXOnedToInt(float v, int& out) {
    if (!std::isfinite(v) || v < -2147483648.0f || v >= 2147483648.0f) return false;
    out = static_cast<int>(v);
    return true;
}

// Grey thresholds stepped away from a measured one stay inside the byte range.
inline int VXClampThreshold(int t) { return std::clamp(t, 0, 255); }
