// 64-bit key of a byte string for recognising repeats; not cryptographic.
#pragma once

#include <cstdint>

// length <= 0 reads nothing and gives the key with all bits set.
uint64_t VXHash_8(const uint8_t* data, int length);
// Continues a key by one byte at position `index` (the number of bytes the key covers):
// VXHash_8Append(VXHash_8(d, n), n, b) equals VXHash_8 of d followed by b, so a key can
// be extended without copying the bytes into one buffer.
uint64_t VXHash_8Append(uint64_t key, int64_t index, uint8_t byte);
