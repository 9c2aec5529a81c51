#include "twod/aztec/Aztec.h"

Aztec::Aztec(VXImage* image, VXFinder* finder, NSVexilon::Config* config) : container(new AztecContainer()) {
    container->image = image;
    container->config = config;
    if (finder != nullptr) container->finder = *finder;
}

Aztec::~Aztec() { delete container; }

// The Aztec detector is not built yet: no threshold decodes.
int Aztec::Decode() {
    decoded = 0;
    return 0;
}
