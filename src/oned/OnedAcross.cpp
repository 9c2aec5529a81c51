/*
 * Measures around a pattern already found: one function gives the direction of its bars, the other
 * lays a fresh line through a start and splits it into runs.
 */
#include "oned/OnedAcross.h"

#include "core/VXBarsAngle.h"
#include "core/VXGeometry.h"
#include "oned/OnedFollowingShared.h"

namespace {
// Margin of the line before and after the start, pixels.
constexpr float kAcrossMargin = 2.0f;
constexpr float kSharpnessToSharpen = 25.0f;
}  // namespace

float VXBarsAngleOr(VXImage* image, const VXPoint& a, const VXPoint& b, float reference, VXBarsAngleMemo* memo) {
    // The memo is asked without the reference, so its answer is turned towards it afterwards.
    const VXAngleStrength bars = memo != nullptr ? VXTurnBarsAngleTowards(memo->Get(image, a, b), reference)
                                                 : VXGetBarsAngle2Pi(image, a, b, reference);
    return bars.strength > 0.0f ? bars.angle : reference;
}

int VXSplitAcross(const OnedBase& d, const VXOnedCharResult& start, ScanLine& across, float& length, float& step) {
    step = VXGetLineStepForDecodingSpeed(VXOnedSpeed(d.config));
    length = VXDistanceBetweenTwoPoints(start.startEdge, start.endEdge);
    // Negated comparisons also catch NaN, before the division below.
    if (!(length > 0.0f) || !(step > 0.0f)) return 0;
    const float ux = (start.endEdge.x - start.startEdge.x) / length;
    const float uy = (start.endEdge.y - start.startEdge.y) / length;
    VXPoint a = start.startEdge, b = start.endEdge;
    // With edges at x = 10 and 50 the line runs from 8 to 52, while length stays 40.
    a.x -= kAcrossMargin * ux;
    a.y -= kAcrossMargin * uy;
    b.x += kAcrossMargin * ux;
    b.y += kAcrossMargin * uy;
    across.region = d.region;
    across.frameEdgeLightRuns = 1;
    across.Construct(d.image, a, b, step, d.region != nullptr && d.region->sharpness >= kSharpnessToSharpen ? 1 : 0);
    // Integer division drops the half: 100 and 105 give 102.
    const int mean = (start.threshold + start.threshold2) / 2;
    return across.GetElementsByThreshold(static_cast<float>(mean), 0, 1);
}
