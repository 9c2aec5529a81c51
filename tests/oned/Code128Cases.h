// Rendered Code 128 symbols and what reading them must give, shared by the scan-driver
// tests and the end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "oned/OnedCorners.h"
#include "records/BaseResult.h"
#include "support/Rasterizer.h"

struct Code128Case {
    const char* fixture;
    std::vector<uint8_t> bytes;  // the payload
    std::string text;            // the payload as UTF-8, a NUL included
    int isGS1;
};

inline std::vector<uint8_t> Code128Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Symbols of every code set, with switches, Shift, FNC1 first and later, FNC4 single
// and latched, and 1 to 80 characters.
inline std::vector<Code128Case> Code128Symbols() {
    const std::string gs1 = std::string("0109501101530003") + "10AB1" + '\x1d' + "21XY9";
    // Characters extended by FNC4 are ISO/IEC 8859-1 bytes; the text is UTF-8.
    const std::vector<uint8_t> grosse = {'G', 'r', 0xF6, 0xDF, 'e'};
    std::vector<uint8_t> latch;
    for (int c = 0xC0; c <= 0xC9; ++c) latch.push_back(static_cast<uint8_t>(c));
    return {
        {"code128-one", Code128Bytes("X"), "X", 0},
        {"code128-hello", Code128Bytes("Hello"), "Hello", 0},
        {"code128-digits", Code128Bytes("1234567890"), "1234567890", 0},
        {"code128-mixed", Code128Bytes("Vexilon-128 ab"), "Vexilon-128 ab", 0},
        {"code128-shift", Code128Bytes("abc\x01" "def"), "abc\x01" "def", 0},
        {"code128-switches", Code128Bytes("AB\x01\x02" "ab1234567890cd"), "AB\x01\x02" "ab1234567890cd", 0},
        {"code128-gs1", Code128Bytes(gs1), gs1, 1},
        {"code128-fnc4", grosse, "Gr\u00f6\u00dfe", 0},
        {"code128-fnc4-latch", latch, "\u00c0\u00c1\u00c2\u00c3\u00c4\u00c5\u00c6\u00c7\u00c8\u00c9", 0},
        {"code128-digits80",
         Code128Bytes("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890", 0},
        {"code128-text56", Code128Bytes("The quick brown fox jumps over the lazy dog, 0123456789!"),
         "The quick brown fox jumps over the lazy dog, 0123456789!", 0},
        // A NUL (set A) is data in the text as in the bytes.
        {"code128-nul", Code128Bytes(std::string("AB\0CD", 5)), std::string("AB\0CD", 5), 0},
    };
}

// The corners enclose the whole symbol, the stop's terminating bar included.
using Code128CornerError = OnedCornerError;

inline Code128CornerError Code128Corners(const BaseResult& r, const GreyImage& g, const ModuleMatrix& m) {
    return OnedCorners(r, g, static_cast<float>(m.width));
}
