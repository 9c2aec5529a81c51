// Per-region decoder dispatch: which decoders look at one candidate region, on which
// pyramid level, in which order.
#pragma once

#include <memory>
#include <vector>

#include "core/VXRegion.h"
#include "engine/DecoderFamilies.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/VXFinder.h"

// The Data Matrix fallbacks of the whole-ROI region at the scales where nothing was
// read, held until every region of the frame has been tried, and the count of symbols
// the regions reported meanwhile.
struct VXHeldFallbacks {
    struct Scale {
        VXRegion region;  // the region's copy at this scale
        int scale;
        int position;
        std::unique_ptr<VXDatamatrixLooks> looks;
        std::vector<BaseResult>* results;  // the region's result list
    };
    std::vector<Scale> scales;
    int reported = 0;
};

// Tries the region at every usable scale of `scales` (1, 2, 4, 8) and hands every
// symbol found to result acceptance into `results`. Always returns 0.
int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results);
// The same; with `held`, the whole-ROI region's Data Matrix fallbacks are held there
// (outside direct-part-marking mode) and every region adds the symbols it reported.
int DecodeRegion(NSVexilon::Config* config, VXRegion region, VXImagesSet* images, std::vector<int> scales,
                 std::vector<BaseResult>* results, VXHeldFallbacks* held);
// The held fallbacks, scale by scale until one reads, when no region reported a
// symbol; empties `held` either way.
void VXRunHeldFallbacks(NSVexilon::Config* config, VXImagesSet* images, VXHeldFallbacks& held);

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
// The scan segments PDF417 pre-location lays across a region, and across a region
// where they found no candidate (0: no second look).
int VXPdfStripCount(int speed);
int VXPdfSecondLookStripCount(int speed);

// The finder-pattern roads, split around the Data Matrix branch: the search (with the
// thresholds and row step of `searchSpeed`) and the Aztec attempts first, the QR roads
// after.
void VXRunFinderSearchAndAztec(VXScaleContext& ctx, std::vector<VXFinder>& finders, int searchSpeed);
void VXRunQRRoads(VXScaleContext& ctx, std::vector<VXFinder>& finders);

// The plain Data Matrix attempt; true when it read a symbol. Its second looks are held
// in `looks` for VXRunDatamatrixFallbacks or VXRunDatamatrixLooks.
bool VXRunDatamatrixAttempt(VXScaleContext& ctx, VXDatamatrixLooks* looks);
// The held second looks alone; true when they read a symbol.
bool VXRunDatamatrixLooks(VXScaleContext& ctx, VXDatamatrixLooks& looks);
// Data Matrix's fallbacks for a region where nothing was read at this scale: the held
// second looks, then the direct-part-marking retries on morphologically processed
// images (each with its own second looks).
void VXRunDatamatrixFallbacks(VXScaleContext& ctx, VXDatamatrixLooks& looks);

// PDF417 pre-location along the region's angle on `strips` scan segments, and the
// decode of its candidates. Where they find none in a region where nothing was read and
// MicroPDF417 is enabled, a `secondLookStrips` larger than `strips` lays that many again.
void VXRunPdfBranch(VXScaleContext& ctx, int strips, int secondLookStrips = 0);

// The region covering the region of interest of a level's image, in its pixels.
VXRegion VXRoiRegion(const VXImage* image);
