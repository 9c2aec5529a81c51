// Reed-Solomon correction of one DotCode symbol's codewords over GF(113). Symbols of
// more than 112 codewords interleave several code words by position; each is corrected
// on its own.
#pragma once

#include <vector>

#include "core/ModulusGF.h"

class DotcodeErrorCorrection {
public:
    DotcodeErrorCorrection();

    // codewords: the mask value first, the check words last, -1 for an unreadable one.
    // True when every block is a code word afterwards (an empty list is); the blocks are
    // then corrected in place. False at the first block that cannot be corrected: the
    // blocks before it stay corrected, it and the later ones stay as read.
    bool Correct(std::vector<int>& codewords);

    ModulusGF* field;  // GF(113); the decoding path reads only the prime-field tables
};
