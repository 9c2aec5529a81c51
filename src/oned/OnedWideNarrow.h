// Decoders whose elements have two nominal widths, narrow and wide (Codabar, Code 11,
// Code 25, Code 39, the Interleaved 2 of 5 family, MSI, Telepen). The matchers are
// table-driven: a symbology fills the members below in its InitOnedParams. They read
// the runs of a line's latest split and work the same on dark-on-light and
// light-on-dark symbols: a pattern's first colour is whatever its first run has.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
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
    // Light before a start over the larger of its first two elements, where a start's
    // wide first bar would make `quietZoneRatio` ask for more than the symbology's own
    // quiet zone; 0 keeps `quietZoneRatio`.
    float startQuietZoneRatio = 0.0f;
    // 1: the gap after a character is a narrow space, as in the 2 of 5 codes that have
    // one (Code 39, Codabar and Code 11 allow wider gaps).
    int narrowGap = 0;

protected:
    // Fills table row `row` with n entries (0 narrow, 1 wide) and ends it there.
    void SetPatternRow(int row, const uint8_t* entries, int n);

private:
    // What a guard test is asked: a start; a stop looked for behind a symbol; or the
    // pattern of a stop already found, read again on a probe beside it.
    enum class Guard { Start, Stop, KnownStop };
    // The guard row matching the n widths w, -1 when none; sum gets their total and
    // narrowA the widest narrow first-colour element.
    int MatchGuard(const std::vector<int>& rows, const float* w, int n, Guard guard, float& sum,
                   float& narrowA) const;
    // The first of rows whose classes pass the guard tests (stops: upper ratio bounds
    // only, and a new stop's wide elements no narrower than its narrow ones).
    int GuardRow(const std::vector<int>& rows, const float* w, int n, Guard guard, float& narrowA) const;
    VXOnedCharResult GuardResult(const ScanLine* line, int i, int row, float sum, int d, int type, int level,
                                 int n) const;
    // Whether the n widths w of start row `row`, a start of narrow elements alone, are
    // the stop seen from the symbol's far end: read backwards, they hold a stop row's
    // wide bar measuring wide by the characters' own test.
    bool StopSeenBackwards(int row, const float* w, int n) const;

    // What the table rows make of a character's runs before the line is looked at: the
    // value and score of the row that fits (none: fits false), the length read and the
    // narrow reference of the gap test, and whether the gap is too wide. A function of
    // the runs and the request alone, to the last bit.
    struct CharacterFit {
        bool fits = false;
        bool wideGap = false;
        int value = -1;
        int length = 0;
        float score = 0.0f;
        float narrowReference = 0.0f;
    };
    // The runs and the request a CharacterFit was made for, by their bits.
    struct CharacterFitKey {
        std::array<uint32_t, kVXWideNarrowMaxElements> runs{};
        int32_t elements = 0;
        int32_t firstCount = 0;
        int32_t secondCount = 0;
        int32_t level = 0;
        uint32_t expectedWidth = 0;
        uint32_t tolerance = 0;
        bool operator==(const CharacterFitKey& o) const {
            return runs == o.runs && elements == o.elements && firstCount == o.firstCount &&
                   secondCount == o.secondCount && level == o.level && expectedWidth == o.expectedWidth &&
                   tolerance == o.tolerance;
        }
    };
    struct CharacterFitKeyHash {
        size_t operator()(const CharacterFitKey& k) const;
    };
    // Kept while twinLines is set: the lines along a frame one pixel high (wide) read
    // the same runs, and each would classify them by every row again.
    std::unordered_map<CharacterFitKey, CharacterFit, CharacterFitKeyHash> characterFits_;
};
