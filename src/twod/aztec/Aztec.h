// Front object of one Aztec attempt from one bullseye finder: tries a few grey
// thresholds around the finder's own and stops at the first that decodes; when none
// does, tries them again with second looks at the data.
#pragma once

#include "core/VXImage.h"
#include "records/Config.h"
#include "twod/VXFinder.h"
#include "twod/aztec/AztecContainer.h"
#include "twod/aztec/AztecDecoder.h"
#include "twod/aztec/AztecDetector.h"

class Aztec {
public:
    // `finder` stays owned by the caller; its corners are reordered when the symbol's
    // orientation is found.
    Aztec(VXImage* image, VXFinder* finder, NSVexilon::Config* config);
    ~Aztec();
    Aztec(const Aztec&) = delete;
    Aztec& operator=(const Aztec&) = delete;

    // 1 when a threshold decoded; the symbol is then in container->result.
    int Decode();
    int DecodeCodewords();

    AztecContainer* container;
    AztecDetector detector;
    AztecDecoder decoder;
    int decoded = 0;
};
