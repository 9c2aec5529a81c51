// PDF417 pre-location: candidates from the long straight column edges of a region.
#pragma once

#include <vector>

#include "core/VXImage.h"
#include "core/VXMagnitudeLine.h"
#include "core/VXRegion.h"
#include "pdf417/VXPDFLines.h"
#include "pdf417/VXPDFPreLocation.h"

// The candidates of one region, in the coordinates of the three images of one level
// (illumination-corrected grey, angle bins, gradient magnitudes): at most one per
// polarity, polarity 0 first. `angle` is the region's direction; `strips` the number
// of scan bands across the region that seed the edge tracing. Empty when the region
// shows no column structure. Column edges are traced as VXFindNormalLines traces them,
// at least `minSpan` long.
std::vector<VXPDFPreLocation> VXGetPDFColumns(VXImage* gray, VXImage* angles, VXImage* magnitudes,
                                              VXRegion& region, float angle, int strips,
                                              float minSpan = kVXColumnEdgeMinSpan);

// One polarity of the traced lines turned into at most one candidate appended to
// `out`. False when the lines span no band, or their ends fall far outside the image.
bool VXGetPrelocationFromLineForWB(std::vector<VXPDFPreLocation>& out, std::vector<VXMagnitudeLine>& lines,
                                   int polarity, VXImage* gray, VXRegion& region);

// Once the detector knows the column count, rebuilds the candidate's lines as `count`
// evenly progressing edges from the left row indicator's first edge to the stop
// pattern's, plus one extrapolated edge at each end, and renumbers the four column
// indices. Needs one of the two indicator indices. False leaves the candidate as it was.
bool VXRecalculateLines(VXPDFPreLocation& preLocation, int count);
