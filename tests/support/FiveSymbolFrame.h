// A camera-like working frame holding five rendered symbols (1D and 2D, several sizes
// and angles, one with perspective and blur), as the decode roads make of a 1280 x 720
// frame: 1280 x 768 (sides rounded up to multiples of 128).
#pragma once

#include <string>
#include <vector>

#include "core/VXTypes.h"

struct PlacedSymbol {
    std::string name;
    VXPoint corners[4];  // the symbol's own corners in frame pixels
};

struct SymbolFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * (height + 3): room for the spare rows
    std::vector<PlacedSymbol> symbols;
};

SymbolFrame MakeFiveSymbolFrame();
// The same frame size with nothing on it but a gentle illumination gradient.
SymbolFrame MakeBlankFrame();
