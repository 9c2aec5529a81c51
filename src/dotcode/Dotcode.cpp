#include "dotcode/Dotcode.h"

Dotcode::Dotcode(VXImage* image, VXImagesSet* imagesSet, VXRegion* region_, NSVexilon::Config* config, int scale_,
                 VXResultSink* sink_)
    : container(new DotcodeContainer(image, imagesSet, region_, config, scale_)),
      decoder(container),
      region(region_),
      sink(sink_),
      scale(scale_) {}

Dotcode::~Dotcode() { delete container; }

// The lattice search and the codeword reading are not built yet: nothing decodes.
void Dotcode::Decode() {}
