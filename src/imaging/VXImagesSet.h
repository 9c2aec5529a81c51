// Every image preprocessing makes of one frame, and the frame's candidate regions.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"

constexpr int VX_PYRAMID_LEVELS = 4;
constexpr int VX_DPM_PASSES = 3;

struct VXImagesSet {
    VXImage* unused0 = nullptr;      // always null
    VXImage* sourceView = nullptr;   // view of the working frame; valid during preprocessing only
    VXImage* sourceCopy = nullptr;   // left null: grey[0] is the one copy of the frame
    VXImage* unused1 = nullptr;      // always null
    VXImage* grey[VX_PYRAMID_LEVELS] = {};
    VXImage* fixed[VX_PYRAMID_LEVELS] = {};       // illumination-corrected
    VXImage* angles[VX_PYRAMID_LEVELS] = {};      // gradient-angle bins 0..35
    VXImage* magnitudes[VX_PYRAMID_LEVELS] = {};
    // Direct-part-marking caches, level-major: [level][pass].
    VXImage* dilated[VX_PYRAMID_LEVELS][VX_DPM_PASSES] = {};
    VXImage* eroded[VX_PYRAMID_LEVELS][VX_DPM_PASSES] = {};
    VXImage* combined[VX_PYRAMID_LEVELS][VX_DPM_PASSES] = {};

    VXImagesSet() = default;
    VXImagesSet(const VXImagesSet&) = delete;
    VXImagesSet& operator=(const VXImagesSet&) = delete;
    ~VXImagesSet();
};

struct VXImageProcessingResult {
    VXImagesSet* set = nullptr;  // owned
    std::vector<VXRegion> regions;

    VXImageProcessingResult() = default;
    VXImageProcessingResult(const VXImageProcessingResult&) = delete;
    VXImageProcessingResult& operator=(const VXImageProcessingResult&) = delete;
    ~VXImageProcessingResult() { delete set; }
};
