// Module centres along a row of alternating dark and light modules (a Data Matrix
// clock track): the runs of a sampled line, kept where their spacing is regular,
// completed where a module was missed, and extended over the whole segment.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScanLine.h"
#include "core/VXImage.h"
#include "core/VXTypes.h"

// Samples p1-p2 every `step` pixels, splits it at threshold and returns the number of
// module centres found, 0 on failure (fewer than 5 samples or runs, no regular
// spacing). On success a non-null `crossings` is cleared and filled, in order from
// p1, with the centres: valid 1 for a module of the symbol's colour (dark for
// polarity 0, light for polarity 1) and 0 for the ground; weight 1 for a measured
// centre, 2 for one placed by the spacing model. On failure it is left untouched.
// The float and the byte vector take no part.
int VXGetBWCrossingOnLine(VXPoint p1, VXPoint p2, float step, int threshold, int polarity, float,
                          VXImage* image, std::vector<VXPoint>* crossings, std::vector<uint8_t>*);

// VXGetBWCrossingOnLine on p1 + offset to p2 + offset (x and y shifted), one sample per
// pixel.
int GetModulesFromEdge(VXPoint p1, VXPoint p2, VXPoint offset, int threshold, int polarity, float,
                       VXImage* image, std::vector<VXPoint>* crossings, std::vector<uint8_t>*);

// The working lists of the search. A caller that searches many lines in a row (every
// side of a boundary at every shift, the sweeps of a clock track) keeps one and hands
// it to each search, so that the lists are allocated once for all of them. The
// sampled line is made again on the same buffers for each search.
struct VXCrossingScratch {
    ScanLine line;
    std::vector<VXPoint> centres;
    std::vector<float> gaps;
    std::vector<float> ratios;
    std::vector<VXPoint> points;
    std::vector<VXPoint> filled;
    std::vector<VXPoint> pairs;
    std::vector<VXPoint> front;
};

// The same searches with the caller's working lists.
int VXGetBWCrossingOnLine(VXPoint p1, VXPoint p2, float step, int threshold, int polarity, VXImage* image,
                          std::vector<VXPoint>* crossings, VXCrossingScratch& scratch);
int GetModulesFromEdge(VXPoint p1, VXPoint p2, VXPoint offset, int threshold, int polarity, VXImage* image,
                       std::vector<VXPoint>* crossings, VXCrossingScratch& scratch);
