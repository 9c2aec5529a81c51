// Records and constant tables shared by every stage of QR and Micro QR reading.
#pragma once

#include <cstdint>

enum QRType { QRTypeStandard = 0, QRTypeMicro = 1 };

// One error-correction level's blocks: every block has the same number of check
// words; group 2 blocks (when there are two groups) hold one more data codeword.
struct ECBlocks {
    int32_t ecCodewordsPerBlock;
    int32_t count1;
    int32_t dataCodewords1;
    int32_t count2;
    int32_t dataCodewords2;
    int32_t groups;  // 1 or 2; 0 for a level the symbol does not have
};

// One row of the version table: 1 to 40 for QR, 41 to 44 for Micro QR M1 to M4. The
// zero record (number 0) stands for "no version".
struct Version {
    int32_t number;
    int32_t alignmentPatternCenters[7];  // 0 beyond the count
    int32_t alignmentPatternCount;
    ECBlocks ecBlocks[4];                // L, M, Q, H by ErrorCorrectionLevel::ordinal
    int32_t totalCodewords;
};

struct ErrorCorrectionLevel {
    int32_t ordinal;  // 0 L, 1 M, 2 Q, 3 H: the slot in Version::ecBlocks
    int32_t bits;     // the two format bits of QR; 255 for the M1 detection-only level
    char name;        // 'L', 'M', 'Q', 'H'; 'N' for M1
};

// A masked 15-bit format information code and the 5-bit value it carries.
struct FormatInfoCode {
    int32_t code;
    int32_t value;
};

constexpr int kQRVersionCount = 44;
constexpr int kQRMaxDimension = 177;

extern const Version QR_VERSION_TABLE[kQRVersionCount];
// QR: level bits << 3 | mask pattern. Micro QR: symbol number << 2 | mask reference.
extern const FormatInfoCode QR_FORMAT_INFO_TABLE[32];
extern const FormatInfoCode MICRO_QR_FORMAT_INFO_TABLE[32];
// The 18-bit version information codes of versions 7 to 40.
extern const int QR_VERSION_INFO_TABLE[34];

// Grey thresholds tried in this order: the decoder takes the first five, the
// alignment search six, the sampler's refinement all nine.
constexpr int QR_thresholds[9] = {128, 168, 88, 148, 108, 138, 118, 158, 98};
