/*
 * Checks how raw bytes become UTF-8 text under a character set name, and which names are passed on
 * to iconv. A table of rows drives one parameterized test, while the plain tests cover empty
 * input, name lookup and a replaced conversion service. The installed service is shared by the
 * whole process, so the test that replaces it has to restore the default before it ends.
 */
#include <gtest/gtest.h>

#include "core/CharsetService.h"
#include "records/ResultText.h"

namespace {

struct TextRow {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<uint8_t> bytes;
    std::string charset;
    std::string expected;
};

class BytesToTextual : public ::testing::TestWithParam<TextRow> {};

TEST_P(BytesToTextual, ConvertsByCharacterSetName) {
    const TextRow row = GetParam();
    EXPECT_EQ(VexilonResultText::bytesToTextual(row.bytes.data(), static_cast<int>(row.bytes.size()), row.charset),
              row.expected)
        << row.name;
}

// Expected strings are UTF-8: E9 in ISO-8859-1 becomes C3 A9. The ASCII rows fix the limits of
// what is printed as is: 20 and 7E stay, 7F is escaped. In the malformed row "B" is a literal of
// its own, because a hex escape would otherwise swallow it as another digit.
INSTANTIATE_TEST_SUITE_P(
    Rows, BytesToTextual,
    ::testing::Values(
        TextRow{"ascii_escapes", {0x41, 0x0A, 0xFF}, "ASCII", "A\\0x0A\\0xFF"},
        TextRow{"us_ascii", {0x7E, 0x7F, 0x20}, "US-ASCII", "~\\0x7F "},
        TextRow{"lower_case_ascii", {0x80}, "us-ascii", "\\0x80"},
        TextRow{"mixed_case_goes_to_the_service", {0x41, 0x42}, "Ascii", "AB"},
        TextRow{"latin1", {0xE9}, "ISO-8859-1", "\xC3\xA9"},
        TextRow{"latin1_eci_spelling", {0x41, 0xE9}, "ISO8859_1", "A\xC3\xA9"},
        TextRow{"empty_name_is_utf8", {0xC3, 0xA9}, "", "\xC3\xA9"},
        TextRow{"unknown_name_falls_back_to_utf8", {0xC3, 0xA9}, "X-NOT-A-SET", "\xC3\xA9"},
        TextRow{"malformed_utf8_is_replaced", {0x41, 0xFF, 0x42}, "UTF-8", "A\xEF\xBF\xBD" "B"},
        TextRow{"shift_jis", {0x82, 0xA0}, "Shift_JIS", "\xE3\x81\x82"},
        // Single bytes are ASCII in Shift_JIS as symbols use it: no yen sign, no overline.
        TextRow{"shift_jis_ascii", {0x5C, 0x7E, 0x82, 0xA0, 0x81, 0x8F}, "SJIS", "\\~\xE3\x81\x82\xEF\xBF\xA5"},
        TextRow{"utf16be", {0x00, 0x41, 0x00, 0xE9}, "UTF-16BE", "A\xC3\xA9"},
        TextRow{"cp437", {0x82}, "Cp437", "\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BytesToTextual, NothingGivesNothing) {
    const uint8_t b = 0x41;
    EXPECT_EQ(VexilonResultText::bytesToTextual(&b, 0, "ASCII"), "");
    // The length claims three bytes, so the null pointer has to be noticed before anything is
    // read.
    EXPECT_EQ(VexilonResultText::bytesToTextual(nullptr, 3, "UTF-8"), "");
    EXPECT_EQ(VexilonResultText::binaryToTextual({}, "UTF-8"), "");
    // The name plays no part here: the tab is escaped and the z is kept, although "any" is no
    // character set.
    EXPECT_EQ(VexilonResultText::binaryToASCII({0x09, 'z'}, "any"), "\\0x09z");
}

// An empty answer means the name is refused. Accepted names are matched without regard to case and
// come back in the spelling given to iconv.
TEST(CharsetService, OnlyKnownNamesReachIconv) {
    EXPECT_EQ(VXIconvCharsetName("windows-1252"), "CP1252");
    EXPECT_EQ(VXIconvCharsetName("shift_jis"), "SHIFT_JIS");
    EXPECT_EQ(VXIconvCharsetName("ISO8859-1"), "ISO-8859-1");  // the encoding guess's spelling
    EXPECT_EQ(VXIconvCharsetName("UTF-7"), "");
    EXPECT_EQ(VXIconvCharsetName("../../gconv/evil"), "");
}

// Answers every conversion with nothing, which forces the fallback, and counts how often it was
// asked.
class EmptyService : public VXCharsetService {
public:
    int calls = 0;
    std::string Convert(const uint8_t*, int, const std::string&) override {
        ++calls;
        return "";
    }
};

TEST(CharsetService, InstalledServiceIsUsedAndEmptyAnswerFallsBackToEscapes) {
    EmptyService service;
    VXSetCharsetService(&service);
    const std::vector<uint8_t> bytes = {0xE9, 0x41};
    // The text is the escape for E9 followed by the letter A, which is byte 41.
    EXPECT_EQ(VexilonResultText::binaryToTextual(bytes, "ISO-8859-1"), "\\0xE9A");
    EXPECT_EQ(service.calls, 2);  // the named set, then UTF-8
    // The service lives on this test's stack, so it must be uninstalled before the test returns.
    // Null brings back the built-in conversion, as the next line shows.
    VXSetCharsetService(nullptr);
    EXPECT_EQ(VexilonResultText::binaryToTextual(bytes, "ISO-8859-1"), "\xC3\xA9" "A");
}

}  // namespace
