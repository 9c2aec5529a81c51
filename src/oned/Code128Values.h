// Code 128 codewords to payload bytes: code sets A, B and C, Shift, FNC1 and FNC4, and
// the modulo-103 check character. Element matching is elsewhere; this part sees only
// the chain of character values, start first.
#pragma once

#include <cstdint>
#include <vector>

// The output room of one symbol; a chain that would write more is rejected.
constexpr int kCode128MaxBytes = 500;

struct Code128Payload {
    std::vector<uint8_t> bytes;
    int isGS1 = 0;  // FNC1 came before any data
};

// 1 when values (start, data, check, stop, ...) form a valid symbol, with its bytes in
// payload; 0 when rejected (missing or misplaced character, bad check character, too
// long); -1 when the first value is not a start code. payload is written only on 1.
int Code128DecodeValues(const std::vector<int>& values, Code128Payload& payload);
