// Decoding a test frame with every linear symbology on, for the tests of symbols cut or
// crowded by the frame: no other symbology may read what is left of a symbol either.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vexilon.h"
#include "records/BaseResult.h"
#include "records/Symbologies.h"
#include "support/Rasterizer.h"

inline std::vector<BaseResult> DecodeLinear(const GreyImage& g) {
    NSVexilon::Config config;
    for (const NSVexilon::SymbologyRow& row : NSVexilon::kSymbologies)
        if (row.scanPosition >= 0) config.Enable(row.type);
    std::vector<uint8_t> pixels = g.pixels;
    return Vexilon::DecodeImageMemory(&config, pixels.data(), g.width, g.height);
}

// " [name: text]" for each result, for failure messages.
inline std::string Texts(const std::vector<BaseResult>& results) {
    std::string s;
    for (const BaseResult& r : results) s += " [" + r.barcodeTypeName + ": " + r.textualData + "]";
    return s;
}
