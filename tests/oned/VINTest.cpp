#include <gtest/gtest.h>

#include <string>

#include "oned/VIN.h"

namespace {

struct Row {
    const char* text;
    bool valid;
};

TEST(VIN, ValidatesNumbers) {
    for (const Row& row : {
             Row{"1M8GDM9AXKP042788", true},
             Row{"11111111111111111", true},
             Row{"1m8gdm9aXKp042788", true},    // small letters transliterate alike...
             Row{"1M8GDM9AxKP042788", false},   // ...but the check character keeps its case
             Row{"1M8GDM9AXkP042788", false},   // and so does the model year
             Row{"I1M8GDM9AXKP042788", true},   // a leading I is dropped
             Row{"i1M8GDM9AXKP042788", true},
             Row{"X1M8GDM9AXKP042788", false},  // any other leading letter is not
             Row{"1M8GDM9A1KP042788", false},   // wrong check character
             Row{"1M8GDM9AXKP0427A8", false},   // last three must be digits
             Row{"1M8GDM9AXUP042788", false},   // U is no model year
             Row{"1M8GDM9AXKP04278", false},    // 16 characters
             Row{"1M8GDM9AXKP0427888", false},  // 18 without a leading I
             Row{"1M8GDM9AXKQ042788", false},   // Q has no value
             Row{"", false},
         })
        EXPECT_EQ(VIN(row.text).isValid(), row.valid) << row.text;
}

TEST(VIN, RefusesUnusedCountryCodesWhateverTheCheck) {
    // Each number below carries its own correct check character.
    for (std::string body : {std::string("ZZZ"), std::string("AAA")}) {
        std::string text = body + "11111111111111";
        text[8] = VIN::calculateCheckDigit(text);
        ASSERT_NE(text[8], '?');
        EXPECT_FALSE(VIN(text).isValid()) << text;
        EXPECT_TRUE(VIN::isInvalidCountryCode(text));
    }
    EXPECT_FALSE(VIN::isInvalidCountryCode("ZZ"));
}

TEST(VIN, CheckCharacter) {
    EXPECT_EQ(VIN::calculateCheckDigit("1M8GDM9AXKP042788"), 'X');
    EXPECT_EQ(VIN::calculateCheckDigit("11111111111111111"), '1');
    EXPECT_EQ(VIN::calculateCheckDigit("1M8GDM9AXKP0427"), '?');
    EXPECT_EQ(VIN::calculateCheckDigit("1M8GDM9AXKP04278O"), '?');
    EXPECT_EQ(VIN::vinCharToValue('S'), 2);
    EXPECT_EQ(VIN::vinCharToValue('z'), 9);
    EXPECT_EQ(VIN::vinCharToValue('I'), -1);
}

}  // namespace
