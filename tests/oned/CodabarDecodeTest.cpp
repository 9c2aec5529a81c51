/*
 * Runs hand-built value lists through Codabar::Decode and checks the verdict and, for accepted
 * rows, the payload between the guards. Each row sets its length limits in a fresh config and
 * builds its own decoder, so rows share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/Codabar.h"

namespace {
namespace codabar {

constexpr int kA = 16, kB = 17, kC = 18, kD = 19;

struct Row {
    const char* label;
    std::vector<int> values;
    int minimumLength;
    int maximumLength;
    int valid;
    std::string text;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class CodabarDecode : public testing::TestWithParam<Row> {};

TEST_P(CodabarDecode, PayloadBetweenTheGuards) {
    const Row& row = GetParam();
    NSVexilon::Config config;
    config.codabarConfig.minimumLength = row.minimumLength;
    config.codabarConfig.maximumLength = row.maximumLength;
    Codabar decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    // Type and name are expected on refused rows too, so Decode must set them even when it returns
    // 0.
    EXPECT_EQ(r.barcodeType, 7);
    EXPECT_EQ(r.typeName, "Codabar");
    if (row.valid != 1) return;
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), row.text);
    EXPECT_EQ(r.isGS1, 0);
}

// Lengths count only the characters between the guards: {16, 1, 2, 3, 16} has length 3 and fails a
// minimum of 4. A maximum of 0 sets no upper limit, which is why MixedGuards passes.
INSTANTIATE_TEST_SUITE_P(
    Rows, CodabarDecode,
    testing::Values(Row{"MixedGuards", {kA, 1, 2, 3, 4, kB}, 4, 0, 1, "1234"},
                    Row{"DefaultMinimumRefusesThree", {kA, 1, 2, 3, kA}, 4, 0, 0, ""},
                    Row{"NoMinimum", {kA, 1, 2, 3, kA}, 0, 0, 1, "123"},
                    Row{"Punctuation", {kA, 4, 0, 10, 2, 11, kD}, 4, 0, 1, "40-2$"},
                    Row{"EveryCharacter", {kC, 12, 13, 14, 15, 9, kD}, 4, 0, 1, ":/.+9"},
                    Row{"MaximumLength", {kA, 1, 2, 3, 4, 5, kB}, 0, 4, 0, ""},
                    Row{"NothingBetween", {kA, kD}, 0, 0, 0, ""},
                    Row{"NotAGuardFirst", {1, 2, 3, 4, 5, kB}, 0, 0, 0, ""},
                    Row{"NotAGuardLast", {kA, 2, 3, 4, 5, 6}, 0, 0, 0, ""}));

}  // namespace codabar
}  // namespace
