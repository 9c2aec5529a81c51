// Code 128 (ISO/IEC 15417): the modular decoder's parameters and pattern tables for
// the symbology, and the decoding of a start-to-stop chain into bytes and text.
#pragma once

#include "oned/OnedModular.h"

class Code128 : public OnedModular {
public:
    Code128(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Code128() override;

    void InitOnedParams();
    // 1 when the chain was accepted, 0 when rejected, -1 when it does not begin with
    // a start code.
    int Decode(VXOnedDetectorResult* result) override;
};
