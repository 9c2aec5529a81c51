/*
 * Feeds chains of Code 93 values to the decoder and checks its status, payload and type, again
 * without an image. Chain computes the two check characters independently of the decoder, so long
 * rows need no hand-made sums, while short rows spell their values out. The last test calls the
 * checksum routine by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/Code93.h"

namespace {
namespace code93 {

constexpr int kGuard = 47;
// These four shift characters have values of their own, apart from the printed $ / + % at 39 to
// 42. An unlisted pair therefore cannot fall back to printed characters and is an error.
constexpr int kDollar = 43, kPercent = 44, kSlash = 45, kPlus = 46;

// Upper case only: A is 10 and Z is 35.
int Letter(char c) { return 10 + (c - 'A'); }

// Weighted sum modulo 47, weights 1..maxWeight from the last value backwards.
int Check(const std::vector<int>& values, int maxWeight) {
    int sum = 0;
    // k counts from the last value, so with maxWeight 20 the weight is 20 at k = 19 and 1 again at
    // k = 20. Twenty Z's give 35 x 210 mod 47 = 18; a twenty-first adds 35 x 1 and gives 6.
    for (size_t k = 0; k < values.size(); ++k)
        sum += values[values.size() - 1 - k] * static_cast<int>(1 + k % static_cast<size_t>(maxWeight));
    return sum % 47;
}

// Guard, data, C, K, guard.
std::vector<int> Chain(std::vector<int> data) {
    const int c = Check(data, 20);
    data.push_back(c);
    // K also covers C, so C must already be in data; the guards go in afterwards because neither
    // sum includes them.
    const int k = Check(data, 15);
    data.push_back(k);
    data.insert(data.begin(), kGuard);
    data.push_back(kGuard);
    return data;
}

struct Row {
    const char* label;
    std::vector<int> values;
    int minimumLength;
    int maximumLength;
    // 1 is a read, 0 a refusal by check characters, length or lack of data, and -1 a shift without
    // a listed partner.
    int status;
    std::vector<uint8_t> bytes;
    std::string text;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class Code93Decode : public testing::TestWithParam<Row> {};

TEST_P(Code93Decode, ChecksAndConverts) {
    const Row& row = GetParam();
    NSVexilon::Config config;
    config.code93Config.minimumLength = row.minimumLength;
    config.code93Config.maximumLength = row.maximumLength;
    Code93 decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.status);
    // The valid field holds only 0 or 1, so a status of -1 must show up there as 0.
    EXPECT_EQ(r.valid, row.status == 1 ? 1 : 0);
    if (row.status != 1) return;
    EXPECT_EQ(r.bytes, row.bytes);
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(r.barcodeType, 5);
    EXPECT_EQ(r.typeName, "Code 93");
    EXPECT_TRUE(r.symbologyIdentifier.empty());
}

std::vector<int> Repeated(int value, int count) { return std::vector<int>(static_cast<size_t>(count), value); }

// NoData carries C = 0 and K = 0, the right sums for no data, so it is the missing payload that
// refuses it. MinimumCountsPayload asks for 3 and fails although four values lie between the
// guards, as C and K do not count.
INSTANTIATE_TEST_SUITE_P(
    Rows, Code93Decode,
    testing::Values(
        // C = (11 x 1 + 10 x 2) mod 47 = 31, K = (31 + 11 x 2 + 10 x 3) mod 47 = 36.
        Row{"TwoLetters", {kGuard, 10, 11, 31, 36, kGuard}, 0, 0, 1, {'A', 'B'}, "AB"},
        // The payload holds what the symbol carries, and the limits count just that.
        Row{"MinimumCountsPayload", {kGuard, 10, 11, 31, 36, kGuard}, 3, 0, 0, {}, ""},
        Row{"MaximumCountsPayload", {kGuard, 10, 11, 31, 36, kGuard}, 0, 2, 1, {'A', 'B'}, "AB"},
        Row{"WrongC", {kGuard, 10, 11, 30, 36, kGuard}, 0, 0, 0, {}, ""},
        Row{"WrongK", {kGuard, 10, 11, 31, 35, kGuard}, 0, 0, 0, {}, ""},
        Row{"NoData", {kGuard, 0, 0, kGuard}, 0, 0, 0, {}, ""},
        // 20 and 21 data characters: the C weights wrap after 20, the K weights after 15.
        Row{"TwentyCharacters", Chain(Repeated(Letter('Z'), 20)), 0, 0, 1, std::vector<uint8_t>(20, 'Z'),
            std::string(20, 'Z')},
        Row{"TwentyOneCharacters", Chain(Repeated(Letter('Z'), 21)), 0, 0, 1, std::vector<uint8_t>(21, 'Z'),
            std::string(21, 'Z')},
        Row{"ShiftPairs",
            Chain({kPlus, Letter('A'), kPercent, Letter('K'), kSlash, Letter('Z'), kDollar, Letter('M'), 38, 39, 42}),
            0, 0, 1, {'a', '[', ':', '\r', ' ', '$', '%'}, "a[:\r $%"},
        Row{"PercentUIsNul", Chain({Letter('A'), kPercent, Letter('U'), Letter('B')}), 0, 0, 1, {'A', 0, 'B'},
            std::string("A\0B", 3)},
        Row{"UnlistedPair", Chain({kSlash, Letter('P')}), 0, 0, -1, {}, ""},
        Row{"ShiftLast", Chain({Letter('A'), kDollar}), 0, 0, -1, {}, ""},
        Row{"ShiftThenDigit", Chain({kPlus, 1}), 0, 0, -1, {}, ""}));

// The second argument is the index of the check value and the third the highest weight; the result
// is 0 for a match and -1 otherwise.
TEST(Code93Checksum, WeightsFromTheLastValueBackwards) {
    // values[1..2] = A, B; weights 1 (B), 2 (A).
    EXPECT_EQ(Code93::CheckOneChecksum({kGuard, 10, 11, 31}, 3, 20), 0);
    EXPECT_EQ(Code93::CheckOneChecksum({kGuard, 10, 11, 32}, 3, 20), -1);
    // Nothing before index 1: the sum is 0; the start never counts.
    EXPECT_EQ(Code93::CheckOneChecksum({kGuard, 0}, 1, 20), 0);
}

}  // namespace code93
}  // namespace
