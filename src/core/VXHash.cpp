// The first eight bytes fill the key as a little-endian word; every later byte flips
// one bit in each byte lane, all in one column that advances with the index and skips
// one column per run of eight. The key is the complement of the result.
#include "core/VXHash.h"

#include <array>

namespace {

// Bit j of a byte moved to bit 8*j: one bit per byte lane, in column 0.
constexpr uint64_t SpreadByte(unsigned byte) {
    uint64_t out = 0;
    for (int j = 0; j < 8; ++j) {
        if (byte & (1u << j)) out |= uint64_t{1} << (8 * j);
    }
    return out;
}

constexpr std::array<uint64_t, 256> MakeSpreadTable() {
    std::array<uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) table[b] = SpreadByte(b);
    return table;
}

// The byte lanes of each value, precomputed for all 256 bytes.
constexpr std::array<uint64_t, 256> kSpread = MakeSpreadTable();

}  // namespace

uint64_t VXHash_8(const uint8_t* data, int length) {
    uint64_t h = 0;
    int skips = 0;
    for (int i = 0; i < length; ++i) {
        if (i < 8) {
            h ^= uint64_t{data[i]} << (8 * i);
            continue;
        }
        // A column below 8 keeps every shifted bit inside its own byte lane.
        const int column = ((i & 7) + skips) & 7;
        h ^= kSpread[data[i]] << column;
        // Only the skip count modulo 8 matters; keeping it small avoids overflow.
        if ((i & 7) == 0) skips = (skips + 1) & 7;
    }
    return ~h;
}

uint64_t VXHash_8Append(uint64_t key, int64_t index, uint8_t byte) {
    uint64_t h = ~key;
    if (index < 0) return key;
    if (index < 8) return ~(h ^ (uint64_t{byte} << (8 * index)));
    // The skips of the indexes 8 .. index - 1: one per multiple of 8 among them.
    const int skips = static_cast<int>(((index - 1) / 8) & 7);
    const int column = (static_cast<int>(index & 7) + skips) & 7;
    return ~(h ^ (kSpread[byte] << column));
}
