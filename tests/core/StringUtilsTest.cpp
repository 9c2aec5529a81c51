/*
 * Pins down how a run of bytes is given a character-set name and how the scanning hints store
 * their formats. Tables of byte sequences go through the two guessers with no hints, so the bytes
 * alone decide, and the returned C strings are compared by content. A hint map then overrides the
 * guess, and there the pointer itself matters too. The remaining checks fix the exact spelling of
 * the names and the bit arithmetic of the hint mask, and hold no state between tests.
 */
#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Hints.h"

namespace {

// The name becomes the suffix of the gtest test name, so it must be unique in the list and made of
// letters and digits.
struct GuessCase {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* expected;
};

class GuessEncodingTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(GuessEncodingTest, PicksThePlausibleCharacterSet) {
    const GuessCase& c = GetParam();
    const std::map<int, std::string> noHints;
    // For the empty case data() may be null; the length of 0 is what tells the guesser that there
    // is nothing to read.
    EXPECT_STREQ(StringUtils::GuessEncoding(reinterpret_cast<const char*>(c.bytes.data()),
                                            static_cast<int>(c.bytes.size()), noHints),
                 c.expected);
}

// The two HighSymbols rows fix a boundary: one 0xA7 among 10 bytes gives SHIFT_JIS, the same byte
// among 11 gives ISO8859-1. Adding or dropping a filler letter changes what they test.
INSTANTIATE_TEST_SUITE_P(
    Bytes, GuessEncodingTest,
    ::testing::Values(
        GuessCase{"Ascii", {'H', 'e', 'l', 'l', 'o'}, "ISO8859-1"},
        GuessCase{"Empty", {}, "SHIFT_JIS"},
        GuessCase{"ByteOrderMarkThenAscii", {0xEF, 0xBB, 0xBF, 'a', 'b'}, "UTF-8"},
        GuessCase{"Utf8TwoByte", {0xC3, 0xA9}, "UTF-8"},
        GuessCase{"Utf8ThreeAndFourByte", {'x', 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}, "UTF-8"},
        GuessCase{"LoneLatin1Letter", {0xE9}, "ISO8859-1"},
        GuessCase{"Latin1Word", {'c', 'a', 'f', 0xE9, ' ', 'n', 'o', 0xEB, 'l'}, "ISO8859-1"},
        GuessCase{"ShiftJisDoubleByteRun", {0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4}, "SHIFT_JIS"},
        GuessCase{"ShiftJisKatakanaRun", {0xB1, 0xB2, 0xB3}, "SHIFT_JIS"},
        GuessCase{"TwoKatakana", {'a', 0xB1, 0xB2, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'}, "SHIFT_JIS"},
        // Many high Latin-1 symbols (here the section sign) read better as Shift_JIS.
        GuessCase{"ManyHighSymbols", {0xA7, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}, "SHIFT_JIS"},
        GuessCase{"FewHighSymbols", {0xA7, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}, "ISO8859-1"},
        // 0x80 .. 0x9F rules out Latin-1; one double-byte character stays Shift_JIS.
        GuessCase{"C1ByteRulesOutLatin1", {0x88, 0x9F, 'a'}, "SHIFT_JIS"},
        GuessCase{"CutUtf8Sequence", {'a', 0xC3}, "ISO8859-1"},
        // "\xC4\xE9" is no UTF-8 sequence: only 10xxxxxx continues one.
        GuessCase{"Latin1LetterPair", {0xC4, 0xE9, 'x', 'y', 'z'}, "ISO8859-1"},
        GuessCase{"NothingFits", {0x80, 0xFF}, "UTF-8"}),
    [](const ::testing::TestParamInfo<GuessCase>& info) { return info.param.name; });

// Bytes are taken for UTF-8 only when well formed: each continuation byte 10xxxxxx,
// within the range its lead allows (no overlong form, no surrogate, nothing beyond
// U+10FFFF). Anything else would be converted to replacement characters.
TEST(GuessUtf8OrLatin1Test, TakesOnlyWellFormedUtf8) {
    // The overlong rows spell values that fit a shorter form: 0xC1 0xA1 would decode to 0x61,
    // plain 'a', and 0xE0 0x9F 0xBF to 0x7FF, which two bytes can hold. 0xED 0xA0 0x80 would be
    // U+D800, and 0xF4 0x90 0x80 0x80 would be 0x110000.
    const struct {
        std::vector<unsigned char> bytes;
        const char* expected;
    } cases[] = {
        {{0xC3, 0xA9}, "UTF-8"},
        {{0xC2, 0x80}, "UTF-8"},
        {{0xE0, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80}, "UTF-8"},  // the lowest of three and four bytes
        {{0xED, 0x9F, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF}, "UTF-8"},  // below the surrogates; U+10FFFF
        {{'c', 'g', 0xDF, 0xDF, '0', 'e'}, "ISO8859-1"},       // "cg\u00DF\u00DF0e" in Latin-1
        {{0xC4, 0xE9}, "ISO8859-1"},
        {{0xC3, 0xA9, 0xC3, 0xC3}, "ISO8859-1"},
        {{0xC1, 0xA1}, "ISO8859-1"},              // overlong
        {{0xE0, 0x9F, 0xBF}, "ISO8859-1"},        // overlong
        {{0xF0, 0x8F, 0xBF, 0xBF}, "ISO8859-1"},  // overlong
        {{0xED, 0xA0, 0x80}, "ISO8859-1"},        // a surrogate
        {{0xF4, 0x90, 0x80, 0x80}, "ISO8859-1"},  // beyond U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, "ISO8859-1"},
    };
    for (const auto& c : cases) {
        // These cases have no name, so a failure prints the bytes, in decimal, to tell which row
        // it was.
        std::string shown;
        for (unsigned char b : c.bytes) shown += " " + std::to_string(b);
        EXPECT_STREQ(StringUtils::GuessUtf8OrLatin1(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<int>(c.bytes.size())),
                     c.expected)
            << shown;
    }
}

TEST(GuessEncodingHintTest, CharacterSetHintWins) {
    const std::map<int, std::string> hints{{Hints::CHARACTER_SET, "Big5"}, {7, "ignored"}};
    // Without the hint these two bytes are guessed as UTF-8, so the result can only come from the
    // map.
    const char bytes[] = {static_cast<char>(0xC3), static_cast<char>(0xA9)};
    const char* name = StringUtils::GuessEncoding(bytes, 2, hints);
    EXPECT_STREQ(name, "Big5");
    // The name returned is the map's own string, not a copy: it lasts only while the map entry
    // lives unchanged.
    EXPECT_EQ(name, hints.at(Hints::CHARACTER_SET).c_str());
}

TEST(StringUtilsTest, CharacterSetNames) {
    EXPECT_STREQ(StringUtils::PLATFORM_DEFAULT_ENCODING, "UTF-8");
    EXPECT_STREQ(StringUtils::ASCII, "ASCII");
    EXPECT_STREQ(StringUtils::SHIFT_JIS, "SHIFT_JIS");
    EXPECT_STREQ(StringUtils::GB2312, "GBK");
    EXPECT_STREQ(StringUtils::EUC_JP, "EUC-JP");
    EXPECT_STREQ(StringUtils::UTF8, "UTF-8");
    EXPECT_STREQ(StringUtils::ISO88591, "ISO8859-1");
    EXPECT_FALSE(StringUtils::ASSUME_SHIFT_JIS);
}

TEST(HintsTest, FormatBitsAndTryHarder) {
    // Bit 30, well clear of the format bits 1 to 17.
    EXPECT_EQ(Hints::CHARACTER_SET, 0x40000000);
    const Hints product(Hints::PRODUCT_HINT);
    for (int f : {7, 8, 13, 15, 16}) EXPECT_TRUE(product.ContainsFormat(Hints::Format(f))) << f;
    EXPECT_FALSE(product.ContainsFormat(Hints::Format(1)));

    Hints hints;
    hints.AddFormat(Hints::Format(17));
    hints.AddFormat(Hints::Format(0));   // outside 1 .. 17: ignored
    hints.AddFormat(Hints::Format(18));
    // Format f occupies bit f, so only 17 has left a mark, and the two formats out of range have
    // not spilled into neighbouring bits.
    EXPECT_EQ(hints.Mask(), 1 << 17);
    EXPECT_FALSE(hints.ContainsFormat(Hints::Format(18)));

    // Switching the flag on must not lose the stored format, and switching it off must leave the
    // mask exactly as it was.
    hints.SetTryHarder(true);
    EXPECT_TRUE(hints.GetTryHarder());
    EXPECT_TRUE(hints.ContainsFormat(Hints::Format(17)));
    hints.SetTryHarder(false);
    EXPECT_FALSE(hints.GetTryHarder());
    EXPECT_EQ(hints.Mask(), 1 << 17);

    // The constructor takes a ready mask, not a format number: 1 << 1 stands for format 1.
    EXPECT_EQ((Hints(Hints::ONED_HINT) | Hints(1 << 1)).Mask(), Hints::ONED_HINT | 2);
    EXPECT_EQ(Hints::DEFAULT_HINT & Hints::PRODUCT_HINT, Hints::PRODUCT_HINT);
}

}  // namespace
