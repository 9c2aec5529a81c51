// Data Matrix on one region at one scale: the plain attempt, and the fallbacks that run
// once every decoder of the region has read nothing (the attempt's second looks, then
// retries on morphologically processed images). The retry images cover the whole region of
// interest of the level, so they are made once per frame and kept in the image set
// for every later region.
#include <array>

#include "engine/DecoderFamilies.h"
#include "engine/RegionDispatch.h"
#include "imaging/VXImageProcessing.h"
#include "imaging/VXMorphology.h"

namespace {

using NSVexilon::Config;

struct RetryPlan {
    int passes;
    int modes;  // per pass, in the order eroded, dilated, combined
};

// By decoding speed (Fast, Normal, Slow, any other value).
constexpr std::array<RetryPlan, 4> kDpmPlan = {{{1, 3}, {2, 3}, {3, 3}, {3, 3}}};
constexpr std::array<RetryPlan, 4> kPlainPlan = {{{0, 0}, {1, 1}, {1, 2}, {3, 3}}};

enum RetryMode { Eroded = 0, Dilated = 1, Combined = 2 };

RetryPlan PlanFor(const Config& c) {
    const size_t speed = static_cast<unsigned>(c.decodingSpeed) < 3u ? static_cast<size_t>(c.decodingSpeed) : 3u;
    return c.datamatrixConfig.dpmMode != 0 ? kDpmPlan[speed] : kPlainPlan[speed];
}

class RetryImages {
public:
    RetryImages(VXScaleContext& ctx, VXImage* source, VXRegion* roi)
        : images_(*ctx.images), position_(ctx.position), source_(source), roi_(roi) {}

    // The image of a mode for pass k (1-based), made on first use from the images it
    // derives from; null when its source is missing.
    VXImage* Get(int mode, int k) {
        VXImage*& slot = Slot(mode, k);
        if (slot != nullptr) return slot;
        if (mode == Combined) {
            VXImage* dilated = Get(Dilated, k);
            VXImage* eroded = Get(Eroded, k);
            if (dilated == nullptr || eroded == nullptr) return nullptr;
            // Outside the region the combination writes nothing: start white.
            slot = VXNewCombinedImage(source_);
            return Made(slot, VXMorphologyStep::Combine, dilated, eroded);
        }
        VXImage* from = k == 1 ? source_ : Get(mode, k - 1);
        if (from == nullptr) return nullptr;
        // Outside the region the morphology writes nothing: start as its source.
        slot = VXNewMorphologyImage(from);
        return Made(slot, mode == Eroded ? VXMorphologyStep::Erode : VXMorphologyStep::Dilate, from, nullptr);
    }

private:
    // Runs the step into the new image in `slot`; a step that fails leaves no image.
    VXImage* Made(VXImage*& slot, VXMorphologyStep step, VXImage* first, VXImage* second) {
        const bool made = VXAttempt(
            [&] {
                VXFamilies().Morphology(step, first, second, slot, roi_);
                return true;
            },
            false);
        if (!made) {
            VXReleaseImage(slot);
            slot = nullptr;
        }
        return slot;
    }

    VXImage*& Slot(int mode, int k) {
        switch (mode) {
            case Eroded: return images_.eroded[position_][k - 1];
            case Dilated: return images_.dilated[position_][k - 1];
            default: return images_.combined[position_][k - 1];
        }
    }

    VXImagesSet& images_;
    int position_;
    VXImage* source_;
    VXRegion* roi_;
};

}  // namespace

VXRegion VXRoiRegion(const VXImage* image) {
    const float w = static_cast<float>(image->width);
    const float h = static_cast<float>(image->height);
    const float* roi = image->roi;
    const float x0 = roi[0] * w / 100.0f;
    const float y0 = roi[1] * h / 100.0f;
    const float x1 = (roi[0] + roi[2]) * w / 100.0f;
    const float y1 = (roi[1] + roi[3]) * h / 100.0f;
    VXRegion r;
    r.corners[0].x = x0;
    r.corners[0].y = y0;
    r.corners[1].x = x1;
    r.corners[1].y = y0;
    r.corners[2].x = x1;
    r.corners[2].y = y1;
    r.corners[3].x = x0;
    r.corners[3].y = y1;
    r.scale = 1.0f;
    return r;
}

namespace {

// One Data Matrix attempt on an image of the level; a failing decoder ends only it.
bool DecodeOn(VXScaleContext& ctx, VXImage* image, int attempt, VXDatamatrixLooks* looks, BaseResult* out,
              const VXDatamatrixPassOver& passOver) {
    return VXAttempt(
        [&] {
            return VXFamilies().DecodeDatamatrix(image, ctx.images, ctx.region, ctx.config, ctx.scale, attempt, looks,
                                                 out, passOver);
        },
        false);
}

}  // namespace

bool VXRunDatamatrixAttempt(VXScaleContext& ctx, VXDatamatrixLooks* looks) {
    BaseResult out;
    // A symbol flush with the frame's edge, or with a margin thinner than the
    // localiser's blocks, may reach beyond a region that stops short of the edge: the
    // boundary grows as far as the region reaching the edge allows (its limits), from
    // the region as found (its corners place the start and the threshold).
    VXRegion* own = ctx.region;
    VXRegion reaching;
    if (VXRegionToFrameEdge(*own, *ctx.fixed, ctx.scale, &reaching)) {
        for (int c = 0; c < 4; ++c) reaching.corners[c] = own->corners[c];
        ctx.region = &reaching;
    }
    const bool read = DecodeOn(ctx, ctx.fixed, 1, looks, &out, {});
    ctx.region = own;
    if (!read) return false;
    ctx.Report(out);
    return true;
}

bool VXRunDatamatrixLooks(VXScaleContext& ctx, VXDatamatrixLooks& looks, const VXDatamatrixPassOver& passOver) {
    BaseResult out;
    if (!VXAttempt([&] { return VXFamilies().DecodeDatamatrixLooks(looks, &out, passOver); }, false)) return false;
    ctx.Report(out);
    return true;
}

VXDatamatrixPassOver VXDatamatrixPassOverUnread(const VXFinderSearches* searches, const VXImage* level, int scale) {
    if (searches == nullptr) return {};
    return [searches, level, scale](const VXPoint* corners) {
        return searches->WithinUnreadQR(level, scale, corners, kVXDatamatrixBesideSpan) ||
               searches->CentredNearUnreadBullseye(level, scale, corners, kVXAztecLeastReach);
    };
}

void VXRunDatamatrixFallbacks(VXScaleContext& ctx, VXDatamatrixLooks& looks, const VXFinderSearches* searches) {
    const Config& cfg = *ctx.config;
    VXDecoderFamilies& families = VXFamilies();
    const VXDatamatrixPassOver passOver = VXDatamatrixPassOverUnread(searches, ctx.fixed, ctx.scale);
    if (VXRunDatamatrixLooks(ctx, looks, passOver)) return;

    const RetryPlan plan = PlanFor(cfg);
    // The cache has one slot per pyramid level and pass.
    if (plan.passes == 0 || ctx.position >= VX_PYRAMID_LEVELS) return;

    VXRegion roi = VXRoiRegion(ctx.grey);
    const bool dpm = cfg.datamatrixConfig.dpmMode != 0;
    if (ctx.region->kind == RegionKindWholeROI && dpm)
        ctx.region->angle = -VXAttempt([&] { return families.FindDotsLattice(roi, *ctx.grey); }, VXDotsInfo()).angle1;

    RetryImages retry(ctx, dpm ? ctx.grey : ctx.fixed, &roi);
    for (int k = 1; k <= plan.passes; ++k) {
        for (int m = 0; m < plan.modes; ++m) {
            VXImage* image = retry.Get(m, k);
            if (image == nullptr) continue;
            BaseResult res;
            if (DecodeOn(ctx, image, 0, nullptr, &res, passOver)) {
                ctx.Report(res);
                return;
            }
        }
    }
}
