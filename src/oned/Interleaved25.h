// Interleaved 2 of 5 and ITF-14 (one plain object: a character is a pair of digits,
// one in the bars and one in the spaces), and Matrix, Datalogic and COOP 2 of 5 (one
// object each: a character is one digit of three bars and two spaces and a gap).
#pragma once

#include <cstdint>
#include <vector>

#include "oned/OnedWideNarrow.h"

class Interleaved25 : public OnedWideNarrow {
public:
    Interleaved25(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    // At most one flag is meant to be set; the settings read follow the first set one.
    Interleaved25(VXImage* image, NSVexilon::Config* config, VXRegion* region, int matrix, int datalogic, int coop);
    ~Interleaved25() override;

    void InitOnedParams();
    int Decode(VXOnedDetectorResult* result) override;
    int DecodeITF14(VXOnedDetectorResult* result, const std::vector<int>& digits);
    int DecodeInterleaved(VXOnedDetectorResult* result, const std::vector<int>& digits);
    int DecodeMatrix(VXOnedDetectorResult* result, const std::vector<int>& digits);
    int DecodeDatalogic(VXOnedDetectorResult* result, const std::vector<int>& digits);
    int DecodeCoop(VXOnedDetectorResult* result, const std::vector<int>& digits);

    int matrix = 0;
    int datalogic = 0;
    int coop = 0;
    int checksumType = 0;  // 1: the last digit is a modulo-10 check digit

private:
    int DecodeDigits(VXOnedDetectorResult* result, const std::vector<int>& digits,
                     const NSVexilon::SpecificConfig& settings, const char* name, NSVexilon::DecoderType type);
};
