#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "imaging/VXImageProcessing.h"
#include "imaging/VXImageProcessing_SW.h"
#include "imaging/VXImageProcessing_SW_SIMD.h"

namespace {

constexpr uint8_t kAutoLevelsRange = 250;  // frames with less contrast are stretched
constexpr float kIlluminationSigma = 30.0f;
constexpr float kIlluminationCutoff = 0.004f;
constexpr int kBigFrameSide = 999;  // larger frames get a fourth pyramid level

struct ImageDeleter {
    void operator()(VXImage* i) const { VXReleaseImage(i); }
};

// Halves fixed of level-1 into level and makes the gradient images of the level's grey
// image, which the caller made.
void BuildLevel(VXImagesSet* set, int level) {
    set->fixed[level] = VXImageProcessing_SW::ScaleDown2x(set->fixed[level - 1]);
    VXImage* grey = set->grey[level];
    set->angles[level] = VXNewImageForWriting(grey->width, grey->height);
    set->magnitudes[level] = VXNewImageForWriting(grey->width, grey->height);
    set->angles[level]->frame = grey->frame;
    set->magnitudes[level]->frame = grey->frame;
    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(grey, set->angles[level], set->magnitudes[level], 1);
}

}  // namespace

VXImageProcessingResult* VXImageProcessing_SW::ProcessImage(VXImage* frame, const VXPreprocessingOptions& options) {
    // Held until complete, so that an allocation failure midway frees what was made.
    std::unique_ptr<VXImageProcessingResult> result(new VXImageProcessingResult());
    result->set = new VXImagesSet();
    if (frame == nullptr || frame->data == nullptr || frame->width <= 0 || frame->height <= 0)
        return result.release();
    VXImagesSet* set = result->set;
    const int w = frame->width;
    const int h = frame->height;

    const bool big = std::max(w, h) > kBigFrameSide;
    const bool fourLevels = big || options.directPartMarking;

    VXImageProcessing_SW_SIMD::AutoLevels(frame, frame, kAutoLevelsRange);

    set->sourceView = VXNewImageView(frame->data, w, h);
    std::copy(frame->roi, frame->roi + 4, set->sourceView->roi);
    set->sourceView->cropped = frame->cropped;
    set->sourceView->offsetX = frame->offsetX;
    set->sourceView->offsetY = frame->offsetY;
    set->sourceView->frame = frame->frame;
    // No stage reads a second copy of the frame beside grey level 0: sourceCopy stays null.

    // The grey pyramid first: its levels are the halvings the illumination blur starts
    // from, so that the blur need not make them again.
    set->grey[0] = VXNewImageForWriting(w, h);
    VXCopyImage(set->sourceView, set->grey[0]);
    const int levels = fourLevels ? 3 : 2;
    for (int level = 1; level <= levels; ++level)
        set->grey[level] = VXImageProcessing_SW::ScaleDown2x(set->grey[level - 1]);
    {
        // The blur writes every pixel; only a sigma without a kernel leaves it black.
        std::unique_ptr<VXImage, ImageDeleter> blur(VXNewImageForWriting(w, h));
        VXImage* const halves[3] = {set->grey[1], set->grey[2], set->grey[3]};
        if (VXImageProcessing_SW::ApplyGausToImage(frame, blur.get(), kIlluminationSigma, kIlluminationCutoff,
                                                   halves) == 0)
            std::memset(blur->data, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
        set->fixed[0] = IlluminationFix(set->sourceView, blur.get());
    }

    for (int level = 1; level <= levels; ++level) BuildLevel(set, level);
    set->angles[0] = VXNewImageForWriting(w, h);
    set->magnitudes[0] = VXNewImageForWriting(w, h);
    set->angles[0]->frame = frame->frame;
    set->magnitudes[0]->frame = frame->frame;
    VXImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages_NEON(set->sourceView, set->angles[0], set->magnitudes[0], 1);

    result->regions = VXImageProcessing::VXGetRegionsFromImageSet(set, levels, options);
    return result.release();
}
