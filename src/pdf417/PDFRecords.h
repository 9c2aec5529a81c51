// Records the PDF417 detector, codeword reader and decoder exchange through the
// container: one codeword position, one matched pattern, one column verdict, one row.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXTypes.h"

// One position of the codeword matrix.
struct VXPDFCodeword {
    int value = -1;      // 0..928; -1 when not read (an erasure for the error correction)
    int cluster = 0;     // 0, 3 or 6
    float score = 0.0f;  // 10 minus the match cost; 0 when nothing was read
    VXPoint start;       // where the codeword's first bar begins on its scan line
    VXPoint end;         // where its last space ends
};

// The kind of pattern one scan row matched.
enum class VXPDFSymbolType : int32_t {
    Start = 0,           // 8 1 1 1 1 1 1 3
    Stop = 1,            // 7 1 1 3 1 1 1 2 1
    LeftIndicator = 2,
    RightIndicator = 3,
    MicroRAP = 5,        // a MicroPDF417 row address pattern
};

// Column kinds asked of a column check, one bit per call.
constexpr int kPDFColumnStart = 1;
constexpr int kPDFColumnLeftIndicator = 2;
constexpr int kPDFColumnStop = 4;
constexpr int kPDFColumnRightIndicator = 8;

// One matched pattern on one scan row.
struct VXPDFSymbolResult {
    int32_t codeword = 0;   // 0..928
    int32_t cluster = 0;    // 0, 3 or 6
    int32_t step = 0;       // element step of the match
    int32_t found = 0;      // 1 when the pattern matched
    float error = 0.0f;     // deviation from the ideal pattern, lower is better
    int32_t inverted = 0;   // 1 when the pattern's first element is light
    int32_t rowNumber = 0;  // symbol row derived from an indicator codeword
    int32_t rowsDiv3 = -1;  // (rows - 1) div 3 read from this codeword
    int32_t rowsMod3 = -1;  // (rows - 1) mod 3
    int32_t ecLevel = -1;   // 0..8
    int32_t columnsMinus1 = -1;
    int32_t scanRow = 0;    // scan row the match was made on
    int32_t threshold = 0;  // grey threshold that produced the match
    VXPoint startPoint;     // first edge of the pattern
    VXPoint endPoint;       // edge eight elements further on
    VXPDFSymbolType type = VXPDFSymbolType::Start;
};

// The verdict on one column.
struct VXPDFColumnResult {
    int32_t found = 0;
    float ratio = 0.0f;     // accepted matches / scan rows
    int32_t kindMask = 0;   // the kind that was asked for
    int32_t step = 0;       // element step of the first accepted indicator symbol
    int32_t inverted = 0;   // majority polarity of the matches (1 = light bars)
    int32_t rowsDiv3 = -1;  // indicator values the column agrees on, -1 when unknown
    int32_t rowsMod3 = -1;
    int32_t ecLevel = -1;
    int32_t columnsMinus1 = -1;
    int32_t count = 0;      // accepted matches
    int32_t rowDirection = 0;  // +1 when row numbers grow from the lines' starts to their ends
    float meanWidth = 0.0f;    // mean pattern width, pixels
    std::vector<VXPDFSymbolResult> symbols;  // accepted indicator symbols in scan-row order
};

// What an indicator column must agree with on a second, stricter scan (-1 = free).
struct VXPDFIndicatorsRestrictions {
    int32_t rowsDiv3 = -1;
    int32_t rowsMod3 = -1;
    int32_t columnsMinus1 = -1;
    int32_t ecLevel = -1;
    float widening = 0.0f;        // widening factor of the restricted scan
    float maxEndDistance = 0.0f;  // above 0: replaces the default end-distance limit
};

// One symbol row as seen in one indicator (or row-address) column; zero-filled when new.
struct VXPDFRowPosition {
    VXPoint firstStart;  // startPoint of the row's first symbol
    VXPoint firstEnd;    // endPoint of its first symbol
    VXPoint lastStart;   // startPoint of the row's last symbol
    VXPoint lastEnd;     // endPoint of its last symbol
    VXPoint leftPoint;   // where the row crosses the column's first edge line
    VXPoint rightPoint;  // where it crosses the column's second edge line
    int32_t rowIndex = 0;
    // Mean grey threshold of the row's symbols (or of the nearest row with symbols),
    // kept twice: the codeword reader takes the lower of the first copies and the
    // higher of the second copies of the two sides.
    int32_t threshold = 0;
    int32_t thresholdCopy = 0;
    int32_t symbolCount = 0;  // scan rows that saw the row; 0 when none did
};
