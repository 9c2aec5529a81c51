// Overlap and size of quadrilaterals given as four corners in order along the
// outline (result locations, candidate regions). Meant for convex outlines.
#pragma once

#include "core/VXTypes.h"

// True when a corner of one lies in the other (2 square px of slack) or two sides cross.
bool VXQuadsOverlap(VXPoint* a, VXPoint* b);
bool VXQuadsOverlap(VXQuad a, VXQuad b);
// Product of the two sums of opposite sides: four times the area of the rectangle
// with the mean side lengths.
float VXQuadsArea(VXPoint* corners);
