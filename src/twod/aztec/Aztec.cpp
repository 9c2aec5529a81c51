#include "twod/aztec/Aztec.h"

#include <cstring>

namespace {

constexpr int kThresholdStep = 20;

}  // namespace

Aztec::Aztec(VXImage* image, VXFinder* finder, NSVexilon::Config* config)
    : container(new AztecContainer()), detector(container, this), decoder(container) {
    container->image = image;
    container->config = config;
    container->finder = finder;
    if (finder != nullptr) {
        container->centreX = finder->x;
        container->centreY = finder->y;
    }
    std::memset(container->grid, 255, sizeof container->grid);
}

Aztec::~Aztec() {
    decoder.CleanUp();
    delete container;
}

int Aztec::DecodeCodewords() { return decoder.DecodeBitMatrix(); }

int Aztec::Decode() {
    decoded = 0;
    const VXFinder* f = container->finder;
    if (f == nullptr || container->image == nullptr || container->image->rows == nullptr) return 0;
    if (f->kind != FINDER_AZTEC && f->kind != FINDER_AZTEC_COMPACT) return 0;

    // The finder's own threshold first, then 20 and 40 below and above it within the
    // range over which the finder held.
    int tries[5];
    int count = 0;
    tries[count++] = f->threshold;
    for (int d = kThresholdStep; d <= 2 * kThresholdStep; d += kThresholdStep) {
        if (f->threshold - d >= f->minThreshold) tries[count++] = f->threshold - d;
        if (f->threshold + d <= f->maxThreshold) tries[count++] = f->threshold + d;
    }
    for (int i = 0; i < count; ++i) {
        container->threshold = tries[i];
        if (detector.DetectByFinder() == 1) {
            decoded = 1;
            return 1;
        }
    }
    return 0;
}
