#include "pdf417/PDF.h"

#include <utility>

PDF::PDF(VXImage* image, std::vector<VXPDFPreLocation> preLocations, NSVexilon::Config* config)
    : container(new PDFContainer()), detector(container) {
    container->image = image;
    container->config = config;
    container->preLocations = std::move(preLocations);
}

PDF::~PDF() { delete container; }

// The PDF417 detector is not built yet: nothing decodes.
int PDF::Decode(bool) {
    found = 0;
    return 0;
}
