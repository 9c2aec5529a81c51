#include "engine/FrameInput.h"

#include <algorithm>

#include "core/RegionOfInterest.h"
#include "imaging/VXImageProcessing.h"

namespace {

// The working image (sides rounded up to 128, three spare rows) must stay within the
// int sizes of the image record; 256 MB also bounds what a frame can make us allocate.
constexpr int64_t kMaxWorkingBytes = int64_t{1} << 28;
constexpr int64_t kWorkingBlock = 128;
// Three halvings (the pyramid's four levels) divide a multiple of 8 exactly.
constexpr int64_t kThinBlock = 8;

int64_t RoundUp(int64_t v, int64_t block) { return (v + block - 1) / block * block; }

}  // namespace

bool VXFrameIsAcceptable(const uint8_t* pixels, int width, int height) {
    if (pixels == nullptr || width < 1 || height < 1) return false;
    return RoundUp(width, kWorkingBlock) * (RoundUp(height, kWorkingBlock) + 3) <= kMaxWorkingBytes;
}

VXWorkingSides VXWorkingImageSides(int width, int height) {
    VXWorkingSides sides;
    sides.width = static_cast<int>(RoundUp(width, kWorkingBlock));
    sides.height = static_cast<int>(RoundUp(height, kWorkingBlock));
    // A frame within one block across both sides keeps it: its cost is small, and small
    // matrix symbols drawn on such frames are read on that ground.
    if (std::max(width, height) <= kWorkingBlock || std::min(width, height) >= kVXThinFrameSide) return sides;
    // One padding row (column) beyond the frame keeps the neighbourhoods of its last
    // row (column) whole.
    const int across = static_cast<int>(RoundUp(int64_t{std::min(width, height)} + 1, kThinBlock));
    (width < height ? sides.width : sides.height) = across;
    return sides;
}

VXImagePtr VXMakeFrameView(uint8_t* pixels, int width, int height, const NSVexilon::Config& config) {
    VXImagePtr view(VXNewImageView(pixels, width, height));
    VXSanitiseRegionOfInterest(config.regionOfInterest, view->roi);
    return view;
}

VXImagePtr VXMakeWorkingImage(VXImage* view) {
    const int w = view->width;
    const int h = view->height;
    const VXWorkingSides sides = VXWorkingImageSides(w, h);
    if (sides.width != w || sides.height != h) {
        // The expansion writes every pixel of a placed view's window, repeating the last
        // row and column; anything else starts from a zeroed image.
        const bool whole = view->offsetX == 0 && view->offsetY == 0 && view->cropped == 0;
        VXImagePtr working(whole ? VXNewImageForWriting(sides.width, sides.height)
                                 : VXNewImage(sides.width, sides.height));
        VXExpandImage(view, working.get());
        return working;
    }
    VXImagePtr working(VXNewImageForWriting(w, h));
    VXCopyImage(view, working.get());
    return working;
}
