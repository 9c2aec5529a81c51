#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/Msi.h"

namespace {
namespace msi_decode {

constexpr int kStart = 10, kStartWide = 11, kStop = 12;

struct Row {
    const char* label;
    int checksumType;
    std::string digits;  // between start and stop
    int valid;
    std::string text;
    int start = kStart;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class MsiDecode : public testing::TestWithParam<Row> {};

TEST_P(MsiDecode, ChecksZerosAndPayload) {
    const Row& row = GetParam();
    NSVexilon::Config config;
    config.msiConfig.checksumType = row.checksumType;
    config.msiConfig.minimumLength = 0;
    Msi decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values.push_back(row.start);
    for (char c : row.digits) r.values.push_back(c - '0');
    r.values.push_back(kStop);
    EXPECT_EQ(decoder.Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    if (row.valid != 1) return;
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), row.text);
    EXPECT_EQ(r.barcodeType, 9);
    EXPECT_EQ(r.typeName, "MSI");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MsiDecode,
    testing::Values(
        // 1234: digits 4 and 2 read as 24, doubled 48, digit sum 12, plus 3 + 1: 16,
        // check 4.
        Row{"Mod10", 1, "12344", 1, "1234"}, Row{"Mod10Wrong", 1, "12345", 0, ""},
        Row{"Mod10SecondStart", 1, "12344", 1, "1234", kStartWide},
        // 123: 3 x 2 + 2 x 3 + 1 x 4 = 16, check 11 - 5 = 6.
        Row{"Mod11", 2, "1236", 1, "123"}, Row{"Mod11Wrong", 2, "1235", 0, ""},
        // Weights 2 to 9 and 2 to 7 part at the sixth digit from the check: 1200000 sums
        // to 14 + 8 = 22 with weights up to 9 (check 0), 14 + 2 = 16 up to 7 (check 6).
        Row{"Mod11WeightsTo9", 2, "12000000", 1, "1200000"}, Row{"Mod11WeightsTo7", 5, "12000006", 1, "1200000"},
        Row{"Mod11WeightsTo7Wrong", 5, "12000000", 0, ""},
        // 1234, its check 4, then the modulo-10 digit of 12344.
        Row{"Mod10Twice", 3, "123448", 1, "1234"}, Row{"Mod10TwiceWrongFirst", 3, "123458", 0, ""},
        Row{"Mod11Mod10", 4, "12369", 1, "123"}, Row{"Mod11Mod10Wrong", 4, "12368", 0, ""},
        Row{"Mod11To7Mod10", 6, "120000062", 1, "1200000"},
        // 06: 6 x 2 = 12, a check value of 10, which matches no digit.
        Row{"Mod11TenNeverMatches", 2, "060", 0, ""},
        Row{"NoCheck", 0, "12345", 1, "12345"},
        // Zeros: 0000 passes its check but leaves 000; 000018 leaves 00001 (80 %).
        Row{"MostlyZerosChecked", 1, "0000", 0, ""}, Row{"EightyPercentChecked", 1, "000018", 1, "00001"},
        Row{"EightyPercentUnchecked", 0, "00001", 0, ""}, Row{"SeventyFivePercentUnchecked", 0, "1000", 1, "1000"},
        Row{"TwoDigitsRefused", 0, "12", 0, ""}));

TEST(MsiDecode, CheckFunctionsRefuseIndexZero) {
    const int digits[] = {0, 0};
    EXPECT_FALSE(Msi::CheckChecksum10(digits, 0));
    EXPECT_FALSE(Msi::CheckChecksum11(digits, 0, 9));
    EXPECT_TRUE(Msi::CheckChecksum10(digits, 1));
    EXPECT_TRUE(Msi::CheckChecksum11(digits, 1, 9));
}

TEST(MsiDecode, LengthLimitsAndGuards) {
    NSVexilon::Config config;  // default: one modulo-10 digit, at least 5 characters
    Msi decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult shortOne;
    shortOne.values = {kStart, 1, 2, 3, 4, 4, kStop};  // 1234: under the minimum of 5
    EXPECT_EQ(decoder.Decode(&shortOne), 0);
    VXOnedDetectorResult noStop;
    noStop.values = {kStart, 1, 2, 3, 4, 4, 5};
    EXPECT_EQ(decoder.Decode(&noStop), 0);
    config.msiConfig.minimumLength = 0;
    config.msiConfig.maximumLength = 3;
    Msi capped(nullptr, &config, nullptr);
    EXPECT_EQ(capped.Decode(&shortOne), 0);
    config.msiConfig.maximumLength = 4;
    Msi fits(nullptr, &config, nullptr);
    EXPECT_EQ(fits.Decode(&shortOne), 1);
}

}  // namespace msi_decode
}  // namespace
