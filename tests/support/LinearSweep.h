// The linear cross-symbology sweep: zint's drawings of every linear symbology (written
// by scripts/make-linear-sweep), drawn at zint's scales 1 to 4, with a quiet zone and
// flush with the frame, straight, in quarter turns, slanted and in perspective, and read
// with every symbology enabled. A reading whose symbology is not the drawn one's (nor
// one the documentation lets it read as) is a cross-symbology reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/BaseResult.h"
#include "support/Rasterizer.h"

struct SweepSymbol {
    std::string label;    // symbology and check setting, e.g. "msi-mod11ncr"
    std::string args;     // zint's arguments
    std::string payload;  // zint's input
    int drawn = -1;       // the symbology drawn (DecoderType), -1 for one the library does not read
    std::vector<int> accepted;  // symbologies its readings may have, the drawn one included
    ModuleMatrix matrix;

    bool Accepts(int type) const;
};

// The symbols of a list written by scripts/make-linear-sweep; empty when the file cannot
// be read or a line is malformed.
std::vector<SweepSymbol> LoadSweepSymbols(const std::string& path);
// The committed list, tests/data/sweep/linear.txt.
std::vector<SweepSymbol> LoadSweepSymbols();

// How one drawing turns the symbol.
enum class SweepTurn { None, Quarter, Half, ThreeQuarters, Slant, Perspective };

struct SweepDrawing {
    int scale = 1;        // zint's scale: 2 pixels a module for each unit
    bool margin = true;   // a quiet zone of kSweepMargin modules, else flush with the frame
    SweepTurn turn = SweepTurn::None;
    float degrees = 0.0f;  // Slant and Perspective: the angle, near a quarter turn
    float keystone = 0.0f;  // Perspective: how much shorter the bars at one end are
    float barHeight = 50.0f;  // modules

    GreyImage Draw(const ModuleMatrix& matrix) const;
    std::string Describe() const;
};

// Quiet zone of the drawings with a margin, in modules: wide enough for every
// symbology's own (Code 25's 4 wide bars at 3:1 included).
constexpr float kSweepMargin = 15.0f;

// The drawings the sweep makes of symbol number `index` of its list: every scale, with
// and without margin, each straight and in two other turns picked from the index (the
// same drawings on every run and machine).
std::vector<SweepDrawing> SweepDrawings(size_t index);

// Reads the image with every symbology enabled at the speed (NSVexilon::Fast, Normal or
// Slow), as the library's defaults configure them.
std::vector<BaseResult> SweepDecode(const GreyImage& image, int speed);

// The readings that are another symbology's than the symbol's.
std::vector<BaseResult> CrossReadings(const SweepSymbol& symbol, const std::vector<BaseResult>& results);

// A symbology's command-line name ("-" for -1, the number for any other unknown value).
std::string SweepTypeName(int type);
