// Front object of one DotCode attempt. It may read several symbols in one call and
// hands each one to the caller's sink as soon as it is read, so that the symbol is
// painted out of the images before the search goes on.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "records/ResultSink.h"

class Dotcode {
public:
    Dotcode(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale,
            VXResultSink* sink);
    ~Dotcode() = default;
    Dotcode(const Dotcode&) = delete;
    Dotcode& operator=(const Dotcode&) = delete;

    // Every decoded symbol goes to `results` and to the sink (which accepts it into the
    // caller's list at this object's scale).
    bool Decode();

    VXImage* image;
    VXImagesSet* imagesSet;
    VXRegion* region;
    NSVexilon::Config* config;
    int scale;
    VXResultSink* sink;
    std::vector<BaseResult> results;
};
