// Which decoder object reads which linear symbology. The scan driver makes one object
// per row it needs; symbologies read by one class share its object when the row says so.
#pragma once

#include <memory>

#include "oned/OnedBase.h"
#include "oned/VXSymbology.h"

struct VXOnedDecoderRow {
    VXSymbology symbology;
    // Rows with the same non-negative key share one object, made for the first of them;
    // -1 makes a new object every time the symbology is listed (variant decoders).
    int shareKey;
    std::unique_ptr<OnedBase> (*make)(VXImage* image, NSVexilon::Config* config, VXRegion* region);
};

// The row of a symbology, or null when no decoder reads it.
const VXOnedDecoderRow* VXOnedDecoderFor(int symbology);
