/*
 * Hands preprocessing and the Gaussian blur to the software class with results unchanged; the int
 * argument of ProcessImage is dropped, so it cannot alter the path taken.
 */
#include "imaging/VXImageProcessing.h"

#include "imaging/VXImageProcessing_SW.h"

VXImageProcessingResult* VXImageProcessing::ProcessImage(VXImage* frame, int, const VXPreprocessingOptions& options) {
    return VXImageProcessing_SW::ProcessImage(frame, options);
}

int VXImageProcessing::ApplyGausToImage(VXImage* src, VXImage* dst, float sigma, float cutoff) {
    return VXImageProcessing_SW::ApplyGausToImage(src, dst, sigma, cutoff);
}
