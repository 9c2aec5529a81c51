// Decoders whose elements have two nominal widths, narrow and wide (Codabar, Code 11,
// Code 25, Code 39, the Interleaved 2 of 5 family, MSI, Telepen). The matchers are
// table-driven: a symbology fills the members below in its InitOnedParams. They read
// the runs of a line's latest split and work the same on dark-on-light and
// light-on-dark symbols: a pattern's first colour is whatever its first run has.
#pragma once

#include <vector>

#include "oned/OnedBase.h"

constexpr int kVXWideNarrowMaxPatterns = 148;
constexpr int kVXWideNarrowMaxElements = 16;

class OnedWideNarrow : public OnedBase {
public:
    OnedWideNarrow(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~OnedWideNarrow() override;

    VXOnedCharResult CheckStart(ScanLine* line, int from, int to, int direction, int colour, float expectedWidth,
                                float tolerance, int addToCache) override;
    VXOnedCharResult CheckStop(ScanLine* line, int from, int to, int direction, int colour, float expectedWidth,
                               float tolerance, int addToCache, int level, int blockIndex) override;
    VXOnedCharResult CheckCharacter(ScanLine* line, int from, int to, int direction, int colour,
                                    float expectedWidth, float tolerance, int addToCache, int level,
                                    int expectedType, int blockIndex, VXCharacterBlock* block) override;

    int patternCount = 0;           // rows filled in `patterns`
    int characterPatternCount = 0;  // CheckCharacter compares rows 0 .. this - 1
    int firstColourCount = 0;       // elements of a character in its first element's colour
    int secondColourCount = 0;
    std::vector<int> startPatterns;
    std::vector<int> stopPatterns;
    // Per element in reading order: 0 narrow, > 0 wide, < 0 end of a shorter row.
    float patterns[kVXWideNarrowMaxPatterns][kVXWideNarrowMaxElements] = {};
    int classifySecondColour = 0;   // 0: second-colour elements need only be narrow
    int interleavedPairs = 0;       // a character is two digits, one per colour
    int variableLength = 0;         // rows have their own lengths
    int twoWideOfFive = 0;
    float minWideNarrowRatio = 1.7f;
    float maxWideNarrowRatio = 4.5f;
    float minCrossRatio = 1.3f;
    float maxCrossRatio = 7.5f;
    float maxWideSpread = 1.7f;
    float maxNarrowSpread = 1.9f;
    float maxNarrowOnlySpread = 1.6f;
    float maxGapRatio = 3.0f;
    float minWideNarrowGap = 1.1f;

protected:
    // The first of rows whose classes pass the guard tests on the n widths w (stop: upper
    // ratio bounds only); -1 when none. narrowA: the widest narrow first-colour element.
    int GuardRow(const std::vector<int>& rows, const float* w, int n, bool stop, float& narrowA) const;
    // Bar direction between two edges, or the reference when the bars show none.
    float BarsAngle(const VXPoint& a, const VXPoint& b, float reference) const;
};
