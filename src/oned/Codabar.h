// Codabar (ANSI/AIM BC3): the payload between any two of the guards A to D. There is
// no check character to verify.
#pragma once

#include "oned/OnedWideNarrow.h"

class Codabar : public OnedWideNarrow {
public:
    Codabar(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Codabar() override;

    void InitOnedParams();
    // 1 when the chain runs from a guard to a guard and its payload fits the settings.
    int Decode(VXOnedDetectorResult* result) override;
};
