// Code 93 (ANSI/AIM BC5) with its full ASCII extension: two modulo-47 check characters
// and shift pairs that stand for one byte each.
#pragma once

#include <vector>

#include "oned/OnedModular.h"

class Code93 : public OnedModular {
public:
    Code93(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Code93() override;

    void InitOnedParams();
    // 0 when values[index] is the weighted sum modulo 47 of values[index - 1] down to
    // values[1], weights 1, 2, ..., maxWeight repeating from values[index - 1]; else -1.
    static int CheckOneChecksum(const std::vector<int>& values, int index, int maxWeight);
    // 1 when the chain was accepted, 0 when rejected, -1 for a bad shift pair.
    int Decode(VXOnedDetectorResult* result) override;
};
