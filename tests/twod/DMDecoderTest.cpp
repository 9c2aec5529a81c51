// Data Matrix error correction and encodation decoding: zint symbols of every
// encodation and message header decoded to their input, hand-made codeword streams
// for the rules a symbol rarely shows, and corrupted symbols within and beyond the
// correction capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/GaloisField.h"
#include "core/ReedSolomonCodec.h"
#include "support/TestNames.h"
#include "twod/DMGrid.h"
#include "twod/QRGrid.h"

namespace {
namespace dm_decoder_test {

struct SymbolRow {
    const char* fixture;
    std::string text;
    int isGS1;
    std::string characterSet;
    int latch;  // a codeword the data must hold (the encodation's latch), 0 for none
};

void PrintTo(const SymbolRow& r, std::ostream* os) { *os << r.fixture; }

class DecodesZintSymbol : public ::testing::TestWithParam<SymbolRow> {};

TEST_P(DecodesZintSymbol, ToItsInput) {
    const SymbolRow& row = GetParam();
    const DMReading r = DMRead(DMGridFromMatrix(LoadDumpFixture(row.fixture)));
    ASSERT_EQ(r.decoded, DatamatrixDecoder::kDecoded);
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(r.isGS1, row.isGS1);
    EXPECT_EQ(r.characterSet, row.characterSet);
    if (row.latch != 0) {
        EXPECT_NE(std::find(r.data.begin(), r.data.end(), row.latch), r.data.end());
    }
}

const std::string kMacroTrailer = "\x1E\x04";

INSTANTIATE_TEST_SUITE_P(
    Rows, DecodesZintSymbol,
    ::testing::Values(
        SymbolRow{"dm-ascii", "Vexilon 2D, ok?", 0, "", 0},
        SymbolRow{"dm-c40", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ABC", 0, "", 230},
        SymbolRow{"dm-text", "the quick brown fox jumps over the lazy dog", 0, "", 239},
        SymbolRow{"dm-x12", "ABC*DEF>GHI\r123*456>789\rXYZ", 0, "", 238},
        SymbolRow{"dm-edifact", "@ABC=DEF?GHI;JKL:MNO<PQR", 0, "", 240},
        // 300 bytes: a two-codeword Base 256 length.
        SymbolRow{"dm-base256", Repeat("ÀÉÎÕÜ", 30), 0, "", 231},
        // GS1 separators after a short first field, written as FNC1 or as GS.
        SymbolRow{"dm-gs1-short", "90AB\x1D" "10C", 1, "", 232},
        SymbolRow{"dm-gs1-short-gssep", "90AB\x1D" "10C", 1, "", 232},
        SymbolRow{"dm-gs1-digits", "101\x1D" "21A1B2", 1, "", 232},
        SymbolRow{"dm-macro05", "[)>\x1E" "05\x1D" "123456" + kMacroTrailer, 0, "", 236},
        SymbolRow{"dm-macro06", "[)>\x1E" "06\x1D" "12ABC" + kMacroTrailer, 0, "", 237},
        SymbolRow{"dm-eci7", "Кириллица", 0, "ISO-8859-5", 241},
        SymbolRow{"dm-eci26", "Ünïcödé ✓", 0, "UTF-8", 241},
        // ECI 170 takes a two-codeword designator.
        SymbolRow{"dm-eci170", "ECI ascii", 0, "US-ASCII", 241},
        // The header is skipped: no text, no extras.
        SymbolRow{"dm-structapp", "part two", 0, "", 233}),
    NameRowsByPrint());

TEST(DatamatrixDecoderCharset, UnlabelledBytesAreLatin1UnlessUtf8AndTheConfiguredSetWins) {
    const ModuleMatrix m = LoadDumpFixture("dm-upper-shift");
    const DMReading latin1 = DMRead(DMGridFromMatrix(m), 0, 0, "ISO-8859-1");
    EXPECT_EQ(latin1.text, "café");
    EXPECT_EQ(latin1.bytes, (std::vector<uint8_t>{'c', 'a', 'f', 0xE9}));
    // Without a configured set the bytes are the same, and so is the text: bytes
    // outside any ECI are in the default set unless they read as UTF-8.
    const DMReading unconfigured = DMRead(DMGridFromMatrix(m));
    EXPECT_EQ(unconfigured.bytes, latin1.bytes);
    EXPECT_EQ(unconfigured.text, "café");
    EXPECT_EQ(DMRead(DMGridFromMatrix(LoadDumpFixture("dm-latin1-bytes"))).text, "café crème");
    EXPECT_EQ(DMRead(DMGridFromMatrix(LoadDumpFixture("dm-utf8-bytes"))).text, "café crème ✓");
    // A configured set overrides the guess and the symbol's ECI.
    EXPECT_EQ(DMRead(DMGridFromMatrix(LoadDumpFixture("dm-utf8-bytes")), 0, 0, "ISO-8859-1").text,
              "cafÃ© crÃ¨me â\xC2\x9C\xC2\x93");
    EXPECT_EQ(DMRead(DMGridFromMatrix(LoadDumpFixture("dm-eci7")), 0, 0, "ISO-8859-1").text,
              "ºØàØÛÛØæÐ");
}

// --- Hand-made data codewords ---

// A Base 256 codeword as written at 1-based stream position `position`.
int Randomised(int value, int position) { return (value + (149 * position) % 255 + 1) % 256; }

struct StreamRow {
    const char* name;
    std::vector<int> data;
    std::string text;  // ignored when failing
    int isGS1;
    bool fails;
};

void PrintTo(const StreamRow& r, std::ostream* os) { *os << r.name; }

class DecodesCodewords : public ::testing::TestWithParam<StreamRow> {};

TEST_P(DecodesCodewords, AsTheEncodationsSay) {
    const StreamRow& row = GetParam();
    NSVexilon::Config config;
    DatamatrixContainer container;
    container.config = &config;
    container.result.textualData = "untouched";
    for (int c : row.data) container.data.push_back(static_cast<uint8_t>(c));
    DatamatrixDecoder decoder(&container);
    const int rc = decoder.Decode(container);
    if (row.fails) {
        EXPECT_EQ(rc, DatamatrixDecoder::kFailed);
        EXPECT_EQ(container.result.textualData, "untouched");
        EXPECT_TRUE(container.result.binaryData.empty());
        return;
    }
    ASSERT_EQ(rc, DatamatrixDecoder::kDecoded);
    EXPECT_EQ(std::string(container.result.binaryData.begin(), container.result.binaryData.end()), row.text);
    EXPECT_EQ(container.isGS1, row.isGS1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DecodesCodewords,
    ::testing::Values(
        StreamRow{"ascii", {66, 67, 68}, "ABC", 0, false},
        StreamRow{"digit pair", {142}, "12", 0, false},
        StreamRow{"upper shift", {235, 66}, "\xC1", 0, false},
        StreamRow{"pad ends the data", {66, 129, 67}, "A", 0, false},
        StreamRow{"reader programming and unused codewords", {234, 66, 255}, "A", 0, false},
        StreamRow{"codeword 0", {66, 0}, "", 0, true},
        // FNC1 by position: first, after one letter or digit pair, or a separator.
        StreamRow{"fnc1 first", {232, 66, 232, 67}, "A\x1D" "B", 1, false},
        StreamRow{"fnc1 after a digit pair", {142, 232, 66}, "12A", 1, false},
        StreamRow{"fnc1 after a letter", {66, 232, 67}, "AB", 1, false},
        StreamRow{"fnc1 after two letters", {66, 67, 232, 68}, "AB\x1D" "C", 0, false},
        StreamRow{"fnc1 after structured append", {233, 30, 1, 234, 232, 66}, "A", 1, false},
        StreamRow{"fnc1 after macro", {236, 232, 66}, "[)>\x1E" "05\x1D" "A\x1E\x04", 1, false},
        StreamRow{"structured append cut short", {233, 30}, "", 0, true},
        // C40 and Text: values 14, 22, 26 make one pair.
        StreamRow{"c40", {230, 91, 11}, "AIM", 0, false},
        StreamRow{"text", {239, 91, 11}, "aim", 0, false},
        StreamRow{"c40 unlatch", {230, 91, 11, 254, 66}, "AIMA", 0, false},
        StreamRow{"c40 last codeword is ascii", {230, 91, 11, 67}, "AIMB", 0, false},
        StreamRow{"c40 shift 2 fnc1 first", {230, 10, 135}, "A", 1, false},
        StreamRow{"c40 fnc1 after macro", {236, 230, 10, 135}, "[)>\x1E" "05\x1D" "A\x1E\x04", 1, false},
        StreamRow{"c40 fnc1 after a letter", {66, 230, 10, 135}, "A\x1D" "A", 0, false},
        StreamRow{"c40 shift 2 upper shift", {230, 10, 255}, "\xC1", 0, false},
        StreamRow{"c40 shift 1", {230, 0, 44}, "\x01 ", 0, false},
        StreamRow{"c40 shift 3", {230, 12, 172}, "a ", 0, false},
        StreamRow{"text shift 3 backquote", {239, 12, 132}, "` ", 0, false},
        StreamRow{"c40 shift 2 value 28", {230, 10, 164}, "", 0, true},
        StreamRow{"c40 pair out of range", {230, 253, 255}, "", 0, true},
        StreamRow{"text shift 3 value 32", {239, 17, 132}, "", 0, true},
        // X12: values 14, 15, 16 and 0, 1, 2.
        StreamRow{"x12", {238, 89, 233, 0, 43}, "ABC\r*>", 0, false},
        StreamRow{"x12 unlatch", {238, 89, 233, 254, 66}, "ABCA", 0, false},
        StreamRow{"x12 value 40", {238, 253, 255}, "", 0, true},
        // EDIFACT: A, B, C, unlatch; then ASCII from the next byte.
        StreamRow{"edifact", {240, 4, 32, 223, 66}, "ABCA", 0, false},
        StreamRow{"edifact to the end", {240, 0xC3, 0x3D, 0x23}, "034#", 0, false},
        // Base 256.
        StreamRow{"base256", {231, Randomised(3, 2), Randomised('a', 3), Randomised('b', 4), Randomised('c', 5), 66},
                  "abcA", 0, false},
        StreamRow{"base256 to the end", {231, Randomised(0, 2), Randomised('x', 3), Randomised(0xFF, 4)},
                  "x\xFF", 0, false},
        StreamRow{"base256 cut short", {231, Randomised(5, 2), Randomised('a', 3)}, "", 0, true},
        // A latch as the last codeword ends the data.
        StreamRow{"latch at the end", {66, 231}, "A", 0, false},
        StreamRow{"base256 long length cut short", {231, Randomised(251, 2)}, "", 0, true},
        // ECI 7, then the upper-shifted byte 0xBA; ECI numbers without a set are read
        // and left.
        StreamRow{"eci", {241, 8, 235, 59}, "\xBA", 0, false},
        StreamRow{"eci without a set", {241, 15, 66}, "A", 0, false},
        StreamRow{"eci three codewords", {241, 192, 1, 1, 66}, "A", 0, false},
        StreamRow{"eci cut short", {241, 130}, "", 0, true}),
    [](const ::testing::TestParamInfo<StreamRow>& info) { return TestName(info.param.name); });

TEST(DatamatrixDecoderEci, ConvertsWithTheDesignatedSet) {
    NSVexilon::Config config;
    DatamatrixContainer container;
    container.config = &config;
    // "A", ECI 7, 0xBA (К in ISO-8859-5), ECI 26, "é" in UTF-8.
    container.data = {66, 241, 8, 235, 59, 241, 27, 235, 68, 235, 42};
    DatamatrixDecoder decoder(&container);
    ASSERT_EQ(decoder.Decode(container), DatamatrixDecoder::kDecoded);
    EXPECT_EQ(container.result.textualData, "AКé");
    EXPECT_EQ(container.result.characterSet, "UTF-8");
}

TEST(DatamatrixDecoderHelpers, PairsAndUnrandomising) {
    int v[3] = {-1, -1, -1};
    EXPECT_EQ(DatamatrixDecoder::ParseTwoBytes(91, 11, v), 1);
    EXPECT_EQ(v[0], 14);
    EXPECT_EQ(v[1], 22);
    EXPECT_EQ(v[2], 26);
    EXPECT_EQ(DatamatrixDecoder::ParseTwoBytes(0, 0, v), -1);
    EXPECT_EQ(DatamatrixDecoder::ParseTwoBytes(250, 1, v), -1);  // 64000
    for (int p = 1; p < 600; p += 37)
        for (int value : {0, 1, 127, 255}) EXPECT_EQ(DatamatrixDecoder::Unrandomize255State(Randomised(value, p), p), value);
}

// --- Blocks and correction ---

TEST(DatamatrixBlocks, LargestSizeSplitsIntoTenBlocks) {
    const DMVersion& largest = DM_VERSION_TABLE[23];
    std::vector<uint8_t> stream(2178);
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i * 7);
    const std::vector<DMDataBlock> blocks = DatamatrixContainer::GetDataBlocks(stream, largest);
    ASSERT_EQ(blocks.size(), 10u);
    for (size_t b = 0; b < 10; ++b) {
        SCOPED_TRACE(b);
        const int data = b < 8 ? 156 : 155;
        EXPECT_EQ(blocks[b].numDataCodewords, data);
        EXPECT_EQ(blocks[b].codewords.size(), static_cast<size_t>(data + 62));
        EXPECT_EQ(blocks[b].codewords[0], stream[b]);
    }
    // The long blocks' last data codeword, then the first check words: the round
    // starts at block 8.
    EXPECT_EQ(blocks[7].codewords[155], stream[1557]);
    EXPECT_EQ(blocks[8].codewords[155], stream[1558]);
    EXPECT_EQ(blocks[0].codewords[156], stream[1560]);
    stream.pop_back();
    EXPECT_TRUE(DatamatrixContainer::GetDataBlocks(stream, largest).empty());
}

// Corrupts the eight modules of the given codewords of a symbol.
ModuleMatrix Corrupt(ModuleMatrix m, const std::vector<int>& codewords) {
    const DMVersion* v = VersionForDimensions(m.width, m.height, 0, nullptr);
    const int rr = v->regionRows;
    const int rc = v->regionColumns;
    const int mapRows = m.height / (rr + 2) * rr;
    const int mapColumns = m.width / (rc + 2) * rc;
    GridMatrix::VisitMatrix(mapRows, mapColumns, [&](const std::array<BitPos, 8>& bits, int index) {
        if (std::find(codewords.begin(), codewords.end(), index) == codewords.end()) return;
        for (size_t k = 0; k < 8; k += 3)
            DMFlipModule(m, bits[k].column + 1 + 2 * (bits[k].column / rc), bits[k].row + 1 + 2 * (bits[k].row / rr));
    });
    return m;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i < to; ++i) r.push_back(i);
    return r;
}

struct CorruptionRow {
    const char* fixture;
    std::vector<int> codewords;
    bool corrected;
};

void PrintTo(const CorruptionRow& r, std::ostream* os) {
    *os << r.fixture << " " << r.codewords.size() << (r.corrected ? " corrected" : " beyond");
}

class CorruptedSymbol : public ::testing::TestWithParam<CorruptionRow> {};

TEST_P(CorruptedSymbol, IsCorrectedWithinCapacityAndLeftAloneBeyond) {
    const CorruptionRow& row = GetParam();
    const ModuleMatrix clean = LoadDumpFixture(row.fixture);
    const DMReading expected = DMRead(DMGridFromMatrix(clean));
    ASSERT_EQ(expected.decoded, DatamatrixDecoder::kDecoded);
    const DMReading r = DMRead(DMGridFromMatrix(Corrupt(clean, row.codewords)));
    ASSERT_EQ(r.codewords.size(), expected.codewords.size());
    int changed = 0;
    for (size_t i = 0; i < r.codewords.size(); ++i) changed += r.codewords[i] != expected.codewords[i];
    EXPECT_EQ(changed, static_cast<int>(row.codewords.size()));
    if (row.corrected) {
        EXPECT_EQ(r.data, expected.data);
        EXPECT_EQ(r.text, expected.text);
        for (const DMDataBlock& b : r.blocks) EXPECT_TRUE(DMSyndromesZero(b));
        return;
    }
    EXPECT_TRUE(r.data.empty());
    // Nothing was changed: the blocks are still those of the stream as read.
    const DMVersion* v = VersionForDimensions(clean.width, clean.height, 0, nullptr);
    const std::vector<DMDataBlock> read = DatamatrixContainer::GetDataBlocks(r.codewords, *v);
    ASSERT_EQ(r.blocks.size(), read.size());
    for (size_t b = 0; b < read.size(); ++b) EXPECT_EQ(r.blocks[b].codewords, read[b].codewords);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CorruptedSymbol,
    ::testing::Values(
        // 10 x 10: one block of five check words, which correct two errors but vouch for
        // only one against the readings of a frame.
        CorruptionRow{"dm-10x10", {6}, true}, CorruptionRow{"dm-10x10", {0, 6}, false},
        CorruptionRow{"dm-10x10", {0, 3, 6}, false},
        // 12 x 12: seven check words, two of their three errors.
        CorruptionRow{"dm-12x12", {0, 6}, true}, CorruptionRow{"dm-12x12", {0, 3, 6}, false},
        // 64 x 64: two blocks of 56 check words, 28 errors each (the stream alternates).
        CorruptionRow{"dm-64x64", Range(0, 56), true}, CorruptionRow{"dm-64x64", Range(100, 158), false},
        // 144 x 144: 31 errors in each of the ten blocks, then 32 in one.
        CorruptionRow{"dm-144x144", Range(1000, 1310), true},
        CorruptionRow{"dm-144x144", Range(0, 320), false},
        CorruptionRow{"dm-8x144", Range(0, 18), true}, CorruptionRow{"dm-8x144", Range(40, 59), false}),
    NameRowsByPrint());

TEST(DatamatrixCorrection, LargestSizeWithCheckWordsInPlainOrderIsRetried) {
    const ModuleMatrix m = LoadDumpFixture("dm-144x144");
    const DMReading r = DMRead(DMGridFromMatrix(m));
    ASSERT_FALSE(r.data.empty());
    // The same blocks written with their check words interleaved 0, 1, ..., 9.
    std::vector<uint8_t> plain = r.codewords;
    const size_t data = 1558;
    for (size_t k = 0; k < 10; ++k)
        for (size_t p = 0; p < 62; ++p)
            plain[data + 10 * p + k] = r.blocks[k].codewords[static_cast<size_t>(r.blocks[k].numDataCodewords) + p];
    ASSERT_NE(plain, r.codewords);
    std::vector<DMDataBlock> blocks = DatamatrixContainer::GetDataBlocks(plain, DM_VERSION_TABLE[23]);
    DatamatrixDecoder decoder;
    EXPECT_EQ(decoder.CorrectDataBlocks(blocks, plain), r.data);

}

// A frame's readings of a Data Matrix are allowed for as 2^9 decodings: a correction of
// e codewords stands only while 2^9 times the chance that a random set of codewords corrects as well
// stays at most 2^-20, and never beyond half the check codewords.
TEST(DatamatrixCorrection, CorrectionsStandOnlyWhereTheFrameCanAffordThem) {
    const struct {
        const char* size;
        int total;
        int data;
        int errors;
        bool stands;
        const char* why;  // log2 of the chance per frame
    } rows[] = {
        {"10x10", 8, 3, 0, true, "-31.0: nothing to correct"},
        {"10x10", 8, 3, 1, true, "-20.005"},
        {"10x10", 8, 3, 2, false, "-10.2: within the two errors five check codewords correct"},
        {"12x12", 12, 5, 2, true, "-25.0"},
        {"12x12", 12, 5, 3, false, "-15.2"},
        {"8x18", 12, 5, 2, true, "-25.0"},
        {"8x18", 12, 5, 3, false, "-15.2"},
        {"14x14", 18, 8, 4, true, "-27.4"},
        {"14x14", 18, 8, 5, false, "-17.96"},
        {"16x16", 24, 12, 6, true, "-21.99: all its check codewords correct"},
        {"8x32", 21, 10, 5, true, "-24.7: all its check codewords correct"},
        {"12x26", 36, 16, 10, true, "-43.1: all its check codewords correct"},
        {"144x144 block", 218, 156, 31, true, "-114.3: all its check codewords correct"},
    };
    for (const auto& row : rows) {
        std::vector<int> data(static_cast<size_t>(row.data));
        for (int i = 0; i < row.data; ++i) data[static_cast<size_t>(i)] = 1 + (37 * i + 11) % 254;
        const std::vector<int> clean =
            testcodec::Encode(*GaloisField::DATA_MATRIX_FIELD_256, data, row.total - row.data);
        std::vector<int> damaged = clean;
        for (int e = 0; e < row.errors; ++e) damaged[static_cast<size_t>((3 * e + 1) % row.total)] ^= 0x5A;
        std::vector<uint8_t> block(damaged.begin(), damaged.end());
        DatamatrixDecoder decoder;
        const std::string where = std::string(row.size) + ", " + std::to_string(row.errors) + " errors: " + row.why;
        EXPECT_EQ(decoder.CorrectErrors(block, row.total, row.data), row.stands) << where;
        EXPECT_EQ(std::vector<int>(block.begin(), block.end()), row.stands ? clean : damaged) << where;
    }
}

TEST(DatamatrixCorrection, CorrectErrorsRefusesAWrongLength) {
    DatamatrixDecoder decoder;
    std::vector<uint8_t> block(8, 0);
    EXPECT_TRUE(decoder.CorrectErrors(block, 8, 3));
    EXPECT_FALSE(decoder.CorrectErrors(block, 9, 3));
    EXPECT_FALSE(decoder.CorrectErrors(block, 8, 9));
}

}  // namespace dm_decoder_test
}  // namespace
