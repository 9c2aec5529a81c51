// Code 39 (ISO/IEC 16388) with its full ASCII extension, the Italian pharmacy code
// Code 32 printed with Code 39 characters, and Code 39 held to the vehicle
// identification number rules in VIN mode.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "oned/OnedWideNarrow.h"

class Code39 : public OnedWideNarrow {
public:
    Code39(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~Code39() override;

    void InitOnedParams();
    // 1 when the chain decodes as Code 32 or Code 39, else 0.
    int Decode(VXOnedDetectorResult* result) override;
    // Full ASCII: each shift character and the character after it become one byte.
    // Empty when a shift has no partner the full ASCII table lists (or none at all).
    static std::vector<uint8_t> DecodeExtended(const std::vector<uint8_t>& characters);
    // 1 when the six characters are a Code 32 number with a good check digit; fills the
    // result's payload as nine digits.
    int DecodeCode32(VXOnedDetectorResult* result, const std::vector<uint8_t>& characters,
                     const std::vector<int>& values);

    int checksumType = 0;  // 1: the last data character is a modulo-43 check character
};

// Code 32 digit value of each character of its alphabet (no A, E, I, O); built at load,
// never destroyed.
extern const std::map<uint8_t, int>& Code32Alphabet;
