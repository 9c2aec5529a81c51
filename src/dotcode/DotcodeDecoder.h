// Reads and decodes the codewords of the lattice a DotCode search grew: the dots inside
// the data-grid bounds in placement order, the mask value and the 9-dot patterns, error
// correction, unmasking, and the three code sets of the message.
#pragma once

#include <cstdint>
#include <vector>

#include "core/VXTypes.h"

struct DotcodeContainer;

// Codeword values 0 .. 112.
constexpr int kDotcodeCodewordCount = 113;
// Five of nine dots set per value; the first dot in placement order is the high bit.
extern const int32_t DOTCODE_CODEWORD_PATTERNS[kDotcodeCodewordCount];

class DotcodeDecoder {
public:
    explicit DotcodeDecoder(DotcodeContainer* container_) : container(container_) {}

    // The value whose pattern this is; -1 for a pattern that is no codeword.
    static int GetCodewordIndex(int pattern);

    // The data codewords (unmasked, without the mask value and the check words) of the
    // lattice cells inside `bounds` (inclusive min/max; spanX and spanY must agree with
    // them). Of the two mirror readings the one with fewer unreadable patterns is
    // corrected. Empty when the bounds cannot hold a symbol, the correction fails or no
    // data codeword remains.
    std::vector<int> GetCodewordsFromBoundary(VXRectInt bounds);

    // The message bytes of data codewords 0 .. 112 in the three code sets. Sets the
    // container's gs1Flag when the message is GS1 data (it starts with two characters
    // from "0" up and carries no FNC1 before its second character). Empty for a message
    // with byte, extended-channel or structured-append codewords (108, 110 to 112);
    // FNC3 (109, reader initialisation) adds nothing.
    std::vector<uint8_t> DecodeCodewords(std::vector<int> codewords);

    // One reading of the cells inside `bounds`: the mask value, then one codeword value
    // (or -1) per 9 dots. `mirrored` reads the lines in the other order.
    std::vector<int> ReadCodewords(const VXRectInt& bounds, bool mirrored) const;

    DotcodeContainer* container;  // the front object's, not owned
};
