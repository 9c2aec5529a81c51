// Per-region driver of the 1D decoders: scan lines across one region, every listed
// linear decoder on them, decoded symbols collected in `results`.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "engine/BaseResult.h"
#include "engine/Config.h"
#include "imaging/VXRegion.h"
#include "oned/VXSymbology.h"

class OnedMain {
public:
    OnedMain(VXImage* image, VXRegion* region, std::vector<VXSymbology> symbologies, NSVexilon::Config* config);
    ~OnedMain();
    OnedMain(const OnedMain&) = delete;
    OnedMain& operator=(const OnedMain&) = delete;

    // Leaves every decoded symbol in `results`, in the order found.
    void Scan();

    VXImage* image;
    VXRegion* region;
    std::vector<VXSymbology> symbologies;
    NSVexilon::Config* config;
    std::vector<BaseResult> results;
};
