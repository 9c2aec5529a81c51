// A PDF417 symbol rendered into a working frame as the decode roads make one,
// preprocessed, and the localiser's region that covers it: the input of column
// pre-location, with the symbol's geometry to check the result against.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/VXImagesSet.h"
#include "core/VXRegion.h"
#include "support/Rasterizer.h"

struct PreLocationScene {
    GreyImage rendered;
    std::vector<uint8_t> pixels;  // the working frame, with its three spare rows
    std::unique_ptr<VXImageProcessingResult> processed;
    VXRegion region;              // level-0 coordinates
    bool found = false;           // a region covers the symbol

    VXImage* Gray() const { return processed->set->fixed[0]; }
    VXImage* Angles() const { return processed->set->angles[0]; }
    VXImage* Magnitudes() const { return processed->set->magnitudes[0]; }

    // Module coordinates (column, row) of an image point.
    VXPoint ToModules(VXPoint p) const;
};

// Renders the dump fixture with PDF417 proportions (rows three modules high) and
// runs preprocessing on the frame.
std::unique_ptr<PreLocationScene> MakePreLocationScene(const std::string& fixture, RenderOptions options);
