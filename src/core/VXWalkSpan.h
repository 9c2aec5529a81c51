// The part of a straight walk start + i * step (i = 0 .. count - 1) that can fall in
// a rectangle. Probes that walk along segments derived from image data use it to
// skip the steps that lie outside the image, so their work is bounded by the image
// and not by the segment, while the steps they do take are the same as a walk from
// the start would take.
#pragma once

#include "core/VXTypes.h"

struct VXWalkSpan {
    long long first = 0;  // inclusive; the span is empty when first > last
    long long last = -1;

    bool Empty() const { return first > last; }
};

// Steps whose position can lie in [x0, x1] x [y0, y1]. The span is widened by a few
// steps so that positions accumulated step by step in single precision, which drift
// from the exact ones, are still covered. A walk that does not move (a zero step) or
// leaves the plane after its start (a step that is not finite) gets at most its first
// step, whatever the count.
VXWalkSpan VXWalkSpanInRect(VXPoint start, float stepX, float stepY, long long count, float x0, float y0,
                            float x1, float y1);

// Position of step `first`: the start itself when first is 0 (bit-identical to a walk
// from the start), else computed directly.
VXPoint VXWalkPosition(VXPoint start, float stepX, float stepY, long long first);
