// One start-to-stop chain of blocks and what the symbology's Decode made of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/VXTypes.h"

struct VXOnedDetectorResult {
    std::vector<int> values;          // blocks' values, start first
    std::vector<int> blockIndices;    // their indices in `blocks`
    std::vector<uint8_t> bytes;       // payload
    std::string text;
    int barcodeType = 0;
    int decoderType = 0;
    std::string typeName;             // display name, e.g. "Code 128"
    std::string symbologyIdentifier;
    int valid = 0;                    // 1 when the chain was decoded
    int isGS1 = 0;
    VXPoint location[4];
    std::vector<VXPoint> locationPoints;
    std::map<std::string, std::string> extra;
};
