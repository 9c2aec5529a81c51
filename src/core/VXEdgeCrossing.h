// Where a blurred edge really lies: the point at which the grey profile across it
// passes half way between the dark and the light side, to a fraction of a pixel.
// A fixed threshold below or above that level moves the edge into the lighter or
// the darker side by as much as the blur spreads it.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXTypes.h"

// Samples the segment from `inner` (on or inside the symbol's side of the edge) to
// `outer` (on the ground beyond it) every `step` pixels, in pixel-centre coordinates,
// and writes to `crossing` the first position after the darkest sample at which the
// profile reaches half way between that sample and the lightest one after it,
// interpolated between samples. `inverted` swaps the colours (light modules on a dark
// ground). False, `crossing` untouched, when a sample leaves the image less its
// one-pixel border or the profile has less than `minContrast` grey levels of contrast.
// A non-null `contrast` receives the profile's contrast in grey levels.
bool VXHalfContrastCrossing(const VXImage* image, VXPoint inner, VXPoint outer, float step, bool inverted,
                            float minContrast, VXPoint* crossing, float* contrast = nullptr);
// The same over the caller's frame (`VXImage::frame`), its outermost pixels included:
// a sample beyond the frame reads as the symbol's light margin (dark for `inverted`),
// so that the edge of a symbol flush with the frame is found on the frame's edge.
// False only for a profile without the contrast asked for (or a bad segment).
bool VXHalfContrastCrossingInFrame(const VXImage* image, VXPoint inner, VXPoint outer, float step, bool inverted,
                                   float minContrast, VXPoint* crossing, float* contrast = nullptr);

// The straight line nearest to `points` in the squared distances across it (their
// principal axis), whatever its direction: a point on it and its unit direction.
// False with fewer than two points.
bool VXPrincipalAxis(const std::vector<VXPoint>& points, VXPoint* through, VXPoint* direction);

// The same after leaving out, one at a time, the point farthest from the line while
// it lies more than `maxDistance` away; false once fewer than `minPoints` remain.
// Erases from the caller's list.
bool VXPrincipalAxisWithCorrection(std::vector<VXPoint>* points, size_t minPoints, float maxDistance,
                                   VXPoint* through, VXPoint* direction);
