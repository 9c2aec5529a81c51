// One square block of the image as a seed candidate of the lattice search: its grey
// statistics, the dots of its dominant polarity and size, and its lattice analysis.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXImage.h"
#include "dotcode/DotsDetector.h"
#include "dotcode/VXDot.h"
#include "dotcode/VXDotsInfo.h"

struct BlockAnalyzer {
    VXImage* image = nullptr;  // not owned
    int x0 = 0;                // top-left pixel
    int y0 = 0;
    int width = 64;            // also the FFT size
    int height = 64;
    int x1 = 63;               // last column and row, inclusive
    int y1 = 63;
    std::vector<VXDot> dots;   // the seed dot (nearest the centre, weighted by quality) first
    VXDotsInfo dotsInfo;
    int processed = 0;         // 1 once used as a seed or covered by a decoded symbol
    int column = 0;            // place in the driver's block table
    int row = 0;
    float dotScore = 0.0f;     // sum of the kept dots' qualities
    int thresholds[4] = {128, 128, 0, 255};  // Otsu, mid-range, minimum, maximum grey
    // The frame's edge bounds the dots (DotsDetectorConfig::frameEdge): the block's
    // statistics take only its part on the frame, its pixels beyond the frame counting
    // as background, and its dots are found so.
    bool frameEdge = false;

    // Fills `thresholds` from a sample of the block's pixels.
    void GetThresholds();
    // Fills thresholds[1..3] (mid-range, minimum, maximum) from the same sample and
    // leaves thresholds[0] as it is: the automatic threshold search reads only those.
    void GetGreyRange();
    // Tries thresholds around the mid-range whose minority share of the block could be
    // dots and keeps the detection with the highest dotScore; returns the dots kept.
    // When those give no dots and the sampled range missed one side of the block's
    // greys, thresholds around the mid-range of all its pixels are tried too; when still
    // none and the scan met no run of dot length, the same thresholds again with the row
    // scan on the rows it skipped; when still none, the thresholds whose minority share
    // lies between 1 % and 3 % (a symbol's corner in the block).
    int GetDotsWithAutomaticThreshold(DotsDetector& detector, DotsDetectorConfig& config);
    // One detection over the block with the configuration's thresholds; returns the dots
    // kept (0 when fewer than 4). The row scan reads every `rowStep`-th row from the
    // block's first (rowPhase 0) or second (rowPhase 1).
    int GetDots(DotsDetector& detector, DotsDetectorConfig& config, int rowPhase = 0);
    // Fills `dotsInfo` from the block's pixels (useBlockPixels 1) or from its dots drawn
    // as discs (0). Blocks of 32, 64, 96 or 128 pixels; always returns 0.
    int GetAnglesFFT(int useBlockPixels);
};

// How many pixels of the rectangle x0..x1 by y0..y1 (inclusive, inside the rows) lie
// below each of the `count` thresholds (none below 0 or less, all below 256 or more),
// and, with `range` and pixels to read, their least and greatest grey. The automatic
// threshold search needs only these: a count per candidate and the block's grey range.
// Every row can be read up to `readable` pixels from its start (at least x1 + 1): the
// vector form reads past x1 within them, and counts nothing there.
struct VXGreyCounts {
    static constexpr int kMaxThresholds = 8;
    long long below[kMaxThresholds] = {};
    int least = 255, greatest = 0;
};
VXGreyCounts VXCountGreys(const uint8_t* const* rows, int x0, int y0, int x1, int y1, int readable,
                          const int* thresholds, int count, bool range);
// The same pixel by pixel: the reference the vector form must match.
VXGreyCounts VXCountGreysScalar(const uint8_t* const* rows, int x0, int y0, int x1, int y1, const int* thresholds,
                                int count, bool range);
