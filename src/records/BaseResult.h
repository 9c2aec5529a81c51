// One decoded symbol, as every decoder reports it and the caller receives it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/VXTypes.h"

class BaseResult {
public:
    int barcodeType = -1;   // NSVexilon::DecoderType numbering
    int decoderType = -1;
    std::string barcodeTypeName;
    std::vector<uint8_t> binaryData;
    std::string textualData;
    std::string characterSet;
    VXPoint location[4];
    std::vector<VXPoint> locationPoints;
    int isGS1 = 0;
    std::map<std::string, std::string> extra;
    int64_t timestampMs = 0;
    VXPoint locationCenter;
    int cachedCopy = 0;
    int mergeableLocation = 0;

    BaseResult() = default;
    BaseResult(const BaseResult&) = default;
    BaseResult& operator=(const BaseResult&) = default;
    // Moves the containers out (leaving them empty) and copies every scalar and point.
    BaseResult(BaseResult&& other) noexcept;
    BaseResult& operator=(BaseResult&& other) noexcept;
    ~BaseResult() = default;

    std::vector<std::string> GetAllKeys() const;
};
