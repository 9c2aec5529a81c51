// Probes that read a grey image along a straight segment and answer questions about
// its dark and light pixels; the 2D detectors grow and align symbol boundaries with
// them. None reads outside the image: a position outside counts as light, unless a
// probe says it reads the nearest pixel.
#pragma once

#include "core/VXImage.h"
#include "core/VXTypes.h"

// Samples p1-p2 (p2 excluded) at most 160 times, fewer on short or dense segments.
// Counting use (mode < 0, or first or last null): mode 0 counts dark samples (below
// threshold), other modes light ones (above it), mode -1 keeps the minority count;
// returns 1 when count / samples > ratio, else 0. Run use (mode >= 0, first and last
// given): follows dark runs (mode 0) or light runs (mode > 0), puts in first and last
// (x and y) the run ends nearest to p1 and to p2, and returns the number of runs.
// 0 when the segment is shorter than one step.
int VXLineHasBlacksInt(VXPoint p1, VXPoint p2, VXImage* image, unsigned char threshold, float ratio, int step,
                       int mode, VXPoint* first, VXPoint* last);

// VXLineHasBlacksInt bounded by the caller's frame (`VXImage::frame`): a sample beyond
// it, in the working image's padding or outside the image, is the symbol's margin and
// counts as neither dark (mode 0) nor light (other modes), whatever the symbol's
// polarity. A side may then be tested on a line just beyond the frame's edge, which
// stands for the light margin a symbol drawn flush with it lacks.
int VXLineHasBlacksInFrame(VXPoint p1, VXPoint p2, VXImage* image, unsigned char threshold, float ratio, int step,
                           int mode, VXPoint* first, VXPoint* last);

// Walks from start by (dx, dy) at most maxSteps times until a dark pixel (invert 0)
// or a light one (invert 1) is met inside the image less its one-pixel border.
// Returns that position with valid 1, else the position after maxSteps steps with
// valid 0; weight is start's.
VXPoint VXFindFirstBlackPoint(VXPoint start, float dx, float dy, VXImage* image, int threshold, int invert,
                              int maxSteps);
// VXFindFirstBlackPoint over the caller's frame, its outermost pixels included (read
// as VXFrameBilinearCentred reads them): a position beyond the frame is the symbol's
// margin and is never of the colour looked for.
VXPoint VXFindFirstBlackPointInFrame(VXPoint start, float dx, float dy, VXImage* image, int threshold, int invert,
                                     int maxSteps);

// True when every unit-step sample of p1-p2 has p1's colour (false for segments
// shorter than 1 px).
bool VXIsLineOfSameColor(VXImage* image, VXPoint p1, VXPoint p2, int threshold);
