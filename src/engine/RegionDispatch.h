// Per-region decoder dispatch: which decoders look at one candidate region, on which
// pyramid level, in which order.
#pragma once

#include <vector>

#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/VXFinder.h"

// Tries the region at every usable scale of `scales` (1, 2, 4, 8) and hands every
// symbol found to result acceptance into `results`. Always returns 0.
int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results);

// What the branches of one region at one scale share.
struct VXScaleContext {
    NSVexilon::Config* config;
    VXRegion* region;          // the dispatcher's copy, corners at this scale
    VXImagesSet* images;
    int scale;                 // 1, 2, 4 or 8
    int position;              // position of the scale in the scale list
    VXImage* grey;             // the level's images
    VXImage* fixed;
    VXImage* angles;
    VXImage* magnitudes;
    std::vector<BaseResult>* results;
    int found = 0;             // symbols reported at this scale

    // Offers a decoder's symbol to result acceptance and counts it, kept or not.
    void Report(const BaseResult& result);
};

// Score thresholds and budgets indexed by decoding speed; any value outside 0..2,
// negative ones included, takes the fallback.
float VXTwoDScoreThreshold(int speed);
float VXOneDScoreThreshold(int speed);
float VXPdfScoreThreshold(int speed);
// The scan segments PDF417 pre-location lays across a region.
int VXPdfStripCount(int speed);

// The finder-pattern roads, split around the Data Matrix branch: the search (with the
// thresholds and row step of `searchSpeed`) and the Aztec attempts first, the QR roads
// after.
void VXRunFinderSearchAndAztec(VXScaleContext& ctx, std::vector<VXFinder>& finders, int searchSpeed);
void VXRunQRRoads(VXScaleContext& ctx, std::vector<VXFinder>& finders);

// Data Matrix with its direct-part-marking retries.
void VXRunDatamatrixBranch(VXScaleContext& ctx);
// The plain Data Matrix attempt alone; true when it read a symbol.
bool VXRunDatamatrixAttempt(VXScaleContext& ctx);

// PDF417 pre-location along the region's angle on `strips` scan segments, and the
// decode of its candidates.
void VXRunPdfBranch(VXScaleContext& ctx, int strips);

// The region covering the region of interest of a level's image, in its pixels.
VXRegion VXRoiRegion(const VXImage* image);
