// Decoders whose characters are bars and spaces of 1 to 4 modules with a fixed number
// of modules per character (Code 128, Code 93). A character is recognised from its
// element widths normalised to modules and from the sums of neighbouring elements,
// compared against the symbology's pattern table.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "oned/OnedBase.h"

constexpr int kVXModularMaxPatterns = 120;
constexpr int kVXModularMaxElements = 8;

class OnedModular : public OnedBase {
public:
    OnedModular(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~OnedModular() override;

    VXOnedCharResult CheckStart(ScanLine* line, int from, int to, int direction, int colour, float expectedWidth,
                                float tolerance, int addToCache) override;
    VXOnedCharResult CheckCharacter(ScanLine* line, int from, int to, int direction, int colour,
                                    float expectedWidth, float tolerance, int addToCache, int level,
                                    int expectedType, int blockIndex, VXCharacterBlock* block) override;

    // Fills row `row` of both tables from the widths of its elementsPerCharacter elements.
    void SetModuleWidths(int row, const uint8_t* widths);

    // Set by the symbology's InitOnedParams.
    int patternCount = 0;          // rows filled in the two tables
    int modulesPerCharacter = 0;
    int startPrefixElements = 0;   // leading elements all start patterns share
    std::vector<int> startPatterns;
    std::vector<int> stopPatterns;
    float pairSums[kVXModularMaxPatterns][kVXModularMaxElements] = {};      // neighbouring pairs, modules
    float moduleWidths[kVXModularMaxPatterns][kVXModularMaxElements] = {};  // element widths, modules

private:
    // The table row a character's element widths fit best, and its error (row -1: none
    // fits). A function of the widths alone, to the last bit.
    struct RowFit {
        int row = -1;
        float score = 0.0f;
    };
    // Row fits kept by the widths' bits while twinLines is set: the lines along a frame
    // one pixel high (wide) read the same runs, and each would compare them with every
    // row of the table again.
    struct WidthBits {
        std::array<uint32_t, kVXModularMaxElements> bits{};
        bool operator==(const WidthBits& o) const { return bits == o.bits; }
    };
    struct WidthBitsHash {
        size_t operator()(const WidthBits& k) const;
    };
    std::unordered_map<WidthBits, RowFit, WidthBitsHash> rowFits_;
    // The key of elementsPerCharacter widths; the fit kept for them (false: none yet);
    // keeps one.
    WidthBits WidthKey(const float* w) const;
    bool KeptRowFit(const float* w, int& row, float& score) const;
    void KeepRowFit(const float* w, int row, float score);
};
