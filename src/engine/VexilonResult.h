// Result handling of the decode engine: acceptance of decoded symbols into a result
// list (scaling, blanking, duplicate filter, formatting, location merges).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VXImage.h"
#include "imaging/VXImagesSet.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "records/ResultText.h"

// The payload text calls (bytesToTextual and the rest) come from VexilonResultText.
class VexilonResult : public VexilonResultText {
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

    // Moves every result from a cropped working image's coordinates into the caller's
    // frame; nothing changes when the image is not cropped.
    static void correctOffsets(std::vector<BaseResult>& results, VXImage& image);

    // Multi-frame cache step: ages `cache`, pairs the fresh results with cached reads of
    // the same symbols, moves the cached results that were not read again by the
    // scene's motion and appends those that still fit to `current`; the cache then
    // holds the new list. Moved results outside [0, frameWidth] x [0, frameHeight] are
    // dropped (a frame size of 0 leaves that test out). The caller serialises calls.
    static void mergeOlderResults(std::vector<BaseResult>& cache, std::vector<BaseResult>& current,
                                  int frameWidth = 0, int frameHeight = 0);

    // Replaces the symbols of each complete QR Structured Append message by one result
    // carrying the whole message, when the QR setting asks for it.
    static void mergeMultiPartResults(std::vector<BaseResult>& results, NSVexilon::Config& config);
};

// The duplicate filter: 1 when the payload (with its symbology) passed the filter
// less than `duplicatesDelayMs` ago; otherwise records it and returns 0.
int isResultBLocked(const BaseResult& result, NSVexilon::Config* config);

// True when the four corners of the location are finite numbers.
bool VXLocationIsFinite(const BaseResult& result);
// True for the linear symbologies (the table's 1D family: types 4 to 14 and 18 to 26).
bool VXIsLinearType(int barcodeType);
