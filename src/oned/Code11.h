// Code 11: digits and the dash between two start/stop characters, with one or two
// modulo-11 check characters that the settings ask to verify.
#pragma once

#include <vector>

#include "oned/OnedWideNarrow.h"

class Code11 : public OnedWideNarrow {
public:
    Code11(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Code11() override;

    void InitOnedParams();
    // 1 when the chain runs from start to stop, its check characters hold and its
    // payload fits the settings.
    int Decode(VXOnedDetectorResult* result) override;
    // Sum of values[first .. last] weighted 1, 2, ..., maxWeight from values[last]
    // backwards and again from 1, modulo 11.
    static int WeightedSum(const std::vector<int>& values, int first, int last, int maxWeight);

    int checksumType = 0;  // 1: C; 2: C then K; other: none
};
