#include "imaging/VXImageProcessing.h"

// Placeholder until the preprocessing pipeline exists: an empty set and no regions.
VXImageProcessingResult* VXImageProcessing::ProcessImage(VXImage* frame, int useGPU, NSVexilon::Config* config) {
    (void)frame;
    (void)useGPU;
    (void)config;
    VXImageProcessingResult* result = new VXImageProcessingResult();
    result->set = new VXImagesSet();
    return result;
}
