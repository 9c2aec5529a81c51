// Decode of the 2 of 5 symbologies on chains of values: check digits, lengths, the
// pair values of Interleaved 2 of 5 and the ITF-14 choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "oned/Code25.h"
#include "oned/Interleaved25.h"

namespace {
namespace two_of_five_decode {

// The second argument is the index of the check digit, which is also the number of data digits
// before it. Data digits weigh 3, 1, 3, ... starting from the one beside the check digit, and the
// sum plus the check digit must be a multiple of 10.
TEST(TwoOfFiveDecode, CheckDigitWeighsThreeNextToIt) {
    struct Case {
        std::vector<int> digits;
        bool holds;
    };
    for (const Case& c : {
             Case{{1, 2, 3, 4, 8}, true},            // 4 x 3 + 3 + 2 x 3 + 1 = 22: 8
             Case{{1, 2, 3, 4, 4}, false},           // weighting from the first digit would give 4
             Case{{1, 2, 3, 4, 5, 7}, true},         // odd data lengths: both ways agree
             Case{{1, 2, 3, 4, 5, 6, 7, 0}, true},   // 60
             Case{{1, 2, 3, 4, 5, 6, 7, 1}, false},
             Case{{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 1}, true},  // ITF-14's 12345678901231
             Case{{0}, true},
             Case{{5}, false},
         })
        EXPECT_EQ(Code25::CheckChecksum(c.digits.data(), static_cast<int>(c.digits.size()) - 1), c.holds)
            << c.digits.size();
    // With no digits at all the index comes out as -1; the check then holds and must not read
    // through the pointer.
    EXPECT_TRUE(Code25::CheckChecksum(nullptr, -1));
}

// One chain of values and what Decode makes of it. The text is compared only when valid is 1, so
// refused rows leave it empty.
struct Code25Row {
    const char* label;
    bool iata;
    int checksumType;
    std::vector<int> values;
    int valid;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Code25Row. The instantiation has no name generator and numbers its rows, which leaves the label
// as the readable part of a failure.
void PrintTo(const Code25Row& row, std::ostream* os) { *os << row.label; }

class Code25Decode : public testing::TestWithParam<Code25Row> {};

constexpr int kStart25 = 10, kStop25 = 11, kStartIata = 12, kStopIata = 13;

TEST_P(Code25Decode, GuardsChecksAndNames) {
    const Code25Row& row = GetParam();
    NSVexilon::Config config;
    // Only the symbology under test gets the row's checksum type and the other gets 0. A decoder
    // that took the wrong settings would keep the check digit: "Checked" would give 12348 instead
    // of 1234.
    config.code25Config.checksumType = row.iata ? 0 : row.checksumType;
    config.iata25Config.checksumType = row.iata ? row.checksumType : 0;
    std::unique_ptr<Code25> decoder = row.iata ? std::make_unique<Code25>(nullptr, &config, nullptr, 1)
                                               : std::make_unique<Code25>(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder->Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    if (row.valid != 1) return;
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(r.barcodeType, row.iata ? 21 : 18);
    EXPECT_EQ(r.typeName, row.iata ? "IATA 25" : "Code 25");
}

// Five digits are needed between the guards, and a check digit counts towards them: 1, 2, 3, 4, 8
// passes with the check on and leaves 1234, while 1, 2, 3, 4 without a check is refused. The guard
// rows show that each decoder accepts only its own start and stop.
INSTANTIATE_TEST_SUITE_P(
    Rows, Code25Decode,
    testing::Values(Code25Row{"Plain", false, 0, {kStart25, 1, 2, 3, 4, 5, kStop25}, 1, "12345"},
                    Code25Row{"Checked", false, 1, {kStart25, 1, 2, 3, 4, 8, kStop25}, 1, "1234"},
                    Code25Row{"CheckedWrong", false, 1, {kStart25, 1, 2, 3, 4, 6, kStop25}, 0, ""},
                    Code25Row{"FourDigitsRefused", false, 0, {kStart25, 1, 2, 3, 4, kStop25}, 0, ""},
                    Code25Row{"IataGuardsOnCode25", false, 0, {kStartIata, 1, 2, 3, 4, 5, kStopIata}, 0, ""},
                    Code25Row{"Iata", true, 0, {kStartIata, 1, 2, 3, 4, 5, kStopIata}, 1, "12345"},
                    Code25Row{"IataChecked", true, 1, {kStartIata, 1, 2, 3, 4, 5, 7, kStopIata}, 1, "12345"},
                    Code25Row{"Code25GuardsOnIata", true, 0, {kStart25, 1, 2, 3, 4, 5, kStop25}, 0, ""}));

TEST(TwoOfFiveDecode, Code25SettingsByObject) {
    NSVexilon::Config config;
    config.code25Config.checksumType = 1;
    config.iata25Config.checksumType = 2;
    EXPECT_EQ(Code25(nullptr, &config, nullptr).checksumType, 1);
    EXPECT_EQ(Code25(nullptr, &config, nullptr, 1).checksumType, 2);
    EXPECT_EQ(Code25(nullptr, &config, nullptr, 0).checksumType, 2);  // the IATA constructor's settings
    // Unlike the five digits needed in the chain, this minimum counts what is left after the check
    // digit is dropped. Below, 5 x 3 + 4 + 3 x 3 + 2 + 1 x 3 = 33 calls for 7, so the check holds,
    // but the five remaining digits fall short of 6.
    config.code25Config.minimumLength = 6;
    Code25 decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = {kStart25, 1, 2, 3, 4, 5, 7, kStop25};  // 123457: 12345 after the check
    EXPECT_EQ(decoder.Decode(&r), 0);
}

constexpr int kStartItf = 10, kStopItf = 11;

// The offset of 100 keeps a pair apart from single digits and guards: Pair(1, 0) is 110, whereas a
// bare 10 is the start.
int Pair(int a, int b) { return 100 + 10 * a + b; }

struct ItfRow {
    const char* label;
    std::vector<NSVexilon::DecoderType> enabled;
    // Applies to Interleaved 2 of 5 only. ITF-14 verifies its check digit even when this is 0, as
    // "Itf14BadCheckAlone" shows.
    int checksumType;
    std::vector<int> values;
    int valid;
    int type;
    std::string text;
};

void PrintTo(const ItfRow& row, std::ostream* os) { *os << row.label; }

class InterleavedDecode : public testing::TestWithParam<ItfRow> {};

TEST_P(InterleavedDecode, PairsAndItf14) {
    const ItfRow& row = GetParam();
    NSVexilon::Config config;
    for (NSVexilon::DecoderType t : row.enabled) config.Enable(t);
    config.interleaved25Config.checksumType = row.checksumType;
    Interleaved25 decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    // Decode rewrites the chain in place (112 becomes 12), so it works on a copy and the row keeps
    // the original values for the comparison at the end.
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    if (row.valid != 1) return;
    EXPECT_EQ(r.barcodeType, row.type);
    EXPECT_EQ(r.decoderType, row.type);
    EXPECT_EQ(r.text, row.text);
    // The chain keeps each pair as 10 a + b.
    for (size_t k = 1; k + 1 < row.values.size(); ++k) EXPECT_EQ(r.values[k], row.values[k] - 100);
}

// Seven pairs make the 14 digits of ITF-14. The first 13 weigh up to 109, so the last digit must
// be 1.
const std::vector<int> kItf14 = {kStartItf, Pair(1, 2), Pair(3, 4), Pair(5, 6), Pair(7, 8),
                                 Pair(9, 0), Pair(1, 2), Pair(3, 1), kStopItf};
const std::vector<int> kItf14BadCheck = {kStartItf, Pair(1, 2), Pair(3, 4), Pair(5, 6), Pair(7, 8),
                                         Pair(9, 0), Pair(1, 2), Pair(3, 2), kStopItf};
constexpr NSVexilon::DecoderType kPlain = NSVexilon::Interleaved25, kItf = NSVexilon::ITF14;

// The two symbologies differ in their text: a checked Interleaved 2 of 5 drops the check digit
// (12345670 gives 1234567), while ITF-14 keeps all 14 digits. Three pairs are enough for a plain
// read and two are not.
INSTANTIATE_TEST_SUITE_P(
    Rows, InterleavedDecode,
    testing::Values(
        ItfRow{"ThreePairs", {kPlain}, 0, {kStartItf, Pair(1, 2), Pair(3, 8), Pair(0, 5), kStopItf}, 1, 19,
               "123805"},
        ItfRow{"TwoPairsRefused", {kPlain}, 0, {kStartItf, Pair(1, 2), Pair(3, 4), kStopItf}, 0, 0, ""},
        ItfRow{"Checked", {kPlain}, 1, {kStartItf, Pair(1, 2), Pair(3, 4), Pair(5, 6), Pair(7, 0), kStopItf},
               1, 19, "1234567"},
        ItfRow{"CheckedWrong", {kPlain}, 1,
               {kStartItf, Pair(1, 2), Pair(3, 4), Pair(5, 6), Pair(7, 1), kStopItf}, 0, 0, ""},
        ItfRow{"Itf14First", {kPlain, kItf}, 0, kItf14, 1, 20, "12345678901231"},
        ItfRow{"Itf14Alone", {kItf}, 0, kItf14, 1, 20, "12345678901231"},
        // A wrong ITF-14 check digit falls through to Interleaved 2 of 5, which checks
        // only when asked to.
        ItfRow{"Itf14BadCheckPlain", {kPlain, kItf}, 0, kItf14BadCheck, 1, 19, "12345678901232"},
        ItfRow{"Itf14BadCheckChecked", {kPlain, kItf}, 1, kItf14BadCheck, 0, 0, ""},
        ItfRow{"Itf14BadCheckAlone", {kItf}, 0, kItf14BadCheck, 0, 0, ""},
        ItfRow{"NotAPair", {kPlain}, 0, {kStartItf, Pair(1, 2), 5, Pair(0, 5), kStopItf}, 0, 0, ""}));

struct VariantRow {
    const char* label;
    // Passed to the constructor in this order to select the variant.
    int matrix, datalogic, coop;
    int checksumType;
    std::vector<int> values;
    int valid;
    int type;
    const char* name;
    std::string text;
};

void PrintTo(const VariantRow& row, std::ostream* os) { *os << row.label; }

class VariantDecode : public testing::TestWithParam<VariantRow> {};

TEST_P(VariantDecode, GuardsAndNames) {
    const VariantRow& row = GetParam();
    NSVexilon::Config config;
    // All three settings get the same value, so a row need not say which of them its variant
    // consults.
    config.matrix25Config.checksumType = row.checksumType;
    config.datalogic25Config.checksumType = row.checksumType;
    config.coop25Config.checksumType = row.checksumType;
    Interleaved25 decoder(nullptr, &config, nullptr, row.matrix, row.datalogic, row.coop);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    if (row.valid != 1) return;
    EXPECT_EQ(r.barcodeType, row.type);
    EXPECT_EQ(r.typeName, row.name);
    EXPECT_EQ(r.text, row.text);
}

// These numbers have a meaning only for the decoder they are given to: 12 and 13 are the IATA
// guards in the Code25 rows above, but Matrix's guard and Datalogic's start here.
constexpr int kMatrixGuard = 12, kDatalogicStart = 13, kDatalogicStop = 14, kCoopStart = 10, kCoopStop = 11;

// The variants carry single digits instead of pairs, so odd lengths are valid. In "CoopChecked" 6
// x 3 + 5 + 4 x 3 + 3 + 2 x 3 + 1 = 45, hence the check digit 5. Leading zeros stay in the text,
// and swapped Datalogic guards are refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, VariantDecode,
    testing::Values(
        // Matrix 2 of 5 has one row for its start and its stop.
        VariantRow{"Matrix", 1, 0, 0, 0, {kMatrixGuard, 1, 2, 3, 4, 5, kMatrixGuard}, 1, 22, "Matrix 2 of 5", "12345"},
        VariantRow{"MatrixChecked", 1, 0, 0, 1, {kMatrixGuard, 1, 2, 3, 4, 8, kMatrixGuard}, 1, 22, "Matrix 2 of 5",
                   "1234"},
        VariantRow{"MatrixFourDigits", 1, 0, 0, 0, {kMatrixGuard, 1, 2, 3, 4, kMatrixGuard}, 0, 0, "", ""},
        VariantRow{"Datalogic", 0, 1, 0, 0, {kDatalogicStart, 9, 8, 7, 6, 5, kDatalogicStop}, 1, 23,
                   "DataLogic 2 of 5", "98765"},
        VariantRow{"DatalogicReversedGuards", 0, 1, 0, 0, {kDatalogicStop, 9, 8, 7, 6, 5, kDatalogicStart}, 0, 0, "",
                   ""},
        VariantRow{"Coop", 0, 0, 1, 0, {kCoopStart, 0, 0, 1, 2, 3, kCoopStop}, 1, 24, "COOP 2/5", "00123"},
        VariantRow{"CoopChecked", 0, 0, 1, 1, {kCoopStart, 1, 2, 3, 4, 5, 6, 5, kCoopStop}, 1, 24, "COOP 2/5",
                   "123456"},
        // Matrix and COOP both set: Matrix's guards and settings.
        VariantRow{"MatrixWins", 1, 0, 1, 0, {kMatrixGuard, 1, 2, 3, 4, 5, kMatrixGuard}, 1, 22, "Matrix 2 of 5",
                   "12345"}));

}  // namespace two_of_five_decode
}  // namespace
