// The Aztec data decoder on module matrices and codewords, without pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/GaloisField.h"
#include "core/ReedSolomonCodec.h"
#include "core/ReedSolomonDecoder.h"
#include "twod/AztecCases.h"
#include "twod/AztecGrid.h"
#include "twod/aztec/AztecDecoder.h"

namespace {
namespace aztec_decoder {

// A container and its decoder, as one Aztec attempt holds them.
struct Attempt {
    std::unique_ptr<AztecContainer> container = std::make_unique<AztecContainer>();
    NSVexilon::Config config;
    AztecDecoder decoder{container.get()};
    Attempt() {
        std::memset(container->grid, 255, sizeof container->grid);
        container->config = &config;
    }
};

TEST(AztecDecoder, EveryFixtureFromItsModuleMatrix) {
    for (const AztecCase& c : AztecSymbols()) {
        Attempt a;
        ASSERT_EQ(LoadAztecGrid(LoadDumpFixture(c.fixture), c.compact, a.container.get()), 0) << c.fixture;
        EXPECT_EQ(a.container->layers, c.layers) << c.fixture;
        ASSERT_EQ(a.decoder.DecodeBitMatrix(), 1) << c.fixture;
        const BaseResult& r = a.container->result;
        EXPECT_EQ(r.binaryData, c.bytes) << c.fixture;
        if (!c.text.empty()) EXPECT_EQ(r.textualData, c.text) << c.fixture;
        EXPECT_EQ(r.barcodeType, c.compact ? 1 : 0) << c.fixture;
        EXPECT_EQ(r.decoderType, r.barcodeType) << c.fixture;
        EXPECT_EQ(r.barcodeTypeName, c.compact ? "Aztec Compact" : "Aztec") << c.fixture;
        EXPECT_EQ(r.isGS1, c.isGS1) << c.fixture;
        EXPECT_EQ(r.extra.count("gs1"), c.isGS1 != 0 ? 1u : 0u) << c.fixture;
    }
}

TEST(AztecDecoder, CharacterSetOfTheText) {
    const struct {
        const char* fixture;
        const char* configured;
        const char* characterSet;
        std::string text;
    } rows[] = {
        {"aztec-eci-utf8", "", "UTF-8", "\u00c6r\u00f8sk\u00f8bing \u201cquotes\u201d \u00bd \u2211 \u2713"},
        {"aztec-eci-cyrillic", "", "ISO-8859-5", "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440"},
        // Without ECI the bytes' own evidence decides; a configured set overrides any ECI.
        {"aztec-latin1", "", "ISO8859-1", "Gr\u00f6\u00dfe, d\u00e9j\u00e0 vu, se\u00f1or"},
        {"aztec-eci-cyrillic", "ISO-8859-1", "ISO-8859-1",
         "\u00bf\u00e0\u00d8\u00d2\u00d5\u00e2, \u00dc\u00d8\u00e0"},
    };
    for (const auto& row : rows) {
        Attempt a;
        a.config.encodingCharacterSet = row.configured;
        ASSERT_EQ(LoadAztecGrid(LoadDumpFixture(row.fixture), true, a.container.get()), 0);
        ASSERT_EQ(a.decoder.DecodeBitMatrix(), 1) << row.fixture;
        EXPECT_EQ(a.container->result.characterSet, row.characterSet) << row.fixture;
        EXPECT_EQ(a.container->result.textualData, row.text) << row.fixture;
    }
}

TEST(AztecDecoder, ModeMessagesOfFewOrTooManyDataCodewords) {
    // Four data codewords: the mode message stands and the symbol reads.
    Attempt a;
    EXPECT_EQ(LoadAztecGrid(LoadDumpFixture("aztec-short"), true, a.container.get()), 0);
    EXPECT_EQ(a.container->dataCodewords, 4);
    ASSERT_EQ(a.decoder.DecodeBitMatrix(), 1);
    EXPECT_EQ(a.container->result.binaryData, AztecBytes("YDGO"));

    // A compact single layer holds 17 codewords; declaring 18 data codewords fails.
    Attempt b;
    ASSERT_EQ(LoadAztecGrid(LoadDumpFixture("aztec-hello"), true, b.container.get()), 0);
    b.container->dataCodewords = 18;
    EXPECT_EQ(b.decoder.DecodeBitMatrix(), 0);
    EXPECT_TRUE(b.container->result.binaryData.empty());
}

// Codewords of a symbol read from its matrix, before correction.
std::vector<int> MatrixCodewords(Attempt& a, const char* fixture, bool compact) {
    EXPECT_EQ(LoadAztecGrid(LoadDumpFixture(fixture), compact, a.container.get()), 0);
    a.decoder.CleanUp();
    a.decoder.ExtractBits();
    const int width = AztecCodewordBits(a.container->layers);
    const std::vector<int>& bits = *a.decoder.rawBits;
    std::vector<int> words;
    for (size_t at = bits.size() % static_cast<size_t>(width); at < bits.size(); at += static_cast<size_t>(width))
        words.push_back(AztecDecoder::ReadCode(a.decoder.rawBits[0], static_cast<int>(at), width));
    return words;
}

int Correct(Attempt& a, const std::vector<int>& codewords) {
    a.decoder.CleanUp();
    a.decoder.rawBits = new std::vector<int>(AztecRawBits(a.container->layers, true, codewords));
    return a.decoder.CorrectInput();
}

TEST(AztecDecoder, CorrectsErrorsWithinCapacityOnly) {
    // Compact, 4 layers: 76 codewords, 53 of data; 23 check words correct 11 errors.
    Attempt a;
    const std::vector<int> clean = MatrixCodewords(a, "aztec-compact-4", true);
    ASSERT_EQ(clean.size(), 76u);
    ASSERT_EQ(a.container->dataCodewords, 53);
    for (const auto& [errors, corrected] : {std::pair{0, 1}, std::pair{11, 1}, std::pair{20, -1}, std::pair{40, -1}}) {
        std::vector<int> damaged = clean;
        for (int e = 0; e < errors; ++e) damaged[static_cast<size_t>((e * 5 + 1) % 76)] ^= 0x5A;
        EXPECT_EQ(Correct(a, damaged), corrected) << errors << " errors";
        if (corrected == 1) {
            ASSERT_TRUE(a.decoder.DecodeToBinary());
            EXPECT_EQ(a.container->result.binaryData, AztecSymbols()[3].bytes);
        }
    }
}

// CorrectInput on a symbol of `layers` layers holding `data` data codewords, encoded
// with every other codeword for checking, after `errors` codewords were changed.
int CorrectEncoded(bool compact, int layers, int data, int errors) {
    Attempt a;
    a.container->modeRingDistance = compact ? 5 : 7;
    a.container->layers = layers;
    a.container->dataCodewords = data;
    const int n = AztecCodewordCount(layers, compact);
    const int width = AztecCodewordBits(layers);
    const GaloisField& field = width == 6    ? *GaloisField::AZTEC_DATA_6
                               : width == 8  ? *GaloisField::AZTEC_DATA_8
                               : width == 10 ? *GaloisField::AZTEC_DATA_10
                                             : *GaloisField::AZTEC_DATA_12;
    std::vector<int> words(static_cast<size_t>(data));
    for (int i = 0; i < data; ++i) words[static_cast<size_t>(i)] = 2 + (7 * i) % 60;
    std::vector<int> codewords = testcodec::Encode(field, words, n - data);
    for (int e = 0; e < errors; ++e) codewords[static_cast<size_t>((3 * e + 1) % n)] ^= 0x15;
    a.decoder.rawBits = new std::vector<int>(AztecRawBits(layers, compact, codewords));
    return a.decoder.CorrectInput();
}

TEST(AztecDecoder, ShortSymbolsKeepEnoughCheckCodewordsToSpare) {
    // Fewer than eight data codewords read only while a random set of codewords would
    // correct as well with a chance of at most 2^-30 per decoding. One layer: 17
    // (compact) or 21 (full-range) six-bit codewords.
    const struct {
        bool compact;
        int layers;
        int data;
        int errors;
        int result;
    } rows[] = {
        {true, 1, 7, 3, 1},    // 2^-32.7
        {true, 1, 7, 4, -1},   // corrected, but 2^-24.9
        {true, 1, 7, 5, -1},
        {true, 1, 4, 5, 1},    // 2^-35.5
        {true, 1, 4, 6, -1},   // 2^-28.5
        {true, 1, 1, 8, 1},    // every correctable set
        {false, 1, 7, 6, 1},
        {false, 1, 7, 7, -1},
        {true, 2, 7, 16, 1},   // 40 codewords: every correctable set
        {true, 2, 7, 17, -1},  // beyond correction
        {true, 1, 8, 2, 1},    // eight data codewords: the bound per frame decides (2^-27.0)
        {true, 1, 8, 3, -1},   // 2^-18.7 per frame
    };
    for (const auto& row : rows)
        EXPECT_EQ(CorrectEncoded(row.compact, row.layers, row.data, row.errors), row.result)
            << (row.compact ? "compact " : "full-range ") << row.layers << " layers, " << row.data << " data, "
            << row.errors << " errors";
}

// A frame decodes a symbol up to 2^8 times: a correction of e codewords stands only
// while 2^8 times the chance that a random set corrects as well stays at most 2^-20.
TEST(AztecDecoder, CorrectionsStandOnlyWhereTheFrameCanAffordThem) {
    const struct {
        bool compact;
        int layers;
        int data;  // the rest are check codewords
        int errors;
        int result;
        const char* why;  // log2 of the chance per frame
    } rows[] = {
        {true, 1, 14, 0, 1, "three check codewords and nothing to correct"},
        {true, 1, 14, 1, -1, "+0.1: one error in three check codewords"},
        {true, 1, 10, 1, 1, "-23.9"},
        {true, 1, 10, 2, -1, "-15.0: within the 3 errors seven check codewords correct"},
        {false, 3, 57, 1, -1, "-2.1"},
        {false, 3, 54, 1, 1, "-26.1"},
        {false, 3, 54, 2, -1, "-13.2"},
        {false, 9, 227, 1, -1, "-4.2"},
        {false, 9, 225, 1, 1, "-24.2"},
        {false, 23, 915, 1, 1, "-30.2"},
        {false, 23, 915, 2, -1, "-9.3"},
        {true, 4, 53, 11, 1, "-45.7: 23 check codewords keep their full correction"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CorrectEncoded(row.compact, row.layers, row.data, row.errors), row.result)
            << (row.compact ? "compact " : "full-range ") << row.layers << " layers, " << row.data << " data, "
            << row.errors << " errors: " << row.why;
}

// With an odd number of check codewords the decoder may reach one error further than
// half of them; which codeword that far off the symbol holds is not known.
TEST(AztecDecoder, NoCorrectionBeyondHalfTheCheckCodewords) {
    // Compact, 4 layers: 76 codewords, 53 of data, 23 check codewords.
    Attempt a;
    const std::vector<int> clean = MatrixCodewords(a, "aztec-compact-4", true);
    ASSERT_EQ(a.container->dataCodewords, 53);
    for (const auto& [errors, result] : {std::pair{11, 1}, std::pair{12, -1}}) {
        std::vector<int> damaged = clean;
        for (int e = 0; e < errors; ++e) damaged[static_cast<size_t>(e * 6 + 2)] ^= 0x3C;
        // The decoder itself restores the symbol from both.
        auto block = std::make_shared<std::vector<int>>(damaged);
        ASSERT_EQ(ReedSolomonDecoder(GaloisField::AZTEC_DATA_8).Decode(block, 23), 1) << errors;
        ASSERT_EQ(*block, clean) << errors;
        EXPECT_EQ(Correct(a, damaged), result) << errors;
    }
}

// Data codewords read as all zeros or all ones (never written: a grid reaching beyond
// the frame reads so) are errors like any other while half the check codewords can
// correct them; one more, and the set fails and is remembered.
TEST(AztecDecoder, UnwrittenDataCodewordsUpToHalfTheCheckCodewords) {
    // Compact, 4 layers: 76 eight-bit codewords, 52 of data here, 24 check codewords.
    const GaloisField& field = *GaloisField::AZTEC_DATA_8;
    std::vector<int> words(52);
    for (size_t i = 0; i < words.size(); ++i) words[i] = 2 + (7 * static_cast<int>(i)) % 60;
    const std::vector<int> clean = testcodec::Encode(field, words, 24);
    for (const int value : {0, 0xFF})
        for (const auto& [unwritten, result] : {std::pair{12, 1}, std::pair{13, -1}}) {
            Attempt a;
            a.container->modeRingDistance = 5;
            a.container->layers = 4;
            a.container->dataCodewords = 52;
            std::vector<int> read = clean;
            for (int e = 0; e < unwritten; ++e) read[static_cast<size_t>(e * 4 + 1)] = value;
            a.decoder.rawBits = new std::vector<int>(AztecRawBits(4, true, read));
            const std::string where = std::to_string(unwritten) + " of " + std::to_string(value);
            EXPECT_EQ(a.decoder.CorrectInput(), result) << where;
            EXPECT_EQ(a.decoder.failedHashes.size(), result == 1 ? 0u : 1u) << where;
        }
}

TEST(AztecDecoder, FailedCodewordSetsAreRememberedBySetNotByKey) {
    // Compact, 2 layers: 40 six-bit codewords, 21 of data, 19 check words (9 errors).
    Attempt a;
    const std::vector<int> clean = MatrixCodewords(a, "aztec-compact-2", true);
    ASSERT_EQ(clean.size(), 40u);

    // One error: correctable.
    std::vector<int> good = clean;
    good[5] ^= 0x11;
    // Exchanging codewords j and j + 16 (j >= 2) keeps the 64-bit key of the set;
    // exchanging ten distinct pairs makes it uncorrectable.
    std::vector<int> bad = good;
    int swapped = 0;
    for (int j = 2; j + 16 < 40 && swapped < 10; ++j) {
        if (bad[j] == bad[j + 16]) continue;
        std::swap(bad[j], bad[j + 16]);
        ++swapped;
    }
    ASSERT_EQ(swapped, 10);

    EXPECT_EQ(Correct(a, bad), -1);
    ASSERT_EQ(a.decoder.failedHashes.size(), 1u);
    // The same set again fails at once and is counted again.
    EXPECT_EQ(Correct(a, bad), -1);
    EXPECT_EQ(a.decoder.failedHashes.size(), 2u);
    // A different set under the same key is still corrected.
    EXPECT_EQ(Correct(a, good), 1);
    ASSERT_TRUE(a.decoder.DecodeToBinary());
    EXPECT_EQ(a.container->result.binaryData, AztecBytes("Compact, two layers: 42"));
}

TEST(AztecDecoder, StuffedCodewordsAndForbiddenOnes) {
    // Compact, 3 layers: 51 eight-bit codewords; 10 of data here.
    GaloisField& field = *GaloisField::AZTEC_DATA_8;
    const auto bitsOf = [](std::initializer_list<std::pair<int, int>> codes) {
        std::vector<int> bits;
        for (const auto& [width, value] : codes)
            for (int b = width - 1; b >= 0; --b) bits.push_back((value >> b) & 1);
        return bits;
    };
    const struct {
        const char* label;
        std::vector<int> data;
        int result;
        std::vector<int> bits;  // the data bits after unstuffing, when corrected
    } rows[] = {
        {"plain", {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A}, 1,
         bitsOf({{8, 0x41}, {8, 0x42}, {8, 0x43}, {8, 0x44}, {8, 0x45}, {8, 0x46}, {8, 0x47}, {8, 0x48},
                 {8, 0x49}, {8, 0x4A}})},
        {"stuffed", {0x01, 0xFE, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A}, 1,
         bitsOf({{7, 0x00}, {7, 0x7F}, {8, 0x43}, {8, 0x44}, {8, 0x45}, {8, 0x46}, {8, 0x47}, {8, 0x48},
                 {8, 0x49}, {8, 0x4A}})},
        {"zero", {0x41, 0x00, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A}, -1, {}},
        {"all ones", {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xFF}, -1, {}},
    };
    for (const auto& row : rows) {
        Attempt a;
        a.container->modeRingDistance = 5;
        a.container->layers = 3;
        a.container->dataCodewords = 10;
        a.decoder.rawBits = new std::vector<int>(AztecRawBits(3, true, testcodec::Encode(field, row.data, 41)));
        EXPECT_EQ(a.decoder.CorrectInput(), row.result) << row.label;
        if (row.result == 1) EXPECT_EQ(*a.decoder.correctedBits, row.bits) << row.label;
        // A codeword set that corrects is not a failure to remember.
        EXPECT_TRUE(a.decoder.failedHashes.empty()) << row.label;
    }
}

// Bit strings of (width, value) codes.
std::vector<int> Codes(const std::vector<std::pair<int, int>>& codes) {
    std::vector<int> bits;
    for (const auto& [width, value] : codes)
        for (int b = width - 1; b >= 0; --b) bits.push_back((value >> b) & 1);
    return bits;
}

constexpr int kLL = 28, kML = 29, kDL = 30, kBS = 31, kPS = 0;  // Upper's mode codes

TEST(AztecDecoder, CodeSets) {
    std::vector<uint8_t> thirtyOne(31);
    for (int i = 0; i < 31; ++i) thirtyOne[static_cast<size_t>(i)] = static_cast<uint8_t>(0x80 + i);
    std::vector<std::pair<int, int>> longShift = {{5, kBS}, {5, 0}, {11, 0}};
    for (uint8_t b : thirtyOne) longShift.push_back({8, b});
    longShift.push_back({5, 2});  // back in Upper

    std::vector<uint8_t> withA = thirtyOne;
    withA.push_back('A');

    const struct {
        const char* label;
        std::vector<int> bits;
        bool ok;
        std::vector<uint8_t> bytes;
        int isGS1;
    } rows[] = {
        {"Upper", Codes({{5, 2}, {5, 1}, {5, 27}}), true, AztecBytes("A Z"), 0},
        {"U/S in Lower shifts one character", Codes({{5, kLL}, {5, 2}, {5, 28}, {5, 2}, {5, 3}}), true,
         AztecBytes("aAb"), 0},
        {"Digit latch, U/S and back",
         Codes({{5, kDL}, {4, 2}, {4, 3}, {4, 15}, {5, 3}, {4, 4}, {4, 12}, {4, 13}, {4, 1}}), true,
         AztecBytes("01B2,. "), 0},
        {"Digit latch to Upper", Codes({{5, kDL}, {4, 11}, {4, 14}, {5, 4}}), true, AztecBytes("9C"), 0},
        {"Mixed controls and symbols",
         Codes({{5, kML}, {5, 2}, {5, 14}, {5, 15}, {5, 19}, {5, 20}, {5, 21}, {5, 26}, {5, 27}, {5, 29}, {5, 2}}),
         true, std::vector<uint8_t>{1, 13, 27, 31, '@', '\\', '~', 127, 'A'}, 0},
        {"Punct shift and latch",
         Codes({{5, kPS}, {5, 2}, {5, kML}, {5, 30}, {5, 1}, {5, 6}, {5, 20}, {5, 26}, {5, 30}, {5, 31}, {5, 2}}),
         true, AztecBytes("\r\n\r!/?}A"), 0},
        {"binary shift of 3", Codes({{5, kBS}, {5, 3}, {8, 0xE9}, {8, 0x00}, {8, 0xFF}, {5, 2}}), true,
         std::vector<uint8_t>{0xE9, 0x00, 0xFF, 'A'}, 0},
        {"binary shift of 31 by the 11-bit length", Codes(longShift), true, withA, 0},
        {"FLG(0) first is FNC1", Codes({{5, kPS}, {5, 0}, {3, 0}, {5, 2}, {5, kPS}, {5, 0}, {3, 0}, {5, 3}}), true,
         std::vector<uint8_t>{'A', 0x1D, 'B'}, 1},
        {"FLG(2) ECI 26", Codes({{5, kPS}, {5, 0}, {3, 2}, {4, 4}, {4, 8}, {5, kBS}, {5, 2}, {8, 0xC3}, {8, 0xA9}}),
         true, std::vector<uint8_t>{0xC3, 0xA9}, 0},
        {"FLG(7) is invalid", Codes({{5, 2}, {5, kPS}, {5, 0}, {3, 7}, {5, 2}}), false, {}, 0},
        {"ECI digit out of range", Codes({{5, kPS}, {5, 0}, {3, 1}, {4, 13}, {5, 2}}), false, {}, 0},
        {"bits run out inside a code", Codes({{5, 2}, {5, 3}, {3, 1}}), true, AztecBytes("AB"), 0},
        {"bits run out inside a binary shift", Codes({{5, 2}, {5, kBS}, {5, 4}, {8, 0x41}, {4, 0}}), true,
         AztecBytes("AA"), 0},
    };
    for (const auto& row : rows) {
        Attempt a;
        a.decoder.correctedBits = new std::vector<int>(row.bits);
        EXPECT_EQ(a.decoder.DecodeToBinary(), row.ok) << row.label;
        if (!row.ok) continue;
        EXPECT_EQ(a.container->result.binaryData, row.bytes) << row.label;
        EXPECT_EQ(a.container->result.isGS1, row.isGS1) << row.label;
    }
}

TEST(AztecDecoder, ArbitraryGridsAndBitStreamsEndSafely) {
    std::mt19937 rng(7);
    for (int layers = 1; layers <= 32; ++layers) {
        for (const bool compact : {true, false}) {
            if (compact && layers > 4) continue;
            Attempt a;
            a.container->modeRingDistance = compact ? 5 : 7;
            a.container->layers = layers;
            a.container->dataCodewords = 1 + static_cast<int>(rng() % 40);
            for (auto& column : a.container->grid)
                for (uint8_t& cell : column) cell = static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng() & 1);
            EXPECT_EQ(a.decoder.DecodeBitMatrix(), 0) << layers;
        }
    }
    // Corrected bit streams of any content and length decode to something or fail,
    // and never read past their end.
    for (int round = 0; round < 300; ++round) {
        Attempt a;
        std::vector<int> bits(rng() % 1200);
        for (int& b : bits) b = static_cast<int>(rng() & 1);
        a.decoder.correctedBits = new std::vector<int>(bits);
        // At most two bytes (a Punct pair) per five bits.
        if (a.decoder.DecodeToBinary()) EXPECT_LE(a.container->result.binaryData.size() * 5, bits.size() * 2);
    }
}

TEST(AztecDecoder, TablesAndReaders) {
    EXPECT_EQ(AZTEC_UPPER_TABLE[2], "A");
    EXPECT_EQ(AZTEC_LOWER_TABLE[27], "z");
    EXPECT_EQ(AZTEC_MIXED_TABLE[14], "\r");
    EXPECT_EQ(AZTEC_PUNCT_TABLE[2], "\r\n");
    EXPECT_EQ(AZTEC_PUNCT_TABLE[0], "");
    EXPECT_EQ(AZTEC_DIGIT_TABLE[11], "9");
    // Every mode change names a table and latch or shift.
    for (const std::string* table : {AZTEC_UPPER_TABLE, AZTEC_LOWER_TABLE, AZTEC_MIXED_TABLE, AZTEC_PUNCT_TABLE})
        for (int code = 0; code < 32; ++code)
            if (table[code].rfind("CTRL_", 0) == 0) {
                EXPECT_EQ(table[code].size(), 7u);
                EXPECT_NE(std::string("ULMDPB").find(table[code][5]), std::string::npos);
                EXPECT_NE(std::string("LS").find(table[code][6]), std::string::npos);
            }
    EXPECT_EQ(AztecDecoder::GetTable('D'), AztecDecoder::DIGIT);
    EXPECT_EQ(AztecDecoder::GetTable('X'), AztecDecoder::UPPER);

    std::vector<int> bits = Codes({{8, 0xA5}, {3, 0x5}});
    EXPECT_EQ(AztecDecoder::ReadCode(bits, 0, 8), 0xA5);
    EXPECT_EQ(AztecDecoder::ReadCode(bits, 0, 0), 0);
    EXPECT_EQ(AztecDecoder::ReadByte(bits, 11, 0), 0xA5);
    EXPECT_EQ(AztecDecoder::ReadByte(bits, 11, 8), 0xA0);  // three bits left, shifted up
}

}  // namespace aztec_decoder
}  // namespace
