/*
 * Feeds chains of Code 39 character values straight to the decoder and checks the result, with no
 * image drawn or scanned. Each table row carries the values, the settings and the expected
 * outcome; the parameterised test copies the settings into a Config, puts the values in a detector
 * result and lets Decode fill in the rest. The rows cover full ASCII pairs, the check character,
 * length limits, Code 32 and VIN mode. Two further tests call the pair conversion and look into
 * the Code 32 alphabet directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oned/Code39.h"

namespace {
namespace code39 {

// A character's index is its Code 39 value: A is 10, X is 33 and % is 42, so the order must not
// change.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// One past the last character value, 42, so a guard cannot be taken for data.
constexpr int kGuard = 43;

// The chain of a symbol: guard, the characters' values, guard.
std::vector<int> Chain(const std::string& data) {
    std::vector<int> values = {kGuard};
    // Data must come from kAlphabet: find returns npos for anything else, lower case included, and
    // the cast then puts a meaningless value in the chain.
    for (char c : data) values.push_back(static_cast<int>(std::string(kAlphabet).find(c)));
    values.push_back(kGuard);
    return values;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Rows fill these fields by position, so {0, 0, true, false, 4} sets minimumLength to 4 and a new
// field belongs at the end. The defaults read plain Code 39; a maximum of 0 sets no upper limit.
struct Settings {
    int checksumType = 0;
    int vin = 0;
    bool code39 = true;
    bool code32 = false;
    int minimumLength = 0;
    int maximumLength = 0;
    int code32MaximumLength = 0;
};

struct Row {
    const char* label;
    std::vector<int> values;
    Settings settings;
    int valid;
    // Kept apart from text because VIN mode corrects the text alone: VinLetterO still has its O
    // here but a 0 in the text.
    std::vector<uint8_t> bytes;
    std::string text;
    int type;
};

// GoogleTest finds this through argument-dependent lookup and names a failing row by its label.
void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }

class Code39Decode : public testing::TestWithParam<Row> {};

TEST_P(Code39Decode, FillsTheDetectorResult) {
    const Row& row = GetParam();
    NSVexilon::Config config;
    config.code39Config.enabled = row.settings.code39;
    config.code39Config.checksumType = row.settings.checksumType;
    config.code39Config.minimumLength = row.settings.minimumLength;
    config.code39Config.maximumLength = row.settings.maximumLength;
    config.code32Config.enabled = row.settings.code32;
    config.code32Config.maximumLength = row.settings.code32MaximumLength;
    config.enableVINRestrictions = row.settings.vin;
    Code39 decoder(nullptr, &config, nullptr);
    VXOnedDetectorResult r;
    r.values = row.values;
    EXPECT_EQ(decoder.Decode(&r), row.valid);
    EXPECT_EQ(r.valid, row.valid);
    // Rejected rows stop here, so their empty payload and type 0 are only fillers and are not
    // compared.
    if (row.valid != 1) return;
    EXPECT_EQ(r.bytes, row.bytes);
    EXPECT_EQ(r.text, row.text);
    EXPECT_EQ(r.barcodeType, row.type);
    EXPECT_EQ(r.decoderType, row.type);
    EXPECT_EQ(r.typeName, row.type == 25 ? "Code 32" : "Code 39");
    EXPECT_EQ(r.isGS1, 0);
}

const std::string kVin = "1M8GDM9AXKP042788";  // check character X

// In CheckCharacter, A, B and C add up to 10 + 11 + 12 = 33, the value of X, which is then left
// out of the payload. Code 32 reads six characters as base-32 digits: 3PRM8N is 3, 21, 23, 19, 8,
// 20 and makes 123456788, while a final M (19) makes 123456787. Code32RefusedByLength allows 8
// digits, so the nine-digit number is refused and the symbol falls back to Code 39.
INSTANTIATE_TEST_SUITE_P(
    Rows, Code39Decode,
    testing::Values(
        Row{"Plain", Chain("CODE-39 1.5"), {}, 1, Bytes("CODE-39 1.5"), "CODE-39 1.5", 6},
        Row{"FullAsciiPairs", Chain("+A+B/A%K$A"), {}, 1, Bytes("ab![\x01"), "ab![\x01", 6},
        // A pair the table does not list, and a shift at the end, keep the characters of
        // the whole symbol, listed pairs beside them too: plain symbols hold + $ % / as
        // themselves.
        Row{"UnlistedPairKept", Chain("A+1"), {}, 1, Bytes("A+1"), "A+1", 6},
        Row{"TrailingShiftKept", Chain("AB$"), {}, 1, Bytes("AB$"), "AB$", 6},
        Row{"ListedPairBesideUnlisted", Chain("+A+1"), {}, 1, Bytes("+A+1"), "+A+1", 6},
        Row{"ListedPairBeforeTrailingShift", Chain("%U%"), {}, 1, Bytes("%U%"), "%U%", 6},
        Row{"NulIsDataInTheText", Chain("%UA"), {}, 1, {0, 'A'}, std::string("\0A", 2), 6},
        Row{"CheckCharacter", Chain("ABCX"), {1}, 1, Bytes("ABC"), "ABC", 6},
        Row{"WrongCheckCharacter", Chain("ABCY"), {1}, 0, {}, "", 0},
        Row{"CheckCharacterAlone", Chain("0"), {1}, 0, {}, "", 0},
        Row{"CheckIgnoredWithoutTheSetting", Chain("ABCY"), {}, 1, Bytes("ABCY"), "ABCY", 6},
        Row{"NoDataCharacter", Chain(""), {}, 0, {}, "", 0},
        Row{"GuardsDiffer", {kGuard, 10, 11, 12}, {}, 0, {}, "", 0},
        Row{"MinimumLength", Chain("ABC"), {0, 0, true, false, 4}, 0, {}, "", 0},
        Row{"MaximumLength", Chain("ABC"), {0, 0, true, false, 0, 2}, 0, {}, "", 0},
        Row{"LengthCountsBytes", Chain("+A+B"), {0, 0, true, false, 0, 2}, 1, Bytes("ab"), "ab", 6},
        Row{"Code39Disabled", Chain("ABC"), {0, 0, false}, 0, {}, "", 0},
        Row{"Code32", Chain("3PRM8N"), {0, 0, true, true}, 1, Bytes("123456788"), "123456788", 25},
        Row{"Code32WithoutCode39", Chain("3PRM8N"), {0, 0, false, true}, 1, Bytes("123456788"), "123456788", 25},
        // Check digit 7 instead of 8: read as plain Code 39, its own characters only.
        Row{"Code32BadCheckIsCode39", Chain("3PRM8M"), {0, 0, true, true}, 1, Bytes("3PRM8M"), "3PRM8M", 6},
        Row{"Code32BadCheckNoCode39", Chain("3PRM8M"), {0, 0, false, true}, 0, {}, "", 0},
        Row{"Code32RefusedByLength", Chain("3PRM8N"), {0, 0, true, true, 0, 0, 8}, 1, Bytes("3PRM8N"), "3PRM8N", 6},
        Row{"Code32OutsideAlphabet", Chain("3PRM8A"), {0, 0, true, true}, 1, Bytes("3PRM8A"), "3PRM8A", 6},
        // ZZZZZZ is 32^6 - 1, a ten-digit number: no Code 32 has it.
        Row{"Code32TooLarge", Chain("ZZZZZZ"), {0, 0, true, true}, 1, Bytes("ZZZZZZ"), "ZZZZZZ", 6},
        Row{"Code32SkippedInVinMode", Chain("3PRM8N"), {0, 1, true, true}, 0, {}, "", 0},
        Row{"Vin", Chain(kVin), {0, 1}, 1, Bytes(kVin), kVin, 6},
        Row{"VinLeadingI", Chain("I" + kVin), {0, 1}, 1, Bytes("I" + kVin), kVin, 6},
        // O is not a VIN character: it is read as the digit 0 in the text.
        Row{"VinLetterO", Chain("1M8GDM9AXKPO42788"), {0, 1}, 1, Bytes("1M8GDM9AXKPO42788"), kVin, 6},
        Row{"VinNoCheckOrFullAscii", Chain("1M8GDM9AXKP042788"), {1, 1}, 1, Bytes(kVin), kVin, 6},
        Row{"VinBadCheck", Chain("1M8GDM9A1KP042788"), {0, 1}, 0, {}, "", 0},
        Row{"VinTooShort", Chain("1M8GDM9AXKP04278"), {0, 1}, 0, {}, "", 0}));

TEST(Code39DecodeExtended, PairsOfTheTable) {
    struct Case {
        std::string in;
        std::vector<uint8_t> out;
    };
    // The last rows: a pair outside the table, or a shift ending the data, converts
    // nothing.
    for (const Case& c : std::vector<Case>{{"$A$Z", {1, 26}},
                                           {"%A%E%F%J%K%O%P%T", {27, 31, 59, 63, 91, 95, 123, 127}},
                                           {"%U%V%W%X%Y%Z", {0, 64, 96, 127, 127, 127}},
                                           {"/A/O/Z", {'!', '/', ':'}},
                                           {"+A+Z", {'a', 'z'}},
                                           {"/P", {}},
                                           {"+A+1", {}},
                                           {"$A$", {}},
                                           {"%%X", {}}}) {
        // The input is characters without guards, not values. An empty result means no conversion,
        // which differs from the single byte 0 that %U gives.
        EXPECT_EQ(Code39::DecodeExtended(Bytes(c.in)), c.out) << c.in;
    }
}

TEST(Code32Alphabet, HasThirtyTwoDigitsAndNoVowels) {
    EXPECT_EQ(Code32Alphabet.size(), 32u);
    for (char c : {'A', 'E', 'I', 'O'}) EXPECT_EQ(Code32Alphabet.count(static_cast<uint8_t>(c)), 0u) << c;
    // The ten digits come first and A is left out, so B follows 9 at 10 and the 22 letters end
    // with Z at 31.
    EXPECT_EQ(Code32Alphabet.at('B'), 10);
    EXPECT_EQ(Code32Alphabet.at('Z'), 31);
}

}  // namespace code39
}  // namespace
