// The stages of PDF417 pre-location that work on column edge lines: tracing the
// edges of a region, cleaning the set of lines, fitting the band they span and
// ordering them across the symbol. Every stage works on vectors of lines by value
// and keeps no state.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXMagnitudeLine.h"
#include "core/VXRegion.h"
#include "pdf417/VXPDFPreLocation.h"

// The least distance between a trace's ends for it to become a column edge; shorter
// traces are pieces of bars. A symbol of three rows of 2 px modules is 18 px tall:
// its edges are looked for again with the shorter minimum where nothing else is found.
constexpr float kVXColumnEdgeMinSpan = 20.0f;
constexpr float kVXShortColumnEdgeMinSpan = 10.0f;

// Traces edges running along the region's direction from seeds on `strips` scan
// segments across the region and fits a line through each trace whose ends lie more
// than `minSpan` pixels apart. Lines of both polarities, oriented within 90 degrees of
// the region direction, with `weight` = `length` and no pixels. The images must have
// one size.
std::vector<VXMagnitudeLine> VXFindNormalLines(VXImage* gray, VXImage* angles, VXImage* magnitudes,
                                               VXRegion& region, float regionAngle, int strips,
                                               float minSpan = kVXColumnEdgeMinSpan);

// Joins collinear pieces of the lines of one polarity (-1: both). Works on copies
// whose `weight` starts as their `length`; returns those still carrying weight.
std::vector<VXMagnitudeLine> VXMergeSimilarLines(std::vector<VXMagnitudeLine>& lines, int polarity);

// Drops the weaker of two touching, nearly parallel, nearly coincident lines (its
// `weight` becomes 0 in `lines`) and returns copies of the others.
std::vector<VXMagnitudeLine> VXRemoveLinesDuplicates(std::vector<VXMagnitudeLine>& lines, int unused = 0);

// Scores the lines of the dominant length (weighted by their parallel neighbours) and
// gives every other line `score` 0. Returns the integer part of the sum of the scores.
int VXGroupLines(std::vector<VXMagnitudeLine>& lines, float unused = 0.0f);

// How a fitted boundary line is lengthened by 1 % at each end while the band is
// refined: in x (InX), or, when it runs closer to the image's columns than to its rows,
// in y (AlongY).
enum class VXBoundaryStretch { InX, AlongY };

// Fits the start and end boundary lines through the ends of the scored lines,
// rejecting outliers (their `score` becomes 0). Invalid with fewer than 4 lines.
VXLinesBoundary VXGetLinesBoundary(std::vector<VXMagnitudeLine>& lines,
                                   VXBoundaryStretch stretch = VXBoundaryStretch::InX);

// Gives `score` 1 to unscored lines that run parallel to the scored ones, lie inside
// the boundary band and span more than lengthFraction of its height.
void VXAddLinesInBoundary(std::vector<VXMagnitudeLine>& lines, std::vector<VXMagnitudeLine>& other,
                          VXLinesBoundary boundary, float angleTolerance, float lengthFraction);

// Stretches every weighted line from the start boundary to the end boundary; its
// `weight` becomes the share of that span the edge covered.
void VXExpandLinesToBoundary(std::vector<VXMagnitudeLine>& lines, VXLinesBoundary boundary);

// Orders the lines across the symbol by their position along the start boundary.
bool VXCompareLineDistance(VXMagnitudeLine& a, VXMagnitudeLine& b);

// Puts the lines in order across the symbol, keeps the best regularly spaced run,
// fills its gaps from a smooth fit, adds two extrapolated edges at each end and clips
// both boundary lines to the first and last edge of the run. Without a run the lines
// are only sorted. *quality is 10000000 when no run was found.
void VXOrderLinesMicro(std::vector<VXMagnitudeLine>& lines, VXLinesBoundary& boundary, float* quality);
