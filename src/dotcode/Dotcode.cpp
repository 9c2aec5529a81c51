#include "dotcode/Dotcode.h"

Dotcode::Dotcode(VXImage* image_, VXImagesSet* imagesSet_, VXRegion* region_, NSVexilon::Config* config_,
                 int scale_, VXResultSink* sink_)
    : image(image_), imagesSet(imagesSet_), region(region_), config(config_), scale(scale_), sink(sink_) {}

// The DotCode search is not built yet: nothing decodes.
bool Dotcode::Decode() { return false; }
