// The 2D roads once over the whole region of interest. The block localiser needs a
// symbol's texture to differ from its surroundings over several blocks: a symbol that
// fills a small frame, a strongly blurred one or one of a few large modules can leave
// it without any 2D region, and then no 2D decoder ever looks at the frame. One pass of
// the finder roads, the Data Matrix boundary road and PDF417 pre-location over the
// whole region of interest, on one pyramid level, reads such frames.
#include "engine/WholeFrameRoads.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/VXPi.h"
#include "core/VXRectangles.h"
#include "engine/DecoderFamilies.h"
#include "engine/RegionDispatch.h"
#include "twod/VXFinder.h"

namespace {

using NSVexilon::Config;

// The region of interest is searched on the finest level that holds at most this many
// of its pixels (256 x 256): small frames keep every pixel, and on a camera frame the
// pass costs little beside its preprocessing while a frame-filling symbol keeps modules
// of several pixels.
constexpr float kMaxLevelPixels = 256.0f * 256.0f;
// Two symbols' finders (VXWantsWholeFrameFinderRoads).
constexpr size_t kMaxSplitQRFinders = 6;

// Gradient-angle bins over half a turn, and the weakest magnitude that carries a
// direction (as for the column edges PDF417 pre-location traces).
constexpr int kAngleBins = 36;
constexpr int kMinMagnitude = 7;
constexpr int kAngleSampleStep = 2;  // every second row and column is enough for a peak

bool FinderTypes(const Config& c) {
    return c.aztecConfig.enabled || c.aztecCompactConfig.enabled || c.qrConfig.enabled || c.qrMicroConfig.enabled;
}

bool PdfTypes(const Config& c) { return c.pdf417Config.enabled || c.pdf417MicroConfig.enabled; }

bool LevelComplete(const VXImagesSet& images, int level) {
    return images.grey[level] != nullptr && images.fixed[level] != nullptr && images.angles[level] != nullptr &&
           images.magnitudes[level] != nullptr;
}

// The most frequent edge direction inside the region, weighted by gradient magnitude,
// as a region angle (the bar direction PDF417 pre-location follows); 0 when the
// region holds no edge.
float DominantBarAngle(const VXImage& angles, const VXImage& magnitudes, const VXRegion& region) {
    std::array<double, kAngleBins> histogram{};
    const int x0 = std::max(region.minX, 0), x1 = std::min(region.maxX, angles.width - 1);
    const int y0 = std::max(region.minY, 0), y1 = std::min(region.maxY, angles.height - 1);
    for (int y = y0; y <= y1; y += kAngleSampleStep) {
        const uint8_t* a = angles.data + static_cast<size_t>(y) * static_cast<size_t>(angles.width);
        const uint8_t* m = magnitudes.data + static_cast<size_t>(y) * static_cast<size_t>(magnitudes.width);
        for (int x = x0; x <= x1; x += kAngleSampleStep)
            if (a[x] < kAngleBins && m[x] >= kMinMagnitude) histogram[a[x]] += m[x];
    }
    const auto peak = std::max_element(histogram.begin(), histogram.end());
    if (!(*peak > 0.0)) return 0.0f;
    // The bin's own angle, as the localiser gives its regions.
    const int bin = static_cast<int>(peak - histogram.begin());
    return static_cast<float>(bin) * kVXPiF / kAngleBins;
}

// Pre-location lays its seed strips from corner 0 towards corner 1: they must cross
// the column edges, so for edges nearer the horizontal the corners turn by one.
void FaceAcrossTheBars(VXRegion& region) {
    if (std::fabs(std::sin(region.angle)) >= std::sqrt(0.5f)) return;
    const VXPoint first = region.corners[0];
    for (int c = 0; c < 3; ++c) region.corners[c] = region.corners[c + 1];
    region.corners[3] = first;
}

}  // namespace

bool VXWantsWholeFrameRoads(const Config& config, const std::vector<VXRegion>& regions,
                            const std::vector<BaseResult>& results) {
    if (!FinderTypes(config) && !config.datamatrixConfig.enabled && !PdfTypes(config)) return false;
    // Where the localiser proposed a 2D region, the 2D decoders had their look.
    for (const VXRegion& r : regions)
        if (r.kind != RegionKind1D && r.kind != RegionKindWholeROI) return false;
    for (const BaseResult& r : results)
        if (!NSVexilon::SymbologyIn(r.decoderType, NSVexilon::SymbologyFamily::Oned)) return false;
    return true;
}

int VXWholeFrameLevel(const VXImagesSet& images) {
    if (!LevelComplete(images, 0)) return -1;
    if (!VXFrameMayHold2D(images)) return -1;
    const VXRegion roi = VXRoiRegion(images.grey[0]);
    float pixels = (roi.corners[2].x - roi.corners[0].x) * (roi.corners[2].y - roi.corners[0].y);
    int level = 0;
    while (level + 1 < VX_PYRAMID_LEVELS && LevelComplete(images, level + 1) && pixels > kMaxLevelPixels) {
        ++level;
        pixels /= 4.0f;
    }
    return level;
}

bool VXWantsWholeFrameFinderRoads(const Config& config, const VXFinderSearches& searches,
                                  const std::vector<BaseResult>& results) {
    // A symbol the localiser cut into regions leaves each of them one or two of its
    // finders, and the searches three at most on one level. Searches that found many
    // more on every level met a texture of finder-like squares (a grid, a
    // checkerboard): the regions' roads have tried those finders together already, and
    // a search over the whole frame would find them all again. Up to two symbols' worth
    // is still looked for.
    return config.qrConfig.enabled && results.empty() && searches.HoldsFewQRFinders(kMaxSplitQRFinders);
}

void VXRunWholeFrameRoads(Config* config, VXImagesSet* images, std::vector<BaseResult>* results,
                          bool finderRoadsOnly) {
    if (config == nullptr || images == nullptr || results == nullptr) return;
    const int level = VXWholeFrameLevel(*images);
    if (level < 0) return;
    const Config& cfg = *config;
    const int scale = 1 << level;

    // The region of interest in the level's pixels, as a 2D region found on that level.
    VXRegion region = VXRoiRegion(images->grey[level]);
    region.kind = RegionKind2D;
    region.scale = static_cast<float>(scale);
    region.score = 0.0f;
    VXUpdateRegionLimits(&region);

    VXScaleContext ctx{config,
                       &region,
                       images,
                       scale,
                       level,
                       images->grey[level],
                       images->fixed[level],
                       images->angles[level],
                       images->magnitudes[level],
                       results};
    // On a reduced level the finder search has the Fast budget (three thresholds, every
    // third row): the modules of a symbol that fills the frame are large there, and on
    // frames without one the search is the pass's main cost. A frame small enough to be
    // searched whole at full resolution is cheap to search, and a symbol filling it may
    // have modules of 3 px or less: blurred, its one-module bullseye centre darkens
    // enough on one row only, between thresholds 58 and 128. It gets the request's own
    // budget.
    std::vector<VXFinder> finders;
    if (FinderTypes(cfg)) VXRunFinderSearchAndAztec(ctx, finders, level == 0 ? cfg.decodingSpeed : NSVexilon::Fast);
    if (finderRoadsOnly) {
        VXRunQRRoads(ctx, finders);
        return;
    }
    // Data Matrix's second looks wait until the other roads have read nothing.
    VXDatamatrixLooks datamatrixLooks;
    if (cfg.datamatrixConfig.enabled) VXRunDatamatrixAttempt(ctx, &datamatrixLooks);
    if (FinderTypes(cfg)) VXRunQRRoads(ctx, finders);
    if (PdfTypes(cfg)) {
        region.angle = DominantBarAngle(*ctx.angles, *ctx.magnitudes, region);
        FaceAcrossTheBars(region);
        // The strips of the speed, made odd: a symbol that fills most of the frame is
        // crossed by the strip through the middle.
        VXRunPdfBranch(ctx, VXPdfStripCount(cfg.decodingSpeed) | 1);
    }
    if (ctx.found == 0) VXRunDatamatrixLooks(ctx, datamatrixLooks, {});
}
