// A 2D symbol's outline moved onto its outer edges: where the grey across each side
// passes half way from the outer modules to the quiet zone, to a fraction of a pixel.
#pragma once

#include "core/VXImage.h"
#include "core/VXTypes.h"

// `quad` holds the outline's corners (pixel-index coordinates, clockwise) within about
// a pixel of the edges; on success they are replaced by the placed ones. False, the
// corners untouched, when a side gives too few crossings or a corner would move more
// than 3 px. `inverted`: light modules on a dark ground.
bool VXPlaceOutlineOnEdges(const VXImage* image, bool inverted, VXQuad* quad);
