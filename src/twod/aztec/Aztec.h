// Front object of one Aztec attempt from one bullseye.
#pragma once

#include "core/VXImage.h"
#include "records/BaseResult.h"
#include "records/Config.h"
#include "twod/VXFinder.h"

struct AztecContainer {
    VXImage* image = nullptr;
    NSVexilon::Config* config = nullptr;
    VXFinder finder;
    int threshold = 128;
    int inverted = 0;
    BaseResult result;
};

class Aztec {
public:
    Aztec(VXImage* image, VXFinder* finder, NSVexilon::Config* config);
    ~Aztec();
    Aztec(const Aztec&) = delete;
    Aztec& operator=(const Aztec&) = delete;

    // 1 when a threshold decoded; the symbol is then in container->result.
    int Decode();

    AztecContainer* container;
    int decoded = 0;
};
