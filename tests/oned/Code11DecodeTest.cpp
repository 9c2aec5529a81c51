#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/Code11.h"

namespace {
namespace code11_decode {

constexpr int kGuard = 11;
constexpr int kDash = 10;

struct Row {
    const char* label;
    int checksumType;
    std::vector<int> values;  // start, characters, stop
    int valid;
    std::string text;
    int minimumLength = 0;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class Code11Decode : public testing::TestWithParam<Row> {};

TEST_P(Code11Decode, ChecksAndPayload) {
    const Row& row = GetParam();
    NSVexilon::Config config;
    config.code11Config.checksumType = row.checksumType;
    config.code11Config.minimumLength = row.minimumLength;
    Code11 decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    if (row.valid != 1) return;
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), row.text);
    EXPECT_EQ(r.barcodeType, 8);
    EXPECT_EQ(r.decoderType, 8);
    EXPECT_EQ(r.typeName, "Code 11");
}

// 1, 2, 3, -: C = 3 x 1 + 2 x 2 + 1 x 3 = 10, the dash; with 4 after it,
// K = 10 x 1 + 3 x 2 + 2 x 3 + 1 x 4 = 26 = 4 (mod 11).
INSTANTIATE_TEST_SUITE_P(
    Rows, Code11Decode,
    testing::Values(Row{"OneCheck", 1, {kGuard, 1, 2, 3, kDash, kGuard}, 1, "123"},
                    Row{"OneCheckWrong", 1, {kGuard, 1, 2, 3, 4, kGuard}, 0, ""},
                    Row{"TwoChecks", 2, {kGuard, 1, 2, 3, kDash, 4, kGuard}, 1, "123"},
                    Row{"TwoChecksWrongK", 2, {kGuard, 1, 2, 3, kDash, 5, kGuard}, 0, ""},
                    Row{"NoCheckKeepsTrailingDash", 0, {kGuard, 1, 2, 3, kDash, kGuard}, 1, "123-"},
                    Row{"OtherTypeChecksNothing", 7, {kGuard, 9, 9, 9, kGuard}, 1, "999"},
                    Row{"TwoCharactersRefused", 0, {kGuard, 1, 2, kGuard}, 0, ""},
                    Row{"TwoCharactersRefusedWithChecks", 2, {kGuard, 1, 2, kGuard}, 0, ""},
                    // One digit, C = 1 and K = 1 x 1 + 1 x 2 = 3.
                    Row{"TwoChecksOneDigit", 2, {kGuard, 1, 1, 3, kGuard}, 1, "1"},
                    // Eleven data characters: the first is weighted 1 again for C.
                    // 1 followed by ten zeros: C = 1 x 11 mod 11 -> weight 1, so C = 1.
                    Row{"WeightsWrapForC", 1, {kGuard, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, kGuard}, 1, "10000000000"},
                    // Ten characters before K (nine data and C): the first weighs 1 again.
                    // Data 1 and eight zeros: C = 9 (weight 9); K = 9 x 1 + 1 x 1 = 10.
                    Row{"WeightsWrapForK", 2, {kGuard, 1, 0, 0, 0, 0, 0, 0, 0, 0, 9, kDash, kGuard}, 1, "100000000"},
                    Row{"MinimumAfterChecks", 1, {kGuard, 1, 2, 3, kDash, kGuard}, 0, "", 4},
                    Row{"NotAGuardFirst", 0, {1, 1, 2, 3, kGuard}, 0, ""},
                    Row{"GuardInside", 0, {kGuard, 1, kGuard, 3, kGuard}, 0, ""}));

}  // namespace code11_decode
}  // namespace
