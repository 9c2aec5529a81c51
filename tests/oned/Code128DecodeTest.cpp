/*
 * Feeds value chains to Code128::Decode and compares status, payload, identifier and GS1 flag with
 * the expected row. Most chains come from Code128Symbol, which adds a correct check character and
 * the stop, so a refusal there has another cause. A separate test constructs a decoder and checks
 * the parameters it holds before any decoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "oned/Code128Symbols.h"
#include "oned/Code128.h"
#include "support/TestNames.h"

namespace {

struct DecodeRow {
    const char* label;
    std::vector<int> values;
    int minimumLength;
    int maximumLength;
    // Expected return of Decode: 1 for a payload, 0 for a refused chain, -1 when the first value
    // is not a start.
    int status;
    std::vector<uint8_t> bytes;
    std::string text;
    std::string identifier;
    int isGS1;
};

void PrintTo(const DecodeRow& row, std::ostream* os) { *os << row.label; }

class Code128Decode : public testing::TestWithParam<DecodeRow> {};

TEST_P(Code128Decode, FillsTheDetectorResult) {
    const DecodeRow& row = GetParam();
    NSVexilon::Config config;
    config.code128Config.minimumLength = row.minimumLength;
    config.code128Config.maximumLength = row.maximumLength;
    Code128 decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.status);
    // The flag is not a copy of the status: a return of -1 must still leave valid at 0.
    EXPECT_EQ(r.valid, row.status == 1 ? 1 : 0);
    if (row.status != 1) return;
    EXPECT_EQ(r.bytes, row.bytes);
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(r.symbologyIdentifier, row.identifier);
    EXPECT_EQ(r.isGS1, row.isGS1);
    EXPECT_EQ(r.typeName, "Code 128");
    EXPECT_EQ(r.barcodeType, 4);
    EXPECT_EQ(r.decoderType, 4);
}

// Length limits count payload bytes, not characters: 12 and 34 in set C are two values but four
// digits, so a minimum of 5 and a maximum of 3 both refuse them. In the extended row, 33 after
// FNC4 gives 33 + 32 + 128 = 193 (0xC1), one byte in bytes but two in the UTF-8 text.
INSTANTIATE_TEST_SUITE_P(
    Chains, Code128Decode,
    testing::Values(
        DecodeRow{"digits", Code128Symbol({kStartC, 12, 34}), 0, 0, 1, {'1', '2', '3', '4'}, "1234", "]C0", 0},
        DecodeRow{"GS1", Code128Symbol({kStartC, kFnc1, 1, 23}), 0, 0, 1, {'0', '1', '2', '3'}, "0123", "]C1", 1},
        DecodeRow{"extended characters are Latin-1", Code128Symbol({kStartB, 100, 33, 100, 94}), 0, 0, 1, {0xC1, 0xFE},
                  "\u00c1\u00fe", "]C0", 0},
        DecodeRow{"NUL is data in the text too", Code128Symbol({kStartA, 33, 64, 34}), 0, 0, 1, {'A', 0, 'B'},
                  std::string("A\0B", 3), "]C0", 0},
        DecodeRow{"within the length range", Code128Symbol({kStartC, 12, 34}), 4, 4, 1, {'1', '2', '3', '4'}, "1234", "]C0",
                  0},
        DecodeRow{"shorter than the minimum", Code128Symbol({kStartC, 12, 34}), 5, 0, 0, {}, "", "", 0},
        DecodeRow{"longer than the maximum", Code128Symbol({kStartC, 12, 34}), 0, 3, 0, {}, "", "", 0},
        DecodeRow{"FNC1 only: empty payload", Code128Symbol({kStartB, kFnc1}), 0, 0, 0, {}, "", "", 0},
        DecodeRow{"no start", {33, 34, kStop}, 0, 0, -1, {}, "", "", 0},
        DecodeRow{"no values", {}, 0, 0, 0, {}, "", "", 0}),
    NameRowsByPrint());

TEST(Code128Decode, Parameters) {
    NSVexilon::Config config;
    Code128 d(nullptr, &config, nullptr);
    EXPECT_EQ(d.elementsPerCharacter, 6);
    EXPECT_EQ(d.charactersAfterStart, 1);
    EXPECT_EQ(d.symbology, 4);
    EXPECT_EQ(d.patternCount, 107);
    EXPECT_EQ(d.modulesPerCharacter, 11);
    EXPECT_EQ(d.startPrefixElements, 3);
    EXPECT_EQ(d.startPatterns, (std::vector<int>{kStartA, kStartB, kStartC}));
    EXPECT_EQ(d.stopPatterns, std::vector<int>{kStop});
    // Row 104 (Start B, 2 1 1 2 1 4): pair sums 3 2 3 3 5.
    const float sums[] = {3, 2, 3, 3, 5};
    // Six elements have five neighbouring pairs: 2+1, 1+1, 1+2, 2+1, 1+4. Small whole numbers are
    // exact in float, so plain equality is enough.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(d.pairSums[104][j], sums[j]);
    EXPECT_EQ(d.moduleWidths[106][0], 2.0f);
    EXPECT_EQ(d.followThresholdStep, 16);
    EXPECT_EQ(d.thresholdSteps, 2);
}

}  // namespace
