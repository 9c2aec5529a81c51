// Entry of image preprocessing and localisation: a working frame becomes its image set
// and its candidate regions.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"

class ScanLine;

// The localiser needs about two of its finest blocks (12 pixels) across a symbol: a
// frame or region of interest thinner than this on a side gives it nothing to find,
// and is scanned whole along its long side for linear symbols.
constexpr int kVXThinFrameSide = 24;

// What preprocessing needs to know of a request's settings: the symbologies that ask
// for the whole region of interest, a fourth pyramid level or the VIN bands. The
// default (nothing enabled) gives the localiser's regions only.
struct VXPreprocessingOptions {
    bool datamatrix = false;         // Data Matrix enabled
    bool directPartMarking = false;  // Data Matrix enabled with its direct-part-marking mode
    bool dotcode = false;            // DotCode enabled
    bool dotcodeAlone = false;       // DotCode is the only symbology enabled
    bool vinBands = false;           // Code 39 enabled with the VIN restrictions
    bool linear = false;             // a linear symbology enabled
    int decodingSpeed = 1;           // NSVexilon::DecodingSpeed
};

class VXImageProcessing {
public:
    // Returns a new result owned by the caller; useGPU is ignored.
    static VXImageProcessingResult* ProcessImage(VXImage* frame, int useGPU, const VXPreprocessingOptions& options);
    static int ApplyGausToImage(VXImage* src, VXImage* dst, float sigma, float cutoff);

    // The frame's candidate regions in level-0 pixels: the whole region of interest when
    // the enabled symbologies need it, the localiser's regions of every level, the VIN
    // bands; a region found on two levels is kept once, on the finer one.
    static std::vector<VXRegion> VXGetRegionsFromImageSet(VXImagesSet* set, int levels,
                                                          const VXPreprocessingOptions& options);
    // Contrast profile along the region's mid-line on the grey level of factor scale: 0..100.
    static float VXGetRegionSharpness(VXImage* grey, VXRegion* region, int scale);
    // The final kind of a localised region by its score, compared in double precision: 1D
    // from 0.97 up, 2D up to 0.9, the other kind between.
    static int VXRegionKindForScore(float score);
};

// A region as it reaches the frame's edge. The localiser puts a region's corners on the
// centres of its outer blocks, half a block or more short of the frame's edge when
// those blocks are the frame's outermost, and a symbol drawn flush with the frame (or
// with a margin thinner than a block) then reaches beyond its region. `region` has its
// corners in pixels of `image`, a pyramid level of factor `scale` (1, 2, 4 or 8), whose
// frame (`VXImage::frame`) the edges are; every corner within one and a half of the
// blocks that found the region of an edge of the frame goes onto the nearer such
// edge, and the limits follow. The region of the whole region of interest, the
// caller's own bound, never moves. False, `out` untouched, when no corner moves.
bool VXRegionToFrameEdge(const VXRegion& region, const VXImage& image, int scale, VXRegion* out);

// Share of a line's samples in the middle of its grey range: 0..100, -1 below 5 samples.
float VXGetLineSharpness(ScanLine* line);
// Orders regions by the distance of their centres from the image centre.
void SortRegions(VXImage* image, std::vector<VXRegion>& regions);
