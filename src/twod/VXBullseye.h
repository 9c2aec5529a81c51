// The shape verdict of the bullseye check without its corner refinement, which
// changes only the corners: the threshold sweeps ask for nothing more.
#pragma once

#include "core/VXImage.h"

// 0 not a bullseye, 1 round, 4 square; the same verdict as
// VXCommon2D::CheckMaxicodeFinder with the same arguments.
int VXBullseyeShape(float x, float y, int rays, float radius, int rings, VXImage* image, float threshold);
