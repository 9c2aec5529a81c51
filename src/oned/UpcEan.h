// UPC-A, UPC-E, UPC-E1, EAN-13 and EAN-8, each optionally followed by a 2- or 5-digit
// add-on. Every guard and digit is recognised by one width-pattern matcher; a chain is
// the list of symbols found (start guard, digits, centre or end guards, add-on), and
// Decode tells its layout, checks the digits' parities, derives the implicit digit and
// verifies the check digit.
#pragma once

#include <cstdint>
#include <vector>

#include "oned/OnedBase.h"

enum UpcEanSymbolType : int {
    NormalGuard = 0,     // 1-1-1: start and end of every layout
    CentreGuard = 1,     // 1-1-1-1-1: middle of EAN-13, UPC-A and EAN-8
    SpecialGuard = 2,    // 1-1-1-1-1-1: end of UPC-E
    AddOnGuard = 3,      // 1-1-2: start of an add-on
    AddOnDelimiter = 4,  // 1-1: between add-on digits
    Digit = 5,           // four elements, seven modules
};

// Symbol codes: a digit d in set A (odd parity) is d, in set B 10 + d; a guard is
// 100 + its UpcEanSymbolType.
constexpr int kUpcEanGuardBase = 100;

// One pattern match. found 0: nothing matched and the other fields mean nothing.
struct UpcEanSymbolMatch {
    int code = -1;
    int parity = 0;        // 0 set A, 1 set B; 0 for guards
    int type = 0;          // UpcEanSymbolType
    int found = 0;
    float moduleWidth = 0.0f;  // in samples
    float error = 0.0f;
    int elements = 0;
};

class UpcEan : public OnedBase {
public:
    UpcEan(VXImage* image, NSVexilon::Config* config, VXRegion* region);
    ~UpcEan() override;

    void InitOnedParams();

    VXOnedCharResult CheckStart(ScanLine* line, int from, int to, int direction, int colour, float expectedWidth,
                                float tolerance, int addToCache) override;
    VXOnedCharResult CheckStop(ScanLine* line, int from, int to, int direction, int colour, float expectedWidth,
                               float tolerance, int addToCache, int level, int blockIndex) override;
    // expectedType 0 tries whatever fits the chain position; 4 a digit, 8 an add-on
    // delimiter before a digit, 9 an add-on guard before a digit; 7, 6 and 2 the UPC-E
    // end guard, the centre guard and the end guard alone, at the positions where
    // they belong.
    VXOnedCharResult CheckCharacter(ScanLine* line, int from, int to, int direction, int colour,
                                    float expectedWidth, float tolerance, int addToCache, int level,
                                    int expectedType, int blockIndex, VXCharacterBlock* block) override;
    int Decode(VXOnedDetectorResult* result) override;
    // 1 when the chain of symbol codes (start first) can no longer become a symbol.
    int ShouldCancel(std::vector<int> values) override;
    // 1 at the chain lengths before the end guard of UPC-E, EAN-8 and EAN-13/UPC-A.
    int IsStopExpectedAtPosition(int position) override;

    // Matches runs widths[k * step], k = 0 .. elements - 1, of an array of count runs
    // in which widths points at run index, against the type's pattern (a digit: every
    // set A and set B row). With expectedModule > 0 the module width may differ from
    // it by at most maxDeviation (larger over smaller).
    static UpcEanSymbolMatch CheckSymbol(UpcEanSymbolType type, const float* widths, int modules, int elements,
                                         int step, float expectedModule, float maxDeviation, int count, int index);
    // Error of count normalised widths and count - 1 pair sums against one pattern.
    static float GetSymbolError(const float* widths, const float* pairSums, const int* patternWidths,
                                const int* patternPairSums, int count);
    // How far beyond the end of a decoded symbol an add-on may lie, in pixels along the
    // chain's lines: the widest gap, a 5-digit add-on and its quiet zone, counted in the
    // symbol's own modules (its width over its module count). 0 when the chain already
    // ends with an add-on or is no decoded symbol.
    static float AddOnReach(const VXOnedDetectorResult& result);
    // The 12 digits of UPC-A from the 8 digits of UPC-E (number system, six data
    // digits, check digit), beginning with numberSystem; empty for fewer than 8 digits.
    static std::vector<uint8_t> UpceToUpca(std::vector<uint8_t> digits, int numberSystem);

private:
    VXOnedCharResult MatchResult(const ScanLine* line, int i, int direction, int level, int type,
                                 const UpcEanSymbolMatch& first) const;
    VXOnedCharResult GuardResult(const ScanLine* line, int i, int direction, int type,
                                 const UpcEanSymbolMatch& guard) const;
    // Records a guard found; true when the search ends with it.
    bool Keep(VXOnedCharResult r, int addToCache, VXOnedCharResult* last);
    // Run a, read as a quiet zone (OnedBase::QuietZoneWidth), over run b; 0 when either
    // is missing.
    float QuietZoneRatio(const ScanLine* line, int a, int b) const;
    // Larger of the leading and trailing run ratios of the chain's block at position k;
    // -1 when the chain has no such block.
    float QuietZoneMeasure(const VXOnedDetectorResult& result, int k) const;
    // The quiet zone of the block at chain position k is at least `modules` wide, or,
    // on some line of the block, its run (the edgeRun bit of kVX...RunAtFrameEdge)
    // reaches the frame's edge.
    bool EndQuietZone(const VXOnedDetectorResult& result, int k, float modules, int edgeRun) const;
    // Whether the quiet zone after the digit at chain position k lies inside the frame,
    // on both outer lines of its block; false when the chain has no such block.
    bool AddOnQuietZoneInFrame(const VXOnedDetectorResult& result, int k) const;
    // Whether a light run follows the last bar of the digit at chain position k inside
    // the frame; false when the chain has no such block.
    bool LightRunAfter(const VXOnedDetectorResult& result, int k) const;
};
