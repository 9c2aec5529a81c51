// Input layouts of the reader harnesses, shared by the harnesses that read them and the
// seed writer that builds seeds from the committed fixtures, so the two cannot drift
// apart. Every layout starts with one byte choosing the harness's target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VXImage.h"

namespace fuzz_inputs {

// A small grey image a harness input carries: bytes 0 and 1 give its width and height
// (each 1 + value % maxSide), the bytes from `header` on its grey values, repeated to
// fill it (light when there are none).
struct SmallImage {
    std::vector<uint8_t> pixels;
    std::unique_ptr<VXImage, void (*)(VXImage*)> image{nullptr, VXReleaseImage};

    SmallImage(const uint8_t* data, size_t size, size_t header, int maxSide) {
        const int width = 1 + data[0] % maxSide;
        const int height = 1 + data[1] % maxSide;
        pixels.assign(static_cast<size_t>(width) * height, 255);
        if (size > header)
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[header + i % (size - header)];
        image.reset(VXNewImageView(pixels.data(), width, height));
    }
    VXImage* get() const { return image.get(); }
};

// Bits packed eight to a byte, most significant first.
inline std::vector<int> UnpackBits(const uint8_t* data, size_t size, size_t limit) {
    std::vector<int> bits;
    for (size_t i = 0; i < size && bits.size() < limit; ++i)
        for (int b = 7; b >= 0 && bits.size() < limit; --b) bits.push_back((data[i] >> b) & 1);
    return bits;
}

inline void PackBits(const std::vector<int>& bits, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>(byte << 1 | (i + k < bits.size() ? bits[i + k] & 1 : 0));
        out.push_back(byte);
    }
}

// The character sets a configuration may force on the text; the last is no known name.
constexpr const char* kCharsets[] = {"", "ISO-8859-1", "UTF-8", "Shift_JIS", "GB18030", "no-such-charset"};
constexpr size_t kCharsetCount = sizeof kCharsets / sizeof kCharsets[0];

// fuzz_aztec: the first byte's low bit picks the target, the rest of it a character set.
//   bits:  corrected data bits, eight to a byte, through the code sets to bytes and text
//   grid:  flags (bit 0 compact, bits 1.. layers), data codewords (2 bytes, little-endian),
//          then the module grid column by column, eight modules to a byte
enum AztecTarget : uint8_t { kAztecBits = 0, kAztecGrid = 1 };

// fuzz_dotcode: the first byte picks the target (modulo 3).
//   correction: codewords, one a byte (value modulo 113; 226 and above unreadable)
//   message:    data codewords, one a byte (modulo 113)
//   lattice:    width, height (modules), then the modules row by row, eight to a byte
enum DotcodeTarget : uint8_t { kDotcodeCorrection = 0, kDotcodeMessage = 1, kDotcodeLattice = 2 };
constexpr int kDotcodeUnreadable = 226;

// fuzz_datamatrix: the first byte picks the target (modulo 2).
//   encodation: data codewords as they are
//   grid:       size row of the table, flags (bit 0 polarity, bit 1 mirrored, bit 2 a
//               counted block, bits 4.. a module short, exact or long), rotation,
//               offset, then grey module values row by row
enum DatamatrixTarget : uint8_t { kDatamatrixEncodation = 0, kDatamatrixGrid = 1 };

// fuzz_pdf417: the first byte picks the target (modulo 3).
//   bit stream: codewords of two bytes each (high first, modulo 1024, -1 above 928),
//               the first being the length descriptor
//   correction: a check count byte (PDF417CheckCount), then codewords as above
//   pattern:    a step, a start index, then run widths in eighths of a module
enum PDF417Target : uint8_t { kPDF417BitStream = 0, kPDF417Correction = 1, kPDF417Pattern = 2 };

// Below 128 the count itself, any count; from 128 on the counts the nine correction
// levels give, 2 to 512.
inline int PDF417CheckCount(uint8_t byte) { return byte < 128 ? byte : 2 << ((byte - 128) % 9); }
inline uint8_t PDF417CheckByte(int level) { return static_cast<uint8_t>(128 + level); }

}  // namespace fuzz_inputs
