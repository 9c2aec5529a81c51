// Acceptance of one decoded symbol into a result list.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/VXDrawing.h"
#include "core/VXGeometry.h"
#include "core/VXQuadOverlap.h"
#include "engine/DecoderFamilies.h"
#include "engine/VexilonResult.h"

namespace {

// Linear symbologies whose repeated reads (other scan lines, other scales) are merged
// into one result: the table's kMergeRepeats rows.
bool IsMergeable1D(int type) { return NSVexilon::SymbologyHas(type, NSVexilon::kMergeRepeats); }

bool SameBytes(const std::string& a, const std::string& b) { return a == b; }

// Distance between the midpoints of the sides c0-c1 and c2-c3: the symbol's height
// across its bars for a 1D location.
float MidSideDistance(const VXPoint* q) {
    return VXDistanceBetweenTwoPoints(VXMiddlePoint(q[0], q[1]), VXMiddlePoint(q[2], q[3]));
}

void ScaleLocation(BaseResult& r, float s) {
    for (VXPoint& p : r.location) {
        p.x *= s;
        p.y *= s;
    }
    for (VXPoint& p : r.locationPoints) {
        p.x *= s;
        p.y *= s;
    }
}

// Paints the symbol out of the grey and illumination-corrected pyramids so that later
// regions and scales do not read it again.
void BlankSymbol(const BaseResult& r, VXImagesSet* images) {
    static constexpr float kLevelFactor[VX_PYRAMID_LEVELS] = {1.0f, 0.5f, 0.25f, 0.125f};
    VXImage* const* groups[2] = {images->grey, images->fixed};
    for (VXImage* const* group : groups) {
        for (int level = VX_PYRAMID_LEVELS - 1; level >= 0; --level) {
            VXImage* image = group[level];
            if (image == nullptr) continue;
            VXQuad quad;
            for (int i = 0; i < 4; ++i) {
                quad.corners[i].x = r.location[i].x * kLevelFactor[level];
                quad.corners[i].y = r.location[i].y * kLevelFactor[level];
            }
            VXFillQuadFast(image, 0, quad);
        }
    }
}

// Merges a repeated 1D read into the entry of the list that holds the same payload
// close by; true when it was merged (the new result is then not added).
bool MergeRepeated1D(BaseResult& fresh, std::vector<BaseResult>& list) {
    if (fresh.binaryData.empty()) return false;
    for (BaseResult& entry : list) {
        if (entry.binaryData != fresh.binaryData) continue;
        if (!VXLocationIsFinite(entry)) continue;
        float radius = 0.25f * std::fmin(MidSideDistance(fresh.location), MidSideDistance(entry.location));
        if (fresh.mergeableLocation != 0) radius *= 2.0f;
        if (entry.mergeableLocation != 0) radius *= 2.0f;
        bool merged = false;
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 4; ++k) {
                if (VXDistanceBetweenTwoPoints(fresh.location[k], entry.location[i]) < radius) {
                    VexilonResult::mergeResultsLocation(fresh, entry);
                    merged = true;
                    break;
                }
            }
        }
        if (merged) return true;
    }
    return false;
}

// True when the new result overlaps an entry of the list (it is then not added); an
// overlapping entry with the same text whose locations are both mergeable takes the
// spanning location.
bool RejectOverlap(BaseResult& fresh, std::vector<BaseResult>& list) {
    for (BaseResult& entry : list) {
        if (!VXLocationIsFinite(entry)) continue;
        if (!VXQuadsOverlap(fresh.location, entry.location)) continue;
        if (SameBytes(fresh.textualData, entry.textualData) && fresh.mergeableLocation == 1 &&
            entry.mergeableLocation == 1)
            VexilonResult::mergeResultsLocation(fresh, entry);
        return true;
    }
    return false;
}

// A read along the top or bottom rows of a symbol already in the list, which the first
// read's location (and so its blanking) did not reach, is the same symbol again: often a
// strip a few pixels high of the same bars, lying beside the entry rather than over it,
// so that neither the corner radius above nor the overlap test catches it. It is merged when
// the two reads have one symbology and payload, start and end at the same places along
// the bars, and leave between them a gap far narrower than the margin that separates
// two printed labels; true when it was merged.
bool MergeAlongBars(BaseResult& fresh, std::vector<BaseResult>& list) {
    // Both the end tolerance and the widest gap are this fraction of the entry's length:
    // about a module or less for common symbols.
    static constexpr float kAlongBarsTolerance = 0.02f;
    if (fresh.binaryData.empty()) return false;
    for (BaseResult& entry : list) {
        if (entry.barcodeType != fresh.barcodeType || entry.binaryData != fresh.binaryData) continue;
        if (!VXLocationIsFinite(entry)) continue;
        // Axes of the entry: u along its scan direction, v across it (along the bars).
        const VXPoint start = VXMiddlePoint(entry.location[0], entry.location[3]);
        const VXPoint end = VXMiddlePoint(entry.location[1], entry.location[2]);
        const float length = VXDistanceBetweenTwoPoints(start, end);
        if (!(length > 0.0f)) continue;
        const float ux = (end.x - start.x) / length;
        const float uy = (end.y - start.y) / length;
        const auto along = [&](VXPoint p) { return (p.x - start.x) * ux + (p.y - start.y) * uy; };
        const auto across = [&](VXPoint p) { return (p.y - start.y) * ux - (p.x - start.x) * uy; };
        const auto span = [](const VXPoint* q, const auto& axis, float& lo, float& hi) {
            lo = hi = axis(q[0]);
            for (int k = 1; k < 4; ++k) {
                lo = std::fmin(lo, axis(q[k]));
                hi = std::fmax(hi, axis(q[k]));
            }
        };
        float eLo, eHi, fLo, fHi, eBelow, eAbove, fBelow, fAbove;
        span(entry.location, along, eLo, eHi);
        span(fresh.location, along, fLo, fHi);
        span(entry.location, across, eBelow, eAbove);
        span(fresh.location, across, fBelow, fAbove);
        const float tolerance = kAlongBarsTolerance * length;
        if (std::fabs(fLo - eLo) > tolerance || std::fabs(fHi - eHi) > tolerance) continue;
        const float gap = std::fmax(fBelow - eAbove, eBelow - fAbove);
        if (gap > tolerance) continue;
        VexilonResult::mergeResultsLocation(fresh, entry);
        return true;
    }
    return false;
}

}  // namespace

bool VXLocationIsFinite(const BaseResult& result) {
    for (const VXPoint& p : result.location)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

bool VXIsLinearType(int type) { return NSVexilon::SymbologyIn(type, NSVexilon::SymbologyFamily::Oned); }

int VexilonResult::addResult(BaseResult result, std::vector<BaseResult>* results, int scale, VXImagesSet* imagesSet,
                             NSVexilon::Config* config, int skipDuplicateCheck) {
    if (results == nullptr || config == nullptr) return 0;
    VXDecoderFamilies& families = VXFamilies();

    ScaleLocation(result, static_cast<float>(scale));

    // The refit reads the scan lines' edge points, which only a fresh 1D read carries;
    // on the merge pass the points also hold merged corner sets, so it runs once, on
    // the first offer of a linear result.
    if (config->enableMisshaped1D == 1 && skipDuplicateCheck == 0 && VXIsLinearType(result.barcodeType)) {
        // A refit that fails part way keeps the corners as read.
        VXPoint read[4];
        std::copy(std::begin(result.location), std::end(result.location), read);
        const bool refitted = VXAttempt(
            [&] {
                families.CorrectLocation(result.location, result.locationPoints);
                return true;
            },
            false);
        if (!refitted) std::copy(std::begin(read), std::end(read), std::begin(result.location));
    }

    // A location that is not finite cannot be painted or compared: the payload is kept,
    // the geometric steps are left out.
    const bool finite = VXLocationIsFinite(result);

    // Blanked before any test, so a dropped repeat is painted out as well.
    if (imagesSet != nullptr && finite) BlankSymbol(result, imagesSet);

    if (skipDuplicateCheck == 0 && isResultBLocked(result, config) == 1) return 0;

    // A parser that fails part way leaves the extras as they were.
    const auto extra = result.extra;
    const bool parsed = VXAttempt(
        [&] {
            families.Parse(*config, result);
            return true;
        },
        false);
    if (!parsed) result.extra = extra;

    if (finite) {
        if (IsMergeable1D(result.barcodeType) && !results->empty() && MergeRepeated1D(result, *results)) return 0;
        if (RejectOverlap(result, *results)) return 0;
        if (IsMergeable1D(result.barcodeType) && MergeAlongBars(result, *results)) return 0;
    }

    results->push_back(std::move(result));
    return 1;
}

void VexilonResult::mergeResultsLocation(BaseResult& from, BaseResult& into) {
    // Directed sides: the c0->c1 and c3->c2 sides of both locations.
    const VXPoint sides[4][2] = {{from.location[0], from.location[1]},
                                 {from.location[3], from.location[2]},
                                 {into.location[0], into.location[1]},
                                 {into.location[3], into.location[2]}};
    int bestR = 0;
    int bestI = 1;
    float best = 0.0f;
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 4; ++i) {
            const float d = VXDistanceBetweenTwoPoints(VXMiddlePoint(sides[r][0], sides[r][1]),
                                                       VXMiddlePoint(sides[i][0], sides[i][1]));
            if (d > best) {
                best = d;
                bestR = r;
                bestI = i;
            }
        }
    }
    const VXPoint* lr = sides[bestR];
    const VXPoint* li = sides[bestI];
    VXPoint q[4] = {lr[0], lr[1], li[1], li[0]};
    const VXPoint cross = VXLineSegmentIntersection(q[0], q[3], q[1], q[2]);
    if (cross.x != -1.0f && cross.y != -1.0f) std::swap(q[2], q[3]);
    if (!VXIsClockwise(q)) {
        q[0] = li[0];
        q[1] = li[1];
        q[2] = lr[1];
        q[3] = lr[0];
    }
    for (int k = 0; k < 4; ++k) {
        into.location[k] = q[k];
        into.locationPoints.push_back(q[k]);
    }
}
