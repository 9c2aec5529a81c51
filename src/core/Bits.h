// Most-significant-bit-first reader over one symbol's data codewords.
#pragma once

#include <vector>

class Bits {
public:
    explicit Bits(std::vector<char>& data);
    explicit Bits(std::vector<unsigned char>& data);
    Bits(const Bits& other) = default;

    int BitOffset() const { return bitOffset; }
    int ByteOffset() const { return byteOffset; }
    int AvailableBits() const;

    // The next n bits (0..32) as an unsigned number, first bit read most significant.
    // -1 and no movement when n is out of range or fewer than n bits are left; note
    // that a 32-bit read of all ones is also -1.
    int ReadBits(int n);
    // The value ReadBits(n) would give, leaving both offsets where they are.
    int PreviewBits(int n) const;

private:
    // Reads from the given offsets, advancing them; the caller has checked n.
    int Extract(int n, int& byteAt, int& bitAt) const;

    std::vector<char> bytes;
    int byteOffset = 0;
    int bitOffset = 0;  // bits of bytes[byteOffset] already read, 0..7
};
