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
// frame padded to sides of multiples of 128 within a fixed size (computed in 64 bits;
// a thin frame's working image is smaller still).
bool VXFrameIsAcceptable(const uint8_t* pixels, int width, int height);

struct VXWorkingSides {
    int width = 0;
    int height = 0;
};

// The sides of the working image of an acceptable width x height frame: each rounded up
// to a multiple of 128, so that the pyramid halves it exactly. A thin frame (a side
// under kVXThinFrameSide, the other beyond one such block) is padded across by at least
// one row (column) and rounded up to a multiple of 8 only: the pyramid's halvings
// still divide it, and it costs in proportion to its own pixels instead of 128 rows
// (columns) of repeated ones.
VXWorkingSides VXWorkingImageSides(int width, int height);

// A view over the caller's pixels carrying the configuration's region of interest.
VXImagePtr VXMakeFrameView(uint8_t* pixels, int width, int height, const NSVexilon::Config& config);

// The working image: the frame copied into an image of VXWorkingImageSides (rows
// continued with their last pixel, the last row repeated), or copied as it is when
// those are its own sides. Its frame extent marks where the frame's pixels end. Both
// decode roads make theirs here.
VXImagePtr VXMakeWorkingImage(VXImage* view);
