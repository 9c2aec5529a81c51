// Entry of image preprocessing and localisation: a working frame becomes its image set
// and its candidate regions.
#pragma once

#include "core/VXImage.h"
#include "engine/Config.h"
#include "imaging/VXImagesSet.h"

class VXImageProcessing {
public:
    // Returns a new result owned by the caller; useGPU is ignored.
    static VXImageProcessingResult* ProcessImage(VXImage* frame, int useGPU, NSVexilon::Config* config);
};
