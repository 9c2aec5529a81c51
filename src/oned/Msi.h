// MSI (Modified Plessey): four bits a digit, each bit a bar and a space, with the
// modulo-10 and modulo-11 check digits the settings select.
#pragma once

#include "oned/OnedWideNarrow.h"

class Msi : public OnedWideNarrow {
public:
    Msi(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Msi() override;

    void InitOnedParams();
    // 1 when the chain runs from start to stop, its check digits hold and its payload
    // fits the settings and is not mostly zeros.
    int Decode(VXOnedDetectorResult* result) override;
    // The modulo-10 check of digits[index] over digits[0 .. index - 1]; false when
    // index < 1.
    static bool CheckChecksum10(const int* digits, int index);
    // The modulo-11 check of digits[index], weights 2, 3, ..., maxWeight, 2, ... from
    // digits[index - 1] leftwards; false when index < 1.
    static bool CheckChecksum11(const int* digits, int index, int maxWeight);

    int checksumType = 1;  // which check digits end the data (see Decode)
};
