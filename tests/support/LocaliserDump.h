// Test-only picture of what the block-grid localiser saw on one level: every block
// shaded by the type its histogram gives, and the regions found drawn on top. Written
// when a localiser test fails, so that the case can be looked at.
#pragma once

#include <string>
#include <vector>

#include "core/RegionOfInterest.h"
#include "core/VXImage.h"
#include "core/VXRegion.h"

// Shades: empty 20, textured 80, one-dimensional 150, two-dimensional 210; region
// outlines 255. corners in pixels of the level. False when the file cannot be written.
bool WriteLocaliserDump(const std::string& path, VXImage* angles, VXImage* magnitudes, int blockSize,
                        const NSVexilon::Rect* roi, const std::vector<VXRegion>& regions);
