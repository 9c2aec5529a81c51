/*
 * Reads bit fields from a private copy of the codewords, so later changes to the caller's vector
 * have no effect. ReadBits and PreviewBits share one range check and one extraction routine. They
 * differ only in whose offsets that routine advances.
 */
#include "core/Bits.h"

#include <algorithm>
#include <cstdint>

Bits::Bits(std::vector<char>& data) : bytes(data) {}

Bits::Bits(std::vector<unsigned char>& data) : bytes(data.begin(), data.end()) {}

int Bits::AvailableBits() const {
    return 8 * (static_cast<int>(bytes.size()) - byteOffset) - bitOffset;
}

int Bits::ReadBits(int n) {
    if (n < 0 || n > 32 || AvailableBits() < n) return -1;
    return Extract(n, byteOffset, bitOffset);
}

int Bits::PreviewBits(int n) const {
    if (n < 0 || n > 32 || AvailableBits() < n) return -1;
    // Extract moves these copies, which lets a const method reuse it.
    int byteAt = byteOffset;
    int bitAt = bitOffset;
    return Extract(n, byteAt, bitAt);
}

int Bits::Extract(int n, int& byteAt, int& bitAt) const {
    // Accumulate unsigned so that a 32-bit field may fill the sign bit without overflow.
    uint32_t result = 0;
    // Where char is signed, a direct cast would sign-extend 0x80 and above.
    auto byteValue = [this](int index) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[index])); };

    if (n > 0 && bitAt > 0) {
        const int left = 8 - bitAt;
        const int take = std::min(left, n);
        const int drop = left - take;
        // With bitAt 2 and n 3, drop is 3 and the mask 0x38.
        const uint32_t mask = (0xFFu >> (8 - take)) << drop;
        result = (byteValue(byteAt) & mask) >> drop;
        n -= take;
        bitAt += take;
        if (bitAt == 8) {
            bitAt = 0;
            ++byteAt;
        }
    }
    // Here either n is 0 or bitAt is 0, so whole bytes can be taken.
    while (n >= 8) {
        result = (result << 8) | byteValue(byteAt);
        ++byteAt;
        n -= 8;
    }
    if (n > 0) {
        const int drop = 8 - n;
        result = (result << n) | ((byteValue(byteAt) >> drop) & (0xFFu >> drop));
        bitAt = n;
    }
    return static_cast<int>(result);
}
