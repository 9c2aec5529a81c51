// Result handling of the decode engine: acceptance of decoded symbols into a result
// list (scaling, blanking, duplicate filter, formatting, location merges).
#pragma once

#include <vector>

#include "engine/BaseResult.h"
#include "engine/Config.h"
#include "imaging/VXImagesSet.h"

class VexilonResult {
public:
    VexilonResult() = delete;

    // Works on its own copy of `result`; returns 1 when it was appended to `results`,
    // 0 when it was dropped or merged into an entry. `scale` brings the location back
    // to level-0 pixels; `imagesSet` may be null (nothing is blanked); a non-zero
    // `skipDuplicateCheck` turns the duplicate filter off.
    static int addResult(BaseResult result, std::vector<BaseResult>* results, int scale, VXImagesSet* imagesSet,
                         NSVexilon::Config* config, int skipDuplicateCheck);

    // Replaces the location of `into` by a quadrilateral spanning both locations and
    // appends its corners to `into.locationPoints`.
    static void mergeResultsLocation(BaseResult& from, BaseResult& into);
};

// The duplicate filter: 1 when the payload (with its symbology) passed the filter
// less than `duplicatesDelayMs` ago; otherwise records it and returns 0.
int isResultBLocked(const BaseResult& result, NSVexilon::Config* config);

// True when the four corners of the location are finite numbers.
bool VXLocationIsFinite(const BaseResult& result);
// True for the linear symbologies (types 4 to 14 and 18 to 26).
bool VXIsLinearType(int barcodeType);
