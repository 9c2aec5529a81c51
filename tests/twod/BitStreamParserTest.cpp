// QR and Micro QR data segments, written bit by bit, through the bit-stream parser.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "twod/qr/BitStreamParser.h"
#include "twod/qr/QRDecoder.h"
#include "support/TestNames.h"

namespace {

// One value written in `width` bits, most significant first: {1, 4} gives 0001. Bits of the value
// above the width are dropped, so a width too small for its value changes the stream without an
// error.
struct Field {
    int value;
    int width;
};

// MSB-first bits packed into codewords, the last one padded with zeros.
std::vector<uint8_t> Pack(const std::vector<Field>& fields) {
    std::vector<uint8_t> bytes;
    // Starting at 8, "the last byte is full", makes the first bit append a byte, so back() is
    // never called on an empty vector; no fields give no codewords.
    int used = 8;
    for (const Field& f : fields) {
        for (int i = f.width - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            // Bit 0 of a byte is its leftmost. {1, 4}, {3, 10}, {123, 10}, {0, 4} make 28 bits,
            // 0001 0000000011 0001111011 0000, and so the bytes 10 0C 7B 00 (hex), the last four
            // bits being padding.
            bytes.back() |= static_cast<uint8_t>(((f.value >> i) & 1) << (7 - used));
            ++used;
        }
    }
    return bytes;
}

// A segment stream and what the parser must give for it. Cases are filled by position, so one that
// sets a late member spells out those before it. When rc is negative the expected values after it
// are not compared.
struct StreamCase {
    const char* label;
    int version;
    std::vector<Field> fields;
    int rc;
    std::string text;
    std::string characterSet = "";
    std::map<std::string, std::string> extras = {};
    int isGS1 = 0;
    std::vector<int> sequence = {-1, -1, -1};  // index, last index, parity
    int parity = -1;                           // checked when not -1
    std::string configCharset = "";
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of StreamCase;
// failures then name the case by its label.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.label; }

// The instantiation below registers these cases under Segments/BitStream, apart from the plain
// TEST(BitStream, ...) further down.
class BitStream : public testing::TestWithParam<StreamCase> {};

// Each case packs its fields into codewords, parses them at the case's version, which sets the
// width of the count fields, and compares both the returned text and what the parser left in the
// container.
TEST_P(BitStream, Parses) {
    const StreamCase& c = GetParam();
    NSVexilon::Config config;
    config.encodingCharacterSet = c.configCharset;
    auto container = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    container->codewords = Pack(c.fields);
    Version version = QRDecoder::Version_getVersionForNumber(c.version);
    std::string text;
    // The error correction level is L in every case, whatever the version, so no expectation here
    // may depend on it.
    const int rc = BitStreamParser(&config).Decode(*container, version, ErrorCorrectionLevel{0, 1, 'L'}, {}, text);
    ASSERT_EQ(rc, c.rc);
    if (rc < 0) {
        // A failed parse leaves the container as it was.
        EXPECT_EQ(container->sequenceIndex, -1);
        EXPECT_EQ(container->codeParity, -1);
        EXPECT_TRUE(container->result.extra.empty());
        EXPECT_TRUE(container->payloadBytes.empty());
        return;
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(container->characterSet, c.characterSet);
    EXPECT_EQ(container->result.extra, c.extras);
    EXPECT_EQ(container->result.isGS1, c.isGS1);
    EXPECT_EQ(container->sequenceIndex, c.sequence[0]);
    EXPECT_EQ(container->sequenceLastIndex, c.sequence[1]);
    EXPECT_EQ(container->sequenceParity, c.sequence[2]);
    // The parity is the XOR of the payload bytes before conversion to UTF-8: "123" gives 0x31 ^
    // 0x32 ^ 0x33 = 0x30, the 48 of the first case.
    if (c.parity >= 0) {
        EXPECT_EQ(container->codeParity, c.parity);
    }
}

// Both FNC1 positions give this entry, but only the first position also sets isGS1.
const std::map<std::string, std::string> kGS1 = {{"gs1", "1"}};
// 0x93FA - 0x8140 = 0x12BA, and 0x12 * 0xC0 + 0xBA = 3642.
constexpr int kNihon = 3642;  // 日, Shift JIS 0x93FA, as a 13-bit Kanji value

// Digits go three to 10 bits, two to 7, one to 4. Alphanumeric pairs are 45 * first + second, with
// A = 10 and % = 38, so 38 * 45 + 38 is "%%". The ECI bytes 0x83 0x83 are a two-byte designator:
// 0x0383 = 899. Hanzi 0xA5A2 - 0xA1A1 = 0x0401 gives 4 * 96 + 1, and 0xB0A1 - 0xA6A1 = 0x0A00
// gives 960. Several streams carry no terminator and still parse: data may simply end, or end in
// fewer zero bits than a terminator has. Labels must stay distinct, since they become the test
// names.
INSTANTIATE_TEST_SUITE_P(
    Segments, BitStream,
    testing::Values(
        StreamCase{"numeric", 1, {{1, 4}, {3, 10}, {123, 10}, {0, 4}}, 1, "123", "", {}, 0, {-1, -1, -1}, 48},
        StreamCase{"numeric pair and single", 1, {{1, 4}, {5, 10}, {456, 10}, {78, 7}, {1, 4}, {1, 10}, {9, 4}},
                   1, "456789"},
        StreamCase{"count widths of versions 10 to 26", 10, {{1, 4}, {3, 12}, {123, 10}}, 1, "123"},
        StreamCase{"count widths of versions 27 to 40", 27, {{1, 4}, {3, 14}, {123, 10}}, 1, "123"},
        StreamCase{"FNC1 first: % is GS and %% is %", 1,
                   {{5, 4}, {2, 4}, {9, 9}, {1, 11}, {38 * 45 + 38, 11}, {10 * 45 + 11, 11},
                    {38 * 45 + 12, 11}, {13, 6}},
                   1, "01%AB\x1D" "CD", "", kGS1, 1},
        StreamCase{"FNC1 second position marks no GS1 string", 1,
                   {{9, 4}, {0x41, 8}, {2, 4}, {3, 9}, {10 * 45 + 38, 11}, {11, 6}}, 1, "A\x1D" "B", "", kGS1, 0},
        StreamCase{"without FNC1 % is itself", 1, {{2, 4}, {1, 9}, {38, 6}}, 1, "%"},
        StreamCase{"ECI 26 makes bytes UTF-8", 1, {{7, 4}, {26, 8}, {4, 4}, {2, 8}, {0xC3, 8}, {0xA9, 8}}, 1,
                   "é", "UTF-8"},
        StreamCase{"two-byte ECI designator", 1, {{7, 4}, {0x80, 8}, {9, 8}, {4, 4}, {1, 8}, {0xE1, 8}}, 1, "α",
                   "ISO-8859-7"},
        StreamCase{"bytes without ECI are guessed", 1, {{4, 4}, {1, 8}, {0xC9, 8}}, 1, "É", "ISO8859-1"},
        StreamCase{"ECI 899 keeps binary bytes, shown escaped", 1,
                   {{7, 4}, {0x83, 8}, {0x83, 8}, {4, 4}, {2, 8}, {0x00, 8}, {0xFF, 8}}, 1, "\\0x00\\0xFF", "ASCII"},
        StreamCase{"ECI 900 has no set", 1, {{7, 4}, {0x83, 8}, {0x84, 8}, {4, 4}, {1, 8}, {0x41, 8}}, -1, ""},
        StreamCase{"ECI 14 has no set", 1, {{7, 4}, {14, 8}, {4, 4}, {1, 8}, {0x41, 8}}, -1, ""},
        StreamCase{"ECI designator of four bytes", 1, {{7, 4}, {0xE0, 8}, {0, 24}}, -1, ""},
        StreamCase{"Structured Append header", 1, {{3, 4}, {0x12, 8}, {0x5A, 8}, {1, 4}, {1, 10}, {7, 4}}, 1, "7",
                   "", {}, 0, {1, 2, 0x5A}, '7'},
        StreamCase{"truncated Structured Append header", 1, {{3, 4}, {0x12, 8}}, -1, ""},
        StreamCase{"Kanji", 1, {{8, 4}, {1, 8}, {kNihon, 13}}, 1, "日"},
        StreamCase{"Kanji through the configured character set", 1, {{8, 4}, {1, 8}, {kNihon, 13}}, 1,
                   "\u0093\u00fa", "", {}, 0, {-1, -1, -1}, 0x93 ^ 0xFA, "ISO-8859-1"},
        StreamCase{"Kanji short of bits", 1, {{8, 4}, {2, 8}, {kNihon, 13}}, -1, ""},
        // GB 2312 0xA5A2 (row 0xA5) and 0xB0A1 (first row of the second range).
        StreamCase{"Hanzi on both sides of the gap", 1, {{13, 4}, {1, 4}, {2, 8}, {4 * 96 + 1, 13}, {960, 13}},
                   1, "ア啊"},
        StreamCase{"Hanzi of another subset", 1, {{13, 4}, {2, 4}, {1, 8}, {960, 13}}, -1, ""},
        StreamCase{"numeric cut short", 1, {{1, 4}, {6, 10}, {123, 10}}, -1, ""},
        StreamCase{"numeric group above 999", 1, {{1, 4}, {3, 10}, {1000, 10}}, -1, ""},
        StreamCase{"alphanumeric pair beyond the set", 1, {{2, 4}, {2, 9}, {2047, 11}}, -1, ""},
        StreamCase{"byte count beyond the data", 1, {{4, 4}, {10, 8}, {0x41, 8}}, -1, ""},
        StreamCase{"mode indicator 6", 1, {{6, 4}, {0, 12}}, -1, ""},
        StreamCase{"nothing but the terminator", 1, {{0, 4}, {0, 12}}, -1, ""},
        // Micro QR: M1 has no mode indicator and a 3-bit terminator.
        StreamCase{"M1 ends at 000", 41, {{5, 3}, {123, 10}, {45, 7}, {0, 3}}, 1, "12345"},
        StreamCase{"M1 second segment", 41, {{1, 3}, {1, 4}, {1, 3}, {2, 4}}, 1, "12"},
        StreamCase{"M2 alphanumeric", 42, {{1, 1}, {2, 3}, {10 * 45 + 11, 11}, {0, 5}}, 1, "AB"},
        StreamCase{"M3 Kanji", 43, {{3, 2}, {1, 3}, {kNihon, 13}, {0, 7}}, 1, "日"},
        StreamCase{"M4 byte", 44, {{2, 3}, {1, 5}, {0x41, 8}, {0, 9}}, 1, "A", "ISO8859-1"},
        StreamCase{"M4 indicator above 3 ends the data", 44, {{0, 3}, {1, 6}, {7, 4}, {5, 3}, {1, 6}}, 1, "7"},
        StreamCase{"M4 count beyond the data", 44, {{0, 3}, {1, 2}}, -1, ""}),
    [](const testing::TestParamInfo<StreamCase>& info) { return TestName(info.param.label); });

// Also runs the parser with a null config, which it must accept.
TEST(BitStream, RawBytesKeepEverySegmentAsEncoded) {
    // Numeric, then FNC1-mapped letters, then Kanji: the text is UTF-8, the bytes are
    // the payload as it was encoded (the separator a real GS, Kanji in Shift JIS).
    auto container = std::make_unique<QRContainer>(nullptr, VXFindersQR());
    // The pair 10 * 45 + 38 is "A%"; the leading mode 5 (FNC1 in first position) is what turns its
    // % into GS.
    container->codewords = Pack({{5, 4}, {1, 4}, {2, 10}, {12, 7}, {2, 4}, {2, 9}, {10 * 45 + 38, 11},
                                 {8, 4}, {1, 8}, {kNihon, 13}});
    // The count fields above are 10, 9 and 8 bits wide, as versions 1 to 9 have them; another
    // version group would misread the stream.
    Version version = QRDecoder::Version_getVersionForNumber(1);
    std::string text;
    ASSERT_EQ(BitStreamParser(nullptr).Decode(*container, version, ErrorCorrectionLevel{0, 1, 'L'}, {}, text), 1);
    EXPECT_EQ(text, "12A\x1D日");
    EXPECT_EQ(container->payloadBytes, (std::vector<uint8_t>{'1', '2', 'A', 0x1D, 0x93, 0xFA}));
    // The separator and both bytes of the Kanji count towards the parity, so it can be computed
    // from payloadBytes alone.
    EXPECT_EQ(container->codeParity, '1' ^ '2' ^ 'A' ^ 0x1D ^ 0x93 ^ 0xFA);
}

// Modes are shared objects compared by address, and an indicator without a mode gives null, so
// callers have to check before using the result.
TEST(QRMode, IndicatorsAndCountWidths) {
    EXPECT_EQ(QRMode::ForBits(4), QRMode::BYTE);
    EXPECT_EQ(QRMode::ForBits(13), QRMode::HANZI);
    for (int bits : {6, 10, 11, 12, 14, 15, 16, -1}) EXPECT_EQ(QRMode::ForBits(bits), nullptr) << bits;
    EXPECT_EQ(QRMode::ConvertToM3M4(3), QRMode::KANJI);
    // In M3 and M4 an indicator above 3 acts as a terminator instead of giving null; the case "M4
    // indicator above 3 ends the data" relies on it.
    EXPECT_EQ(QRMode::ConvertToM3M4(4), QRMode::TERMINATOR);
    struct Width {
        int version, numeric, byte;
    };
    // The rows sit on both sides of each change of width (9 and 10, 26 and 27). Versions 41 to 44
    // are M1 to M4; M1 has no byte mode, hence 0, as for numbers outside 1 to 44.
    for (const Width& w : {Width{9, 10, 8}, Width{10, 12, 16}, Width{26, 12, 16}, Width{27, 14, 16},
                           Width{40, 14, 16}, Width{41, 3, 0}, Width{44, 6, 5}, Width{0, 0, 0}, Width{45, 0, 0}}) {
        Version v = QRDecoder::Version_getVersionForNumber(w.version);
        // Set by hand so that the widths are asked for number 45 itself, whatever the lookup
        // returned for it.
        if (w.version == 45) v.number = 45;
        EXPECT_EQ(QRMode::NUMERIC->CharacterCountBits(v), w.numeric) << w.version;
        EXPECT_EQ(QRMode::BYTE->CharacterCountBits(v), w.byte) << w.version;
    }
}

}  // namespace
