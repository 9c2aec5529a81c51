// Front object of one DotCode attempt on one region at one scale. It may read several
// symbols in one call and hands each one to the caller's sink as soon as it is read,
// so that the symbol is painted out of the images before the search goes on.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "dotcode/DotcodeContainer.h"
#include "dotcode/DotcodeDecoder.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "records/ResultSink.h"

class Dotcode {
public:
    Dotcode(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale,
            VXResultSink* sink);
    ~Dotcode();
    Dotcode(const Dotcode&) = delete;
    Dotcode& operator=(const Dotcode&) = delete;

    // Every decoded symbol goes to `results` and to the sink (which accepts it into the
    // caller's list at this object's scale).
    void Decode();

    DotcodeContainer* container;  // owned
    DotcodeDecoder decoder;
    VXRegion* region;
    VXResultSink* sink;
    int scale;
    std::vector<BaseResult> results;  // a copy of every symbol read here, in order
};
