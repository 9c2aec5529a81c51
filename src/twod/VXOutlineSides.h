// What the four sides of a located outline show when read just inside them: whether
// they are the solid L and the clock tracks of a Data Matrix finder.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/VXImage.h"
#include "core/VXTypes.h"

// One side read along its length, a sample a pixel: 1 where the sample has the
// symbol's colour, 0 where it has the ground's.
using VXSideColours = std::vector<uint8_t>;

// Sides 0..3 of an outline (side k from corner k to corner k + 1) show a Data Matrix
// finder: two neighbouring sides solid (at least 95 % of each of the symbol's
// colour) and the two facing them clock tracks (at least 8 runs of alternating colour,
// none longer than 1.8 times the side's mean run, none but the two at its ends
// shorter than 0.35 times it). The QR boundary road, which skips such outlines, says
// why no QR symbol shows it.
bool VXSidesShowDatamatrixFinder(const std::array<VXSideColours, 4>& sides);

// The sides of `quad` (pixel-index corners, in order round it) read a pixel inside the
// outline, a sample a pixel, each sample's interpolated grey taken as the symbol's
// colour (`polarity` 0: dark modules, 1: light ones) when it lies beyond the mid-range
// of all the samples' greys; a sample beyond the frame reads the ground. False when they show
// no Data Matrix finder (VXSidesShowDatamatrixFinder), for any other polarity, for an
// outline that lies far beyond the frame and when the samples' greys span less than
// a quarter of the byte range.
bool VXOutlineShowsDatamatrixFinder(VXImage* image, const VXQuad& quad, int polarity);
