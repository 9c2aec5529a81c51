// Checks a caller's frame and makes the request's images from it, the same way on
// the synchronous and the asynchronous road.
#pragma once

#include <cstdint>
#include <memory>

#include "core/VXImage.h"
#include "imaging/VXImagesSet.h"
#include "records/Config.h"

struct VXImageDeleter {
    void operator()(VXImage* image) const { VXReleaseImage(image); }
};
using VXImagePtr = std::unique_ptr<VXImage, VXImageDeleter>;
using VXProcessingPtr = std::unique_ptr<VXImageProcessingResult>;

// True for a frame the engine can take: pixels present, both sides at least 1, and the
// padded working image within a fixed size (computed in 64 bits).
bool VXFrameIsAcceptable(const uint8_t* pixels, int width, int height);

// A view over the caller's pixels carrying the configuration's region of interest.
VXImagePtr VXMakeFrameView(uint8_t* pixels, int width, int height, const NSVexilon::Config& config);

// The working image: the frame copied into an image whose sides are multiples of 128
// (rows continued with their last pixel, the last row repeated), or copied as it is
// when both sides already are. Its frame extent marks where the frame's pixels end.
VXImagePtr VXMakeWorkingImage(VXImage* view);
