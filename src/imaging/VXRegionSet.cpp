#include <algorithm>
#include <cmath>

#include "core/RegionOfInterest.h"
#include "core/ScanLine.h"
#include "core/VXGeometry.h"
#include "core/VXPi.h"
#include "core/VXRectangles.h"
#include "imaging/BarcodeRegions.h"
#include "imaging/VXImageProcessing.h"
#include "imaging/VXRegionDuplicates.h"

namespace {

constexpr float kWholeRoiScore = 0.3f;
constexpr float kVinBandPercent = 30.0f;
constexpr double kKind1DScore = 0.97;
constexpr double kKind2DScore = 0.9;
constexpr float kHalfPi = kVXPiF / 2;

struct Level {
    int index;
    int blockSize;
    float factor;
};
// Coarser levels see larger structures in the same block; level 3 uses larger blocks.
constexpr Level kLevels[] = {{0, 12, 1.0f}, {1, 12, 2.0f}, {2, 12, 4.0f}, {3, 24, 8.0f}};
static_assert(kVXThinFrameSide == 2 * kLevels[0].blockSize, "a thin frame holds less than two finest blocks");
// A region corner this many of its blocks from the frame's edge lies on the frame's
// outermost whole block (or on the part-block beyond it).
constexpr float kFrameEdgeBlocks = 1.5f;

VXPoint Corner(float x, float y) {
    VXPoint p;
    p.x = x;
    p.y = y;
    return p;
}

VXRegion FixedRegion(int kind, float angle2, float scale, float score) {
    VXRegion r;
    r.kind = kind;
    r.angle = 0.0f;
    r.angle2 = angle2;
    r.scale = scale;
    r.done = 0;
    r.score = score;
    return r;
}

void AppendWholeRoi(std::vector<VXRegion>& list, const VXImage* view) {
    const float w = static_cast<float>(view->width);
    const float h = static_cast<float>(view->height);
    const float* roi = view->roi;
    VXRegion r = FixedRegion(RegionKindWholeROI, kHalfPi, 1.0f, kWholeRoiScore);
    r.corners[0] = Corner(roi[0] * w / 100.0f, roi[1] * h / 100.0f);
    r.corners[1] = Corner((roi[0] + roi[2]) * w / 100.0f, roi[1] * h / 100.0f);
    r.corners[2] = Corner((roi[0] + roi[2]) * w / 100.0f, (roi[1] + roi[3]) * h / 100.0f);
    r.corners[3] = Corner(roi[0] * w / 100.0f, (roi[1] + roi[3]) * h / 100.0f);
    list.push_back(r);
}

// Two fixed bands through the middle of the region of interest, where a VIN is aimed.
void AppendVinBands(std::vector<VXRegion>& list, const VXImage* view) {
    const float w = static_cast<float>(view->width) / 100.0f;
    const float h = static_cast<float>(view->height) / 100.0f;
    const float left = view->roi[0], top = view->roi[1], width = view->roi[2], height = view->roi[3];
    const float bandH = std::min(height, kVinBandPercent);
    const float bandW = std::min(width, kVinBandPercent);

    VXRegion across = FixedRegion(RegionKind1D, 0.0f, 2.0f, 1.0f);
    const float y0 = top + height / 2.0f - bandH / 2.0f, y1 = top + height / 2.0f + bandH / 2.0f;
    across.corners[0] = Corner(left * w, y0 * h);
    across.corners[1] = Corner((left + width) * w, y0 * h);
    across.corners[2] = Corner((left + width) * w, y1 * h);
    across.corners[3] = Corner(left * w, y1 * h);
    list.push_back(across);

    VXRegion down = FixedRegion(RegionKind1D, 0.0f, 2.0f, 1.0f);
    const float x0 = left + width / 2.0f - bandW / 2.0f, x1 = left + width / 2.0f + bandW / 2.0f;
    down.corners[0] = Corner(x1 * w, top * h);
    down.corners[1] = Corner(x1 * w, (top + height) * h);
    down.corners[2] = Corner(x0 * w, (top + height) * h);
    down.corners[3] = Corner(x0 * w, top * h);
    list.push_back(down);
}

// A frame (or region of interest) thinner than two of the localiser's finest blocks,
// as apps that crop the barcode area and scanners that deliver a line make, is scanned
// whole along its long side: one 1D region over its own pixels, corner 0 to corner 1
// along the long side, so that the scan lines run along it spread over its short side.
// A side of one or two pixels keeps its rows (or columns) as lines.
void AppendThinFrameRegion(std::vector<VXRegion>& list, const VXImage* view) {
    const float w = static_cast<float>(view->width) / 100.0f;
    const float h = static_cast<float>(view->height) / 100.0f;
    const float* roi = view->roi;
    // The columns and rows of the region of interest that hold the caller's pixels.
    const int x0 = std::max(0, static_cast<int>(std::floor(roi[0] * w)));
    const int y0 = std::max(0, static_cast<int>(std::floor(roi[1] * h)));
    const int x1 = std::min(VXFrameWidth(*view), static_cast<int>(std::ceil((roi[0] + roi[2]) * w))) - 1;
    const int y1 = std::min(VXFrameHeight(*view), static_cast<int>(std::ceil((roi[1] + roi[3]) * h))) - 1;
    if (x1 < x0 || y1 < y0) return;
    const int across = x1 - x0 + 1, down = y1 - y0 + 1;
    if (std::min(across, down) >= kVXThinFrameSide) return;

    // A side of one pixel spreads its lines up to the next pixel (see ScanLine).
    const float l = static_cast<float>(x0), t = static_cast<float>(y0);
    const float r = static_cast<float>(std::max(x1, x0 + 1)), b = static_cast<float>(std::max(y1, y0 + 1));
    VXRegion strip = FixedRegion(RegionKind1D, 0.0f, 1.0f, 1.0f);
    if (across >= down) {
        // Lines along the rows: the bars stand upright.
        strip.angle = strip.angle2 = kHalfPi;
        strip.corners[0] = Corner(l, t);
        strip.corners[1] = Corner(r, t);
        strip.corners[2] = Corner(r, b);
        strip.corners[3] = Corner(l, b);
    } else {
        strip.corners[0] = Corner(l, t);
        strip.corners[1] = Corner(l, b);
        strip.corners[2] = Corner(r, b);
        strip.corners[3] = Corner(r, t);
    }
    list.push_back(strip);
}

VXImage* SharpnessLevel(VXImagesSet* set, float scale, int& factor) {
    switch (static_cast<int>(scale)) {
        case 1: factor = 1; return set->grey[0];
        case 2: factor = 2; return set->grey[1];
        case 4:
        case 8: factor = 4; return set->grey[2];
        default: factor = 0; return nullptr;
    }
}

}  // namespace

std::vector<VXRegion> VXImageProcessing::VXGetRegionsFromImageSet(VXImagesSet* set, int levels,
                                                                  const VXPreprocessingOptions& options) {
    std::vector<VXRegion> list;
    if (set == nullptr) return list;
    VXImage* view = set->sourceView;
    const bool dm = options.datamatrix;
    const bool dot = options.dotcode;
    // Direct part marking and DotCode are not found by the block localiser: they are
    // searched over the whole region of interest.
    if (view != nullptr && ((dm && (options.directPartMarking || options.decodingSpeed == NSVexilon::Slow)) || dot))
        AppendWholeRoi(list, view);

    if (dot && options.dotcodeAlone) {
        // DotCode alone reads only the whole-ROI region; it still needs its limits, and
        // its sharpness is left unmeasured.
        for (VXRegion& r : list) {
            r.sharpness = -1.0f;
            VXUpdateRegionLimits(&r);
        }
        return list;
    }

    NSVexilon::Rect roi;
    if (view != nullptr) {
        roi.left = view->roi[0];
        roi.top = view->roi[1];
        roi.width = view->roi[2];
        roi.height = view->roi[3];
    }
    for (const Level& level : kLevels) {
        if (level.index > levels) break;
        VXImage* angles = set->angles[level.index];
        VXImage* magnitudes = set->magnitudes[level.index];
        if (angles == nullptr || magnitudes == nullptr) continue;
        std::vector<VXRegion> found = BarcodeRegions::VX_GetRegionsFromImage(angles, magnitudes, level.blockSize, &roi);
        for (VXRegion& r : found) {
            r.scale = level.factor;
            for (VXPoint& c : r.corners) {
                c.x *= level.factor;
                c.y *= level.factor;
            }
            list.push_back(r);
        }
    }

    if (view != nullptr && options.vinBands)
        AppendVinBands(list, view);

    VXFrameExtent frame;
    if (view != nullptr) {
        frame.width = VXFrameWidth(*view);
        frame.height = VXFrameHeight(*view);
    }
    VXRemoveRegionsFoundTwice(list, frame);
    // Besides whatever the localiser proposed, never merged with it.
    if (view != nullptr && options.linear) AppendThinFrameRegion(list, view);

    for (VXRegion& r : list) {
        r.sharpness = -1.0f;
        VXUpdateRegionLimits(&r);
        int factor = 0;
        VXImage* grey = SharpnessLevel(set, r.scale, factor);
        r.sharpness = grey != nullptr ? VXGetRegionSharpness(grey, &r, factor) : 0.0f;
        if (r.kind != RegionKindWholeROI) {
            r.kind = VXImageProcessing::VXRegionKindForScore(r.score);
        }
    }
    return list;
}

int VXImageProcessing::VXRegionKindForScore(float score) {
    const double s = score;
    return s >= kKind1DScore ? RegionKind1D : s <= kKind2DScore ? RegionKind2D : RegionKindOther;
}

float VXImageProcessing::VXGetRegionSharpness(VXImage* grey, VXRegion* region, int scale) {
    if (grey == nullptr || region == nullptr || scale <= 0) return 0.0f;
    VXPoint c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = region->corners[i];
        c[i].x /= static_cast<float>(scale);
        c[i].y /= static_cast<float>(scale);
    }
    // The middle 60 % of the mid-line stays clear of the quiet zones and the corners.
    VXExpandLine(c[0], c[2], -20.0f);
    VXExpandLine(c[1], c[3], -20.0f);
    ScanLine line;
    line.Construct(grey, VXMiddlePoint(c[0], c[3]), VXMiddlePoint(c[1], c[2]), 0.0f, 0);
    const float s = VXGetLineSharpness(&line);
    return s >= 0.0f ? s : 0.0f;
}

// A sharp profile jumps between its extremes; a blurred one spends many samples in
// between. The result is the share of samples in the middle 40 % of the range.
float VXGetLineSharpness(ScanLine* line) {
    const int n = line->count;
    if (n < 5 || line->samples == nullptr) return -1.0f;
    // Byte-wide extremes and branch-free counts: loops the compiler runs many samples
    // at a time (a thin frame's region is thousands of samples long).
    const uint8_t* samples = line->samples;
    uint8_t darkest = 255;
    uint8_t lightest = 0;
    for (int j = 0; j < n - 1; ++j) {
        lightest = std::max(lightest, samples[j]);
        darkest = std::min(darkest, samples[j]);
    }
    const float hi = lightest;
    const float lo = darkest;
    const float o = (hi - lo) * 30.0f / 100.0f;
    const float above = lo + o;
    const float below = hi - o;
    int inside = 0;
    for (int j = 0; j < n - 1; ++j) {
        const float v = samples[j];
        inside += static_cast<int>(above < v) & static_cast<int>(v < below);
    }
    int lit = 0;
    for (int j = 1; j <= n - 2; ++j)
        if (line->samples[j] > 10) ++lit;
    if (lit < 3) return 0.0f;
    return static_cast<float>(inside) * 100.0f / static_cast<float>(lit);
}

void SortRegions(VXImage* image, std::vector<VXRegion>& regions) {
    VXPoint centre;
    centre.x = static_cast<float>(image->width / 2);
    centre.y = static_cast<float>(image->height / 2);
    for (VXRegion& r : regions) r.centre = VXLineIntersection(r.corners[0], r.corners[2], r.corners[1], r.corners[3]);
    for (size_t i = 0; i < regions.size(); ++i)
        for (size_t j = i + 1; j < regions.size(); ++j)
            if (VXDistanceBetweenTwoPoints(regions[j].centre, centre) <
                VXDistanceBetweenTwoPoints(regions[i].centre, centre))
                std::swap(regions[i], regions[j]);
}

bool VXRegionToFrameEdge(const VXRegion& region, const VXImage& image, int scale, VXRegion* out) {
    // The region of interest is the caller's own bound.
    if (out == nullptr || scale < 1 || region.kind == RegionKindWholeROI) return false;
    // The block size of the level the region was found on, in pixels of the image.
    float block = 0.0f;
    for (const Level& level : kLevels)
        if (level.factor == region.scale) block = static_cast<float>(level.blockSize) * level.factor;
    if (!(block > 0.0f)) return false;
    const float reach = kFrameEdgeBlocks * block / static_cast<float>(scale);
    const float right = static_cast<float>(VXFrameWidth(image));
    const float bottom = static_cast<float>(VXFrameHeight(image));
    VXRegion moved = region;
    bool any = false;
    // Towards the nearer of the two edges across, when within reach of it.
    auto onto = [&any, reach](float& v, float far) {
        float to = v;
        if (v <= far - v) {
            if (v < reach) to = std::min(v, 0.0f);
        } else if (v > far - reach) {
            to = std::max(v, far);
        }
        any = any || to != v;
        v = to;
    };
    for (VXPoint& c : moved.corners) {
        onto(c.x, right);
        onto(c.y, bottom);
    }
    if (!any) return false;
    VXUpdateRegionLimits(&moved);
    *out = moved;
    return true;
}
