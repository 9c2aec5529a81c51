// Code 25 (Industrial 2 of 5) and, with the IATA flag, IATA 2 of 5: digits in the
// five bars of each character, two of them wide, the spaces all narrow.
#pragma once

#include <cstdint>
#include <vector>

#include "oned/OnedWideNarrow.h"

class Code25 : public OnedWideNarrow {
public:
    Code25(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    // IATA 2 of 5 when iata is set (its settings are read whatever the flag).
    Code25(VXImage* image, NSVexilon::Config* config, VXRegion* region, int iata);
    ~Code25() override;

    void InitOnedParams();
    int Decode(VXOnedDetectorResult* result) override;
    int DecodeCode25(VXOnedDetectorResult* result, const std::vector<uint8_t>& digits, const std::vector<int>& values);
    int DecodeIATA25(VXOnedDetectorResult* result, const std::vector<uint8_t>& digits, const std::vector<int>& values);
    // True when last < 0, or when digits[last] is the modulo-10 check digit of
    // digits[0 .. last - 1]: weight 1 on the check digit, 3 on the digit before it,
    // alternating leftwards, and the sum a multiple of 10.
    static bool CheckChecksum(const int* digits, int last);

    int iata = 0;
    int checksumType = 0;  // 1: the last digit is a modulo-10 check digit

private:
    int DecodeDigits(VXOnedDetectorResult* result, const std::vector<uint8_t>& digits,
                     const std::vector<int>& values, const NSVexilon::SpecificConfig& settings);
};
