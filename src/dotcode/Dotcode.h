// Front object of one DotCode attempt; it hands its symbols to result acceptance itself.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "engine/BaseResult.h"
#include "engine/Config.h"
#include "imaging/VXImagesSet.h"
#include "imaging/VXRegion.h"

class Dotcode {
public:
    Dotcode(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale,
            std::vector<BaseResult>* callerResults);
    ~Dotcode() = default;
    Dotcode(const Dotcode&) = delete;
    Dotcode& operator=(const Dotcode&) = delete;

    // Every decoded symbol goes to `results` and, through result acceptance, to the
    // caller's list.
    bool Decode();

    VXImage* image;
    VXImagesSet* imagesSet;
    VXRegion* region;
    NSVexilon::Config* config;
    int scale;
    std::vector<BaseResult>* callerResults;
    std::vector<BaseResult> results;
};
