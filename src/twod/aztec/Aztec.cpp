#include "twod/aztec/Aztec.h"

#include <algorithm>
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

    // The finder's own threshold first, then 20 and 40 below and above it. A retry
    // beyond the range over which the finder held tries that range's end instead:
    // the finder's sweep steps by 20 too, so t and its ends can lie closer than 20
    // apart, and an end is where the rings still read. Each value is tried once.
    int tries[5] = {};
    int count = 0;
    const auto add = [&](int value) {
        for (int i = 0; i < count; ++i)
            if (tries[i] == value) return;
        tries[count++] = value;
    };
    add(f->threshold);
    for (int d = kThresholdStep; d <= 2 * kThresholdStep; d += kThresholdStep) {
        add(std::max(f->threshold - d, std::min(f->minThreshold, f->threshold)));
        add(std::min(f->threshold + d, std::max(f->maxThreshold, f->threshold)));
    }
    for (int i = 0; i < count; ++i) {
        container->threshold = tries[i];
        if (detector.DetectByFinder() == 1) {
            decoded = 1;
            return 1;
        }
    }
    // No threshold read the plain grid: the same thresholds once more, with second
    // looks at the data (a grid placed better, blur taken back).
    for (int i = 0; i < count; ++i) {
        container->threshold = tries[i];
        if (detector.DetectAndLookAgain() == 1) {
            decoded = 1;
            return 1;
        }
    }
    return 0;
}
