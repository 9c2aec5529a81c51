// Front object of one Data Matrix attempt on one region at one scale.
#pragma once

#include "core/VXImage.h"
#include "core/VXRegion.h"
#include "imaging/VXImagesSet.h"
#include "records/Config.h"
#include "twod/datamatrix/DatamatrixContainer.h"
#include "twod/datamatrix/DatamatrixDecoder.h"

class Datamatrix {
public:
    Datamatrix(VXImage* image, VXImagesSet* imagesSet, VXRegion* region, NSVexilon::Config* config, int scale);
    ~Datamatrix();
    Datamatrix(const Datamatrix&) = delete;
    Datamatrix& operator=(const Datamatrix&) = delete;

    // 1 when a symbol was decoded (resultCount > 0, the symbol in container->result).
    // The argument changes nothing.
    int Decode(int attempt);

    DatamatrixContainer* container;
    DatamatrixDecoder decoder;
    VXRegion* region;
    int resultCount = 0;
};
