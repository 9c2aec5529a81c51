// The Aztec fixtures (zint dumps under tests/data/dumps) and what reading them must
// give, shared by the decoder, detector and end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One fixture with the symbol shape and the content expected from it. Rows are built by position,
// so the order of the fields matters.
struct AztecCase {
    const char* fixture;
    bool compact;
    int layers;
    // Compared with the raw binaryData, before any character set is applied; ECI and Structured
    // Append headers are not part of it.
    std::vector<uint8_t> bytes;  // the payload
    std::string text;            // the text; not checked when empty
    // 1 when FNC1 comes first in the symbol; the decoder test then also wants a "gs1" extra.
    int isGS1;
};

// Copies by length, so NULs survive, and a negative char wraps to its byte value: '\xC3' becomes
// 0xC3.
inline std::vector<uint8_t> AztecBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// For symbols whose text has the same bytes as the payload and which are not GS1. Where the
// character set changes the bytes, the row has to be an AztecCase with both written out.
inline AztecCase AztecText(const char* fixture, bool compact, int layers, const std::string& text) {
    return AztecCase{fixture, compact, layers, AztecBytes(text), text, 0};
}

// Compact symbols of 1 to 4 layers and full-range ones of 1, 5, 12, 27 and 32 layers;
// every code set with its latches and shifts, binary shift (short and 11-bit
// lengths), ISO/IEC 8859-1 bytes without ECI, ECI 26, 7 and 899, FNC1 first and
// later, and Structured Append headers with and without a message ID.
inline std::vector<AztecCase> AztecSymbols() {
    // Comes to 48 bytes: 6 of text, 12 picked values, the 26 from 0x80 to 0x99, and 4 of text. The
    // 38 in the middle are more than the 31 that a five-bit binary shift length can give. Its row
    // leaves the text empty, so only the bytes are checked.
    std::vector<uint8_t> binary = AztecBytes("Bytes:");
    for (int b : {0x80, 0x81, 0xfe, 0xff, 0x00, 0x01, 0xa0, 0xb0, 0xc0, 0xd0, 0xe0, 0xf0}) binary.push_back(b);
    for (int b = 0x80; b <= 0x99; ++b) binary.push_back(static_cast<uint8_t>(b));
    for (char c : std::string(" end")) binary.push_back(static_cast<uint8_t>(c));

    // Besides single characters this holds CR LF and the pairs ". ", ", " and ": ", which Punct
    // can write as one code each.
    const std::string codesets =
        std::string("UPPER lower MiXeD 12,345.67 @\\^_`|~\x01\x1b\x7f \r\n. , : !\"#$%&'()*+-/;<=>?[]{} End");
    const std::string lorem =
        "Thirty-two layers, 151 modules across.\nLorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
        "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
        "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure dolor in "
        "reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur. Excepteur sint occaecat "
        "cupidatat non proident, sunt in culpa qui officia deserunt mollit anim id est laborum. 0123456789";
    // The 0x1D stands where a later FNC1 is read and ends the variable-length field 10 (AB12)
    // before field 21. The leading FNC1 adds no byte; it shows only in isGS1. Joining the char
    // separately keeps the digits "21" out of a hex escape.
    const std::string gs1 = std::string("01095011015300031725010110AB12") + '\x1d' + "21XY34";
    // One byte per character here, while the expected text is UTF-8: 0xE9 in the payload becomes
    // C3 A9 in the text.
    const std::vector<uint8_t> latin1 = {'G', 'r', 0xF6, 0xDF, 'e', ',', ' ', 'd', 0xE9, 'j', 0xE0, ' ',
                                         'v', 'u', ',', ' ', 's', 'e', 0xF1, 'o', 'r'};
    const std::string utf8 = "\u00c6r\u00f8sk\u00f8bing \u201cquotes\u201d \u00bd \u2211 \u2713";
    // "Привет, мир" in ISO/IEC 8859-5.
    const std::vector<uint8_t> cyrillic = {0xBF, 0xE0, 0xD8, 0xD2, 0xD5, 0xE2, ',', ' ', 0xDC, 0xD8, 0xE0};
    // The payload keeps 0x80, 0xFF and 0x00 as they are, but the expected text spells each as a
    // backslash and its hex value, such as \0x80.
    std::vector<uint8_t> eciBinary = AztecBytes("raw");
    for (int b : {0x80, 0xff, 0x00}) eciBinary.push_back(static_cast<uint8_t>(b));
    for (char c : std::string(" bytes under ECI 899")) eciBinary.push_back(static_cast<uint8_t>(c));

    // The decoder test takes element 3 as the payload of aztec-compact-4, so the first four rows
    // must keep their places; add new ones further down.
    return {
        AztecText("aztec-hello", true, 1, "Hello Aztec"),
        AztecText("aztec-compact-2", true, 2, "Compact, two layers: 42"),
        AztecText("aztec-compact-3", true, 3, "Three layers of compact 0123456789"),
        AztecText("aztec-compact-4", true, 4,
                  "Four layers hold 76 bytes of compact Aztec: lower, UPPER, 1234567890 & more!"),
        AztecText("aztec-full-1", false, 1, "FULL RANGE L1"),
        AztecText("aztec-full-5", false, 5,
                  "Full-range Aztec of five layers, with its reference grid lines at 16 modules. 1234567890"),
        AztecText("aztec-full-12", false, 12,
                  "Twelve layers: The quick brown fox jumps over the lazy dog. THE QUICK BROWN FOX JUMPS OVER THE "
                  "LAZY DOG! 0123456789 0123456789 0123456789; the end."),
        AztecText("aztec-full-27", false, 27,
                  "Twenty-seven layers make 131 modules across, with four pairs of reference lines beside the "
                  "central ones."),
        AztecText("aztec-full-32", false, 32, lorem),
        AztecText("aztec-codesets", true, 4, codesets),
        AztecCase{"aztec-binary", true, 4, binary, "", 0},
        AztecCase{"aztec-latin1", true, 3, latin1, "Gr\u00f6\u00dfe, d\u00e9j\u00e0 vu, se\u00f1or", 0},
        AztecCase{"aztec-eci-utf8", true, 4, AztecBytes(utf8), utf8, 0},
        AztecCase{"aztec-eci-cyrillic", true, 2, cyrillic, "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
                  0},
        AztecCase{"aztec-eci-binary", true, 3, eciBinary, "raw\\0x80\\0xFF\\0x00 bytes under ECI 899", 0},
        AztecText("aztec-append-id", true, 2, "Part two of three"),
        AztecText("aztec-append", true, 2, "First of two parts"),
        AztecCase{"aztec-gs1", true, 3, AztecBytes(gs1), gs1, 1},
    };
}
