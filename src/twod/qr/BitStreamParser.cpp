/*
 * Turns a symbol's codewords into text, raw bytes and the details that go with them, such as
 * character set, parity and place in a sequence. Decode creates one bit reader and one Output and
 * passes both to DecodeStandard for version numbers up to 40, or to DecodeMicro above that. These
 * read segment after segment: a mode, a character count whose width depends on the version, then
 * the payload. The segment decoders append through AppendAscii or Append, which keep text, bytes
 * and parity in step. A -1 from any step is passed straight up, and the container's result fields
 * are filled only once the whole stream has been read.
 */
#include "twod/qr/BitStreamParser.h"

#include "core/ECICharacterSet.h"
#include "core/StringUtils.h"
#include "records/ResultText.h"

// Columns: versions 1-9, 10-26, 27-40, then M1, M2, M3, M4.
const int QR_CHARACTER_COUNT_BITS[5][7] = {
    {10, 12, 14, 3, 4, 5, 6},  // numeric
    {9, 11, 13, 0, 3, 4, 5},   // alphanumeric
    {8, 16, 16, 0, 0, 4, 5},   // byte
    {8, 10, 12, 0, 0, 3, 4},   // Kanji
    {8, 10, 12, 0, 0, 0, 0},   // Hanzi
};

namespace {

// Shared by the modes without a character count; the zero width makes DecodeCountedSegment refuse
// them.
const int kNoCount[7] = {0, 0, 0, 0, 0, 0, 0};

// Version class of the count widths; -1 for a number outside the table.
int VersionClass(int number) {
    if (number < 1 || number > 44) return -1;
    if (number < 10) return 0;
    if (number < 27) return 1;
    if (number < 41) return 2;
    // The Micro versions are numbered 41 to 44 and take columns 3 to 6: M1 is 41 - 38 = 3.
    return number - 38;
}

}  // namespace

// The second argument is not stored, so ForBits alone ties indicator values to modes. The width
// row is kept as a pointer and must stay alive as long as the mode.
QRMode::QRMode(const int* characterCountBits_, int, const char* name_)
    : characterCountBits(characterCountBits_), name(name_) {}

// One shared object per mode, never freed; the decoders tell modes apart by comparing these
// pointers.
QRMode* const QRMode::TERMINATOR = new QRMode(kNoCount, 0, "TERMINATOR");
QRMode* const QRMode::NUMERIC = new QRMode(QR_CHARACTER_COUNT_BITS[0], 1, "NUMERIC");
QRMode* const QRMode::ALPHANUMERIC = new QRMode(QR_CHARACTER_COUNT_BITS[1], 2, "ALPHANUMERIC");
QRMode* const QRMode::STRUCTURED_APPEND = new QRMode(kNoCount, 3, "STRUCTURED_APPEND");
QRMode* const QRMode::BYTE = new QRMode(QR_CHARACTER_COUNT_BITS[2], 4, "BYTE");
QRMode* const QRMode::ECI = new QRMode(kNoCount, 7, "ECI");
QRMode* const QRMode::KANJI = new QRMode(QR_CHARACTER_COUNT_BITS[3], 8, "KANJI");
QRMode* const QRMode::FNC1_FIRST_POSITION = new QRMode(kNoCount, 5, "FNC1_FIRST_POSITION");
QRMode* const QRMode::FNC1_SECOND_POSITION = new QRMode(kNoCount, 9, "FNC1_SECOND_POSITION");
QRMode* const QRMode::HANZI = new QRMode(QR_CHARACTER_COUNT_BITS[4], 13, "HANZI");

// Returns null for a value without a mode, which DecodeStandard turns into a failure.
QRMode* QRMode::ForBits(int bits) {
    switch (bits) {
        case 0: return TERMINATOR;
        case 1: return NUMERIC;
        case 2: return ALPHANUMERIC;
        case 3: return STRUCTURED_APPEND;
        case 4: return BYTE;
        case 5: return FNC1_FIRST_POSITION;
        case 7: return ECI;
        case 8: return KANJI;
        case 9: return FNC1_SECOND_POSITION;
        case 13: return HANZI;
        default: return nullptr;
    }
}

QRMode* QRMode::ConvertToM2(int bit) {
    if (bit == 0) return NUMERIC;
    if (bit == 1) return ALPHANUMERIC;
    return TERMINATOR;
}

// Micro indicators number the modes differently from ForBits: Kanji is 3 here and 8 there.
QRMode* QRMode::ConvertToM3M4(int bits) {
    switch (bits) {
        case 0: return NUMERIC;
        case 1: return ALPHANUMERIC;
        case 2: return BYTE;
        case 3: return KANJI;
        default: return TERMINATOR;
    }
}

// A byte segment in version 10 falls in class 1 and has a 16-bit count; in M3, number 43, it is
// column 5 with 4 bits. A version outside the table yields 0, which callers must not take for a
// usable width.
int QRMode::CharacterCountBits(const Version& version) const {
    const int column = VersionClass(version.number);
    return column < 0 ? 0 : characterCountBits[column];
}

// The leading bits of the first byte give the length: 0 leaves 7 value bits, 10 leaves 14 and 110
// leaves 21. The bytes 0x83 0xE8 give (3 << 8) | 232 = 1000.
int BitStreamParser::ParseECIValue(Bits& bits, int& value) {
    if (bits.AvailableBits() < 8) return -1;
    const int first = bits.ReadBits(8);
    int extraBits = 0;
    if ((first & 0x80) == 0) {
        value = first;
        return 1;
    } else if ((first & 0xC0) == 0x80) {
        value = first & 0x3F;
        extraBits = 8;
    } else if ((first & 0xE0) == 0xC0) {
        value = first & 0x1F;
        extraBits = 16;
    } else {
        return -1;
    }
    // On this failure `value` already holds the partial number, so it may be used only after a
    // return of 1.
    if (bits.AvailableBits() < extraBits) return -1;
    value = (value << extraBits) | bits.ReadBits(extraBits);
    return 1;
}

// The parameter is unsigned so that one comparison also refuses negative input; `c` is left
// unchanged on failure.
int BitStreamParser::ToAlphaNum(unsigned value, char& c) {
    if (value > 44) return -1;
    c = ALPHANUMERIC_CHARS[value];
    return 1;
}

// For digits and alphanumeric characters, which need no conversion; the character set names in
// `out` stay as they were.
void BitStreamParser::AppendAscii(Output& out, const std::string& chars) {
    for (char c : chars) {
        out.parity ^= static_cast<uint8_t>(c);
        out.bytes.push_back(static_cast<uint8_t>(c));
    }
    out.text += chars;
}

// A configured character set overrides `charset`, but only for the text: the parity and the stored
// bytes are always those of the symbol. Returns the set name that the conversion reports.
std::string BitStreamParser::Append(Output& out, const uint8_t* bytes, unsigned count, const char* charset) {
    if (count == 0) return "";
    for (unsigned i = 0; i < count; ++i) out.parity ^= bytes[i];
    out.bytes.insert(out.bytes.end(), bytes, bytes + count);
    const std::string name = config != nullptr && !config->encodingCharacterSet.empty()
                                 ? config->encodingCharacterSet
                                 : std::string(charset);
    std::string convertedFrom;
    out.text += VexilonResultText::bytesToTextual(bytes, static_cast<int>(count), name, convertedFrom);
    return convertedFrom;
}

// A set named by a byte segment comes first; with none and no ECI the name stays empty.
std::string BitStreamParser::ReportedCharacterSet(const Output& out, const ECICharacterSet* eci) {
    if (!out.characterSet.empty()) return out.characterSet;
    if (eci == nullptr) return "";
    // Digits and letters read the same in the ECI set; double-byte text names its own
    // set unless the ECI set is that one under another of its names.
    if (out.doubleByteSet.empty() || eci->HasName(out.doubleByteSet)) return eci->Name();
    return out.doubleByteSet;
}

// Eight digits are read as 10 + 10 + 7 bits. The digits are collected locally, so a failure part
// way adds nothing to `out`.
int BitStreamParser::DecodeNumeric(Bits& bits, Output& out, int count) {
    std::string digits;
    // Three digits in 10 bits, then two in 7 or one in 4.
    while (count > 0) {
        const int group = count >= 3 ? 3 : count;
        const int width = group == 3 ? 10 : group == 2 ? 7 : 4;
        const int limit = group == 3 ? 999 : group == 2 ? 99 : 9;
        if (bits.AvailableBits() < width) return -1;
        const int value = bits.ReadBits(width);
        // The fields can hold more than their digits need, up to 1023, 127 and 15, so larger
        // values mean bad data.
        if (value > limit) return -1;
        // Starting from a divisor set by the group size keeps leading zeros: 12 in a group of
        // three gives 0, 1, 2.
        for (int divisor = group == 3 ? 100 : group == 2 ? 10 : 1; divisor > 0; divisor /= 10)
            digits += ALPHANUMERIC_CHARS[(value / divisor) % 10];
        count -= group;
    }
    AppendAscii(out, digits);
    return 1;
}

// A pair is stored as first * 45 + second, so 462 splits into 10 and 12; an odd last character
// takes 6 bits.
int BitStreamParser::DecodeAlphanumeric(Bits& bits, Output& out, int count, bool gs1) {
    std::string chars;
    char c = 0;
    while (count > 1) {
        if (bits.AvailableBits() < 11) return -1;
        const int pair = bits.ReadBits(11);
        // Eleven bits reach 2047, and from 2025 on the first index is 45 and refused. The second
        // is a remainder below 45 and cannot fail, so its result is not checked.
        if (ToAlphaNum(static_cast<unsigned>(pair / 45), c) < 0) return -1;
        chars += c;
        ToAlphaNum(static_cast<unsigned>(pair % 45), c);
        chars += c;
        count -= 2;
    }
    if (count == 1) {
        if (bits.AvailableBits() < 6) return -1;
        if (ToAlphaNum(static_cast<unsigned>(bits.ReadBits(6)), c) < 0) return -1;
        chars += c;
    }
    // Done on the whole segment because a "%%" may straddle two pairs. Scanning from the left,
    // "A%%B%C" becomes "A%B", a separator and "C". Bytes and parity take the mapped characters.
    if (gs1) {
        // Under FNC1 a lone '%' stands for the GS separator and "%%" for '%'.
        std::string mapped;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (chars[i] != '%') {
                mapped += chars[i];
            } else if (i + 1 < chars.size() && chars[i + 1] == '%') {
                mapped += '%';
                ++i;
            } else {
                mapped += '\x1D';
            }
        }
        chars.swap(mapped);
    }
    AppendAscii(out, chars);
    return 1;
}

int BitStreamParser::DecodeBytes(Bits& bits, Output& out, int count, const char* eciSet,
                                 const std::map<int, std::string>& hints) {
    // Checked before the buffer is allocated, so a false count cannot ask for more than the symbol
    // holds: 23 bits left allow two bytes.
    if (count < 0 || bits.AvailableBits() / 8 < count) return -1;
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(bits.ReadBits(8));
    // The ECI in force decides; the content is examined only without one. Each segment that is not
    // empty replaces the set name of the one before.
    const std::string charset =
        eciSet != nullptr ? std::string(eciSet)
                          : StringUtils::GuessEncoding(reinterpret_cast<const char*>(bytes.data()), count, hints);
    // A segment of no bytes converts nothing and names no set.
    if (count > 0) out.characterSet = Append(out, bytes.data(), static_cast<unsigned>(count), charset.c_str());
    return 1;
}

namespace {

// Kanji and Hanzi: count 13-bit values, each a two-byte code; false when the bits run
// out first.
template <typename ToCode>
bool ReadDoubleByte(Bits& bits, int count, ToCode toCode, std::vector<uint8_t>& bytes) {
    // Dividing the bits left, rather than multiplying the count, cannot overflow; nothing is
    // consumed when the segment is too long.
    if (count < 0 || bits.AvailableBits() / 13 < count) return false;
    bytes.reserve(2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int code = toCode(bits.ReadBits(13));
        bytes.push_back(static_cast<uint8_t>(code >> 8));
        bytes.push_back(static_cast<uint8_t>(code & 0xFF));
    }
    return true;
}

}  // namespace

int BitStreamParser::DecodeKanji(Bits& bits, Output& out, int count) {
    std::vector<uint8_t> bytes;
    const bool ok = ReadDoubleByte(bits, count, [](int v) {
        // The value counts in rows of 0xC0: 200 is row 1, offset 8, and 0x0108 + 0x8140 gives
        // 0x8248. 6000 is row 0x1F, offset 0x30, and takes the upper base: 0x1F30 + 0xC140 =
        // 0xE070.
        const int code = ((v / 0xC0) << 8) | (v % 0xC0);
        return code + (code < 0x1F00 ? 0x8140 : 0xC140);  // back into the two Shift JIS lead ranges
    }, bytes);
    if (!ok) return -1;
    if (!bytes.empty())
        out.doubleByteSet = Append(out, bytes.data(), static_cast<unsigned>(bytes.size()), StringUtils::SHIFT_JIS);
    return 1;
}

int BitStreamParser::DecodeHanzi(Bits& bits, Output& out, int count) {
    std::vector<uint8_t> bytes;
    // With rows of 0x60, 100 becomes 0x0104 + 0xA1A1 = 0xA2A5. 960 is the first value of the upper
    // part: 0x0A00 + 0xA6A1 = 0xB0A1.
    const bool ok = ReadDoubleByte(bits, count, [](int v) {
        // GB 2312 rows 0xA1..0xAA take the values below 10 * 0x60, rows 0xB0..0xFA the rest.
        return (((v / 0x60) << 8) | (v % 0x60)) + (v < 10 * 0x60 ? 0xA1A1 : 0xA6A1);
    }, bytes);
    if (!ok) return -1;
    if (!bytes.empty())
        out.doubleByteSet = Append(out, bytes.data(), static_cast<unsigned>(bytes.size()), StringUtils::GB2312);
    return 1;
}

// Reads the count and the payload for both the standard and the Micro loop, with the mode
// indicator already consumed. Hanzi has a width in the table but is refused here, because a subset
// field stands before its count.
int BitStreamParser::DecodeCountedSegment(QRMode* mode, Bits& bits, const Version& version, Output& out,
                                          bool gs1, const char* eciSet,
                                          const std::map<int, std::string>& hints) {
    const int width = mode->CharacterCountBits(version);
    if (width <= 0 || bits.AvailableBits() < width) return -1;
    const int count = bits.ReadBits(width);
    if (mode == QRMode::NUMERIC) return DecodeNumeric(bits, out, count);
    if (mode == QRMode::ALPHANUMERIC) return DecodeAlphanumeric(bits, out, count, gs1);
    if (mode == QRMode::BYTE) return DecodeBytes(bits, out, count, eciSet, hints);
    if (mode == QRMode::KANJI) return DecodeKanji(bits, out, count);
    return -1;  // no other mode has a character count here
}

// Reads segments until a terminator or until fewer than four bits are left; both count as success.
// FNC1 and ECI change only the segments that follow them, so their state lives outside the loop
// body.
int BitStreamParser::DecodeStandard(Bits& bits, Version& version, const std::map<int, std::string>& hints,
                                    Output& out, bool& gs1, bool& fnc1First, ECICharacterSet*& eci,
                                    int sequence[3]) {
    const char* eciSet = nullptr;  // the set the ECI in force reads byte segments in
    while (bits.AvailableBits() >= 4) {
        QRMode* mode = QRMode::ForBits(bits.ReadBits(4));
        if (mode == QRMode::TERMINATOR) break;
        if (mode == QRMode::STRUCTURED_APPEND) {
            if (bits.AvailableBits() < 16) return -1;
            // The first byte packs two numbers: 0x13 is position 1 with last index 3, the second
            // of four symbols.
            const int symbol = bits.ReadBits(8);
            sequence[0] = symbol >> 4;   // position of this symbol
            sequence[1] = symbol & 0xF;  // count - 1
            sequence[2] = bits.ReadBits(8);
        } else if (mode == QRMode::FNC1_FIRST_POSITION) {
            gs1 = true;
            fnc1First = true;
        } else if (mode == QRMode::FNC1_SECOND_POSITION) {
            gs1 = true;
            if (bits.AvailableBits() < 8) return -1;
            bits.ReadBits(8);  // the application indicator
        } else if (mode == QRMode::ECI) {
            int value = 0;
            if (ParseECIValue(bits, value) < 0) return -1;
            eci = ECICharacterSet::ByValue(value);
            // The name stays in force for later byte segments until another ECI replaces it; a
            // value without a segment set fails the whole decode.
            eciSet = ECICharacterSet::SegmentSetName(value);
            if (eciSet == nullptr) return -1;
        } else if (mode == QRMode::HANZI) {
            if (bits.AvailableBits() < 4) return -1;
            const int subset = bits.ReadBits(4);
            const int width = mode->CharacterCountBits(version);
            if (subset != GB2312_SUBSET || bits.AvailableBits() < width) return -1;
            if (DecodeHanzi(bits, out, bits.ReadBits(width)) < 0) return -1;
        } else if (mode == QRMode::NUMERIC || mode == QRMode::ALPHANUMERIC || mode == QRMode::BYTE ||
                   mode == QRMode::KANJI) {
            if (DecodeCountedSegment(mode, bits, version, out, gs1, eciSet, hints) < 0) return -1;
        } else {
            return -1;  // 6, 10, 11, 12, 14, 15: no such mode
        }
    }
    return 1;
}

// Micro symbols have shorter indicators, or none in M1, and a terminator whose length depends on
// the version.
int BitStreamParser::DecodeMicro(Bits& bits, Version& version, Output& out) {
    // Created on the first call and kept for good; byte segments here are guessed without the
    // caller's hints.
    static const auto* const kNoHints = new std::map<int, std::string>();
    // Terminator length of M1 to M4: after the first segment, that many zero bits end the data.
    static constexpr int kTerminatorBits[4] = {3, 5, 7, 9};
    const int m = version.number - 41;  // 0 for M1 .. 3 for M4
    if (m < 0 || m > 3) return -1;
    for (bool first = true; bits.AvailableBits() >= 4; first = false) {
        if (!first) {
            const int t = kTerminatorBits[m];
            // The length equals the indicator plus the numeric count width, for M2 1 + 4 = 5, so a
            // terminator looks like a numeric segment of no digits. The bits are only previewed,
            // because when they are not all zero they begin the next segment.
            if (bits.AvailableBits() < t || bits.PreviewBits(t) == 0) break;
        }
        QRMode* mode = QRMode::NUMERIC;  // M1 has no mode indicator
        if (m == 1) {
            mode = QRMode::ConvertToM2(bits.ReadBits(1));
        } else if (m >= 2) {
            const int indicator = bits.ReadBits(m);  // 2 bits for M3, 3 for M4
            // Possible only with the three bits of M4; reading stops but what was decoded so far
            // is kept.
            if (indicator > 3) break;
            mode = QRMode::ConvertToM3M4(indicator);
        }
        // Micro QR has no ECI and no FNC1.
        if (DecodeCountedSegment(mode, bits, version, out, false, nullptr, *kNoHints) < 0) return -1;
    }
    return 1;
}

// On failure the container is left unwritten, but `text` may hold the segments decoded before the
// error.
int BitStreamParser::Decode(QRContainer& container, Version& version, const ErrorCorrectionLevel&,
                            const std::map<int, std::string>& hints, std::string& text) {
    text.clear();
    text.reserve(50);
    Bits bits(container.codewords);
    // Output writes into the caller's string, which is why `text` itself is tested below.
    Output out{text, {}, 0, {}, {}};
    bool gs1 = false;
    bool fnc1First = false;
    ECICharacterSet* eci = nullptr;
    // Stays at -1 when the symbol carries no structured append header.
    int sequence[3] = {-1, -1, -1};  // index, last index, parity

    const int rc = version.number <= 40 ? DecodeStandard(bits, version, hints, out, gs1, fnc1First, eci, sequence)
                                        : DecodeMicro(bits, version, out);
    // A symbol with only control segments yields no text and counts as a failure.
    if (rc < 0 || text.empty()) return -1;

    if (gs1) {
        container.result.extra.emplace("gs1", "1");
        // The payload is a GS1 element string only when FNC1 opens it; the second
        // position marks another application's data.
        if (fnc1First) container.result.isGS1 = 1;
    }
    container.characterSet = ReportedCharacterSet(out, eci);
    container.sequenceIndex = sequence[0];
    container.sequenceLastIndex = sequence[1];
    container.sequenceParity = sequence[2];
    // This parity is computed from the symbol's own bytes, while sequenceParity is the value read
    // from its header.
    container.codeParity = out.parity;
    container.payloadBytes = std::move(out.bytes);
    return 1;
}
