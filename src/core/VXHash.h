// 64-bit key of a byte string for recognising repeats; not cryptographic.
#pragma once

#include <cstdint>

// length <= 0 reads nothing and gives the key with all bits set.
uint64_t VXHash_8(const uint8_t* data, int length);
