#include "engine/FrameInput.h"

#include "core/RegionOfInterest.h"

namespace {

// The working image (sides rounded up to 128, three spare rows) must stay within the
// int sizes of the image record; 256 MB also bounds what a frame can make us allocate.
constexpr int64_t kMaxWorkingBytes = int64_t{1} << 28;

int64_t RoundUp128(int64_t v) { return (v + 127) / 128 * 128; }

}  // namespace

bool VXFrameIsAcceptable(const uint8_t* pixels, int width, int height) {
    if (pixels == nullptr || width < 1 || height < 1) return false;
    return RoundUp128(width) * (RoundUp128(height) + 3) <= kMaxWorkingBytes;
}

VXImagePtr VXMakeFrameView(uint8_t* pixels, int width, int height, const NSVexilon::Config& config) {
    VXImagePtr view(VXNewImageView(pixels, width, height));
    VXSanitiseRegionOfInterest(config.regionOfInterest, view->roi);
    return view;
}

VXImagePtr VXMakeWorkingImage(VXImage* view) {
    const int w = view->width;
    const int h = view->height;
    if ((w & 127) != 0 || (h & 127) != 0) {
        // The expansion writes every pixel of a placed view's window, repeating the last
        // row and column; anything else starts from a zeroed image.
        const bool whole = view->offsetX == 0 && view->offsetY == 0 && view->cropped == 0;
        const int ew = static_cast<int>(RoundUp128(w));
        const int eh = static_cast<int>(RoundUp128(h));
        VXImagePtr working(whole ? VXNewImageForWriting(ew, eh) : VXNewImage(ew, eh));
        VXExpandImage(view, working.get());
        return working;
    }
    VXImagePtr working(VXNewImageForWriting(w, h));
    VXCopyImage(view, working.get());
    return working;
}
