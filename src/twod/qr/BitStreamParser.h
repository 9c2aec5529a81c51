// Data segments of a QR or Micro QR symbol to text: numeric, alphanumeric, byte,
// Kanji and Hanzi data, ECI, FNC1, Structured Append and the terminator.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Bits.h"
#include "records/Config.h"
#include "twod/qr/QRContainer.h"
#include "twod/qr/QRTables.h"

class ECICharacterSet;

// A data mode and the widths of its character-count field for versions 1-9, 10-26,
// 27-40, M1, M2, M3 and M4. The constants are built once and never destroyed, so a
// thread still decoding while the process exits reads valid records.
class QRMode {
public:
    QRMode(const int* characterCountBits, int, const char* name);
    ~QRMode() = default;

    // The mode of a 4-bit QR mode indicator; null for an indicator with no mode.
    static QRMode* ForBits(int bits);
    // Micro QR indicators: M2's one bit, M3's and M4's two or three bits.
    static QRMode* ConvertToM2(int bit);
    static QRMode* ConvertToM3M4(int bits);
    // 0 for a version outside 1..44.
    int CharacterCountBits(const Version& version) const;

    static QRMode* const TERMINATOR;
    static QRMode* const NUMERIC;
    static QRMode* const ALPHANUMERIC;
    static QRMode* const STRUCTURED_APPEND;
    static QRMode* const BYTE;
    static QRMode* const ECI;
    static QRMode* const KANJI;
    static QRMode* const FNC1_FIRST_POSITION;
    static QRMode* const FNC1_SECOND_POSITION;
    static QRMode* const HANZI;

    const int* characterCountBits;
    std::string name;
};

// Count-field widths of the five modes that carry characters, by version class.
extern const int QR_CHARACTER_COUNT_BITS[5][7];

class BitStreamParser {
public:
    explicit BitStreamParser(NSVexilon::Config* config) : config(config) {}

    // Parses container.codewords. 1 when at least one character was decoded: `text`
    // holds the UTF-8 text, and the container its character-set name, Structured
    // Append words, parity, raw payload bytes and the "gs1" extra. -1 otherwise, with
    // the container unchanged. `hints` goes to the character-set guess of byte data.
    int Decode(QRContainer& container, Version& version, const ErrorCorrectionLevel& level,
               const std::map<int, std::string>& hints, std::string& text);

    static constexpr char ALPHANUMERIC_CHARS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    static constexpr int GB2312_SUBSET = 1;

    // The ECI designator of one, two or three bytes; -1 for an invalid first byte or
    // too few bits.
    static int ParseECIValue(Bits& bits, int& value);
    // -1 above 44.
    static int ToAlphaNum(unsigned value, char& c);

    NSVexilon::Config* config;  // not owned; its character set, when set, overrides every segment's

private:
    // What the segments of one parse have produced so far.
    struct Output {
        std::string& text;
        std::vector<uint8_t> bytes;  // raw payload bytes
        int parity = 0;              // XOR of every payload byte
        std::string characterSet;    // the set the last byte segment was read in
        std::string doubleByteSet;   // the set the last Kanji or Hanzi segment was read in
    };

    // The result's character set: the set the text of the last byte segment was read
    // in; without byte segments the ECI set in force, unless Kanji or Hanzi text was
    // read in another set (then that one); "" when neither applies.
    static std::string ReportedCharacterSet(const Output& out, const ECICharacterSet* eci);

    int DecodeStandard(Bits& bits, Version& version, const std::map<int, std::string>& hints, Output& out,
                       bool& gs1, bool& fnc1First, ECICharacterSet*& eci, int sequence[3]);
    int DecodeMicro(Bits& bits, Version& version, Output& out);

    // A numeric, alphanumeric, byte or Kanji segment: its character count, then its data.
    // `eciSet`: the set the ECI in force names for byte segments, null without one.
    int DecodeCountedSegment(QRMode* mode, Bits& bits, const Version& version, Output& out, bool gs1,
                             const char* eciSet, const std::map<int, std::string>& hints);
    // Each returns 1, or -1 when the segment is malformed or runs past the data.
    int DecodeNumeric(Bits& bits, Output& out, int count);
    int DecodeAlphanumeric(Bits& bits, Output& out, int count, bool gs1);
    int DecodeBytes(Bits& bits, Output& out, int count, const char* eciSet,
                    const std::map<int, std::string>& hints);
    int DecodeKanji(Bits& bits, Output& out, int count);
    int DecodeHanzi(Bits& bits, Output& out, int count);

    // Digits and letters of the alphanumeric set are ASCII in every character set:
    // they go into the text as they are.
    void AppendAscii(Output& out, const std::string& chars);
    // Converts `count` bytes in `charset` (or the configured override) and appends them;
    // returns the name of the set the text was read in ("" for no bytes).
    std::string Append(Output& out, const uint8_t* bytes, unsigned count, const char* charset);
};
