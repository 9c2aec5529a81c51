#include "twod/datamatrix/Datamatrix.h"

Datamatrix::Datamatrix(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config,
                       int scale)
    : container(new DatamatrixContainer()), decoder(container), region(region) {
    container->image = image;
    container->imagesSet = imagesSet;
    container->region = region;
    container->config = config;
    container->scale = scale;
}

Datamatrix::~Datamatrix() { delete container; }

// The Data Matrix detector and driver are not built yet: nothing decodes.
int Datamatrix::Decode(int attempt) {
    (void)attempt;
    resultCount = 0;
    return 0;
}
