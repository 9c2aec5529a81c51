// Data codewords to payload bytes: every compaction mode, the mode codewords, ECI
// designators, the Macro PDF417 control block and the ways a symbol fails.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pdf417/PDFBitStream.h"
#include "records/Config.h"
#include "support/PDF417Symbols.h"

namespace {
namespace pdf417_bitstream_test {

constexpr int kFails = -1;

// The descriptor, the data codewords, then two check codewords (never interpreted).
std::vector<VXPDFCodeword> Symbol(const std::vector<int>& data) {
    std::vector<int> values{static_cast<int>(data.size()) + 1};
    values.insert(values.end(), data.begin(), data.end());
    values.push_back(0);
    values.push_back(0);
    return pdf417test::Codewords(values);
}

struct StreamRow {
    const char* name;
    std::vector<int> data;
    int status;
    std::string bytes;
};

void PrintTo(const StreamRow& row, std::ostream* os) { *os << row.name; }

class PDFBitStreamRowsTest : public ::testing::TestWithParam<StreamRow> {};

TEST_P(PDFBitStreamRowsTest, DecodesToTheBytes) {
    PDFContainer container;
    container.codewords = Symbol(GetParam().data);
    ASSERT_EQ(PDFBitStream::Decode(container), GetParam().status);
    EXPECT_EQ(pdf417test::PayloadBytes(container), GetParam().bytes);
    if (GetParam().status == kFails) {
        EXPECT_TRUE(container.result.textualData.empty());
    }
}

// Text codewords are pairs of values 0..29: 30 * first + second.
constexpr int T(int first, int second) { return 30 * first + second; }

INSTANTIATE_TEST_SUITE_P(
    Codewords, PDFBitStreamRowsTest,
    ::testing::Values(
        // Text compaction, the mode a symbol starts in.
        StreamRow{"text_values_in_alpha", {1, 2}, 1, "ABAC"},
        StreamRow{"alpha_mixed_and_a_final_shift", {453, 178, 121, 239}, 1, "PDF417"},
        StreamRow{"punct_latch", {T(28, 25), T(6, 27)}, 1, "]}"},
        StreamRow{"alpha_shift_from_lower", {T(27, 0), T(27, 1), T(2, 29)}, 1, "aBc"},
        StreamRow{"punct_shift_returns_to_lower", {T(27, 0), T(29, 10), T(1, 29)}, 1, "a!b"},
        StreamRow{"latch_900_inside_text_returns_to_alpha", {T(27, 0), 900, 1}, 1, "aAB"},
        StreamRow{"byte_shift_inside_text", {1, 913, 128, 1}, 1, "AB\x80" "AB"},
        StreamRow{"byte_shift_as_first_codeword", {913, 128, 1, 63, 125}, 1, "\x80" "ABCDEF"},
        StreamRow{"reserved_codewords_are_passed_over", {1, 906, 2}, 1, "ABAC"},
        StreamRow{"text_terminated_by_byte_latch", {1, 901, 67}, 1, "ABC"},
        // Byte compaction, 901: five codewords stand for six bytes, a last group of
        // five or fewer for single bytes.
        StreamRow{"bytes901_group_then_single", {901, 1, 620, 89, 74, 846, 7}, 1, "\x01\x02\x03\x04\x05\x06\x07"},
        StreamRow{"bytes901_five_at_the_end_are_single", {901, 65, 66, 67, 68, 69}, 1, "ABCDE"},
        StreamRow{"bytes901_five_before_a_terminator_are_single", {901, 65, 66, 67, 68, 69, 900, 1}, 1, "ABCDEAB"},
        StreamRow{"bytes901_one_codeword", {901, 65}, 1, "A"},
        StreamRow{"bytes901_then_numeric", {901, 65, 66, 902, 234, 798, 193, 638, 99, 736, 811, 223}, 1,
                  "AB12345678901234567890123"},
        // Byte compaction, 924: whole groups only.
        StreamRow{"bytes924_group", {924, 109, 326, 368, 127, 330}, 1, "ABCDEF"},
        StreamRow{"bytes924_unfinished_group_dropped", {924, 109, 326, 368, 127, 330, 1, 2}, 1, "ABCDEF"},
        StreamRow{"bytes924_then_text", {924, 109, 326, 368, 127, 330, 900, 1}, 1, "ABCDEFAB"},
        // Numeric compaction: base 900 behind a leading 1, leading zeros kept.
        StreamRow{"numeric_keeps_leading_zeros", {902, 1, 624, 434, 632, 282, 200}, 1, "000213298174000"},
        StreamRow{"numeric_902_closes_a_group", {902, 234, 798, 193, 638, 99, 736, 811, 223, 902, 1, 624, 434, 632, 282, 200},
                  1, "12345678901234567890123000213298174000"},
        StreamRow{"numeric_then_text", {902, 1, 624, 434, 632, 282, 200, 900, 1}, 1, "000213298174000AB"},
        StreamRow{"numeric_group_without_leading_1_adds_nothing", {902, 5, 900, 1}, 1, "AB"},
        // Mode codewords that add a header or a separator.
        StreamRow{"macro_06", {917, 1}, 1, "[)>\x1E" "06\x1D" "01\x1D"},
        StreamRow{"macro_05", {916, 1, 624, 434, 632, 282, 200}, 1, "[)>\x1E" "05\x1D" "000213298174000\x1D"},
        StreamRow{"alpha_latch_with_separator", {903, 1}, 1, "AB\x1D"},
        StreamRow{"mixed_latch_with_separator", {904, 1}, 1, "01\x1D"},
        StreamRow{"numeric_latch_with_separator", {905, 1, 624, 434, 632, 282, 200}, 1, "000213298174000\x1D"},
        // ECI designators.
        StreamRow{"eci_known_set_leaves_the_payload", {927, 3, 1, 63}, 1, "ABCD"},
        StreamRow{"eci_followed_by_one_last_codeword", {927, 3, 1}, 1, "AB"},
        StreamRow{"eci_user_defined_skips_one", {925, 5, 1}, 1, "AB"},
        StreamRow{"eci_general_purpose_skips_two", {926, 1, 2, 1}, 1, "AB"},
        StreamRow{"eci_inside_text_keeps_the_sub_mode", {T(27, 0), T(1, 2), 927, 26, T(3, 4)}, 1, "abcde"},
        StreamRow{"eci_cancels_a_pad_shift", {T(27, 0), T(1, 29), 927, 26, T(2, 3)}, 1, "abcd"},
        StreamRow{"eci_and_a_new_latch_inside_bytes", {901, 97, 98, 927, 26, 901, 99, 100}, 1, "abcd"},
        // Inside a byte run a designator keeps byte mode: a group it interrupts is
        // completed after it, and a last group stays single bytes across it.
        StreamRow{"eci_inside_bytes901_keeps_the_group", {901, 1, 620, 927, 26, 89, 74, 846, 7}, 1,
                  "\x01\x02\x03\x04\x05\x06\x07"},
        StreamRow{"eci_first_in_bytes901", {901, 927, 3, 1, 620, 89, 74, 846, 7}, 1,
                  "\x01\x02\x03\x04\x05\x06\x07"},
        StreamRow{"eci_inside_bytes901_between_singles", {901, 65, 927, 7, 66, 925, 5, 67, 926, 1, 2, 68}, 1, "ABCD"},
        StreamRow{"eci_ends_bytes901_data", {901, 65, 66, 927, 26}, 1, "AB"},
        StreamRow{"eci_before_a_terminator_in_bytes901", {901, 1, 620, 89, 74, 846, 927, 26, 900, 1}, 1,
                  "\x01\x6C\x59\x4A\x4E" "AB"},
        StreamRow{"eci_inside_bytes924", {924, 109, 326, 927, 3, 368, 127, 330, 926, 1, 2}, 1, "ABCDEF"},
        StreamRow{"eci_unknown_set_inside_bytes901", {901, 65, 927, 14, 66, 67}, kFails, ""},
        StreamRow{"eci_unknown_set_inside_bytes924", {924, 109, 927, 14, 326, 368, 127, 330}, kFails, ""},
        StreamRow{"eci_ends_a_numeric_run", {902, 1, 624, 434, 927, 26, 902, 1, 100}, 1, "372034000"},
        StreamRow{"eci_skipped_inside_text", {1, 925, 5, 1, 926, 1, 2, 1}, 1, "ABABAB"},
        StreamRow{"eci_unknown_set_inside_text", {1, 927, 14, 1}, kFails, ""},
        StreamRow{"eci_unknown_set", {927, 14, 1}, kFails, ""},
        StreamRow{"eci_above_899", {927, 900, 1}, kFails, ""},
        // 899 is binary data: no set, but read.
        StreamRow{"eci_binary_inside_bytes901", {901, 65, 927, 899, 66, 67}, 1, "ABC"},
        StreamRow{"eci_binary_inside_text", {1, 927, 899, 1}, 1, "ABAB"},
        StreamRow{"eci_without_its_number", {1, 927}, kFails, ""},
        // Macro PDF417 control block: validated, left out of the payload.
        StreamRow{"macro_after_text", {1, 63, 928, 111, 100, 123, 922}, 1, "ABCD"},
        StreamRow{"macro_with_optional_field", {1, 928, 111, 100, 123, 923, 1, 111, 103}, 1, "AB"},
        StreamRow{"macro_optional_field_then_terminator", {1, 928, 111, 100, 123, 923, 1, 111, 103, 922, 63}, 1,
                  "ABCD"},
        StreamRow{"macro_only_segment_index", {1, 928, 111, 100}, 1, "AB"},
        StreamRow{"macro_too_short", {1, 928, 111}, kFails, ""},
        StreamRow{"macro_second_optional_field", {1, 928, 111, 100, 123, 923, 1, 923, 2}, kFails, ""},
        StreamRow{"macro_mode_codeword_in_optional_field", {1, 928, 111, 100, 123, 923, 1, 902, 5}, kFails, ""},
        // Failures.
        StreamRow{"no_data", {}, kFails, ""},
        // One data codeword (descriptor 2) is a symbol of one or two text characters.
        StreamRow{"one_data_codeword", {1}, 1, "AB"},
        StreamRow{"one_character_and_a_final_shift", {T(20, 29)}, 1, "U"},
        StreamRow{"terminator_outside_a_control_block", {1, 922}, kFails, ""},
        StreamRow{"optional_field_outside_a_control_block", {1, 923, 1}, kFails, ""},
        StreamRow{"nothing_but_an_unconvertible_number", {902, 5}, kFails, ""}),
    [](const ::testing::TestParamInfo<StreamRow>& info) { return info.param.name; });

TEST(PDFBitStreamTest, SetsTheResultsBytesAndText) {
    PDFContainer container;
    container.codewords = Symbol({453, 178, 121, 239});
    ASSERT_EQ(PDFBitStream::Decode(container), 1);
    EXPECT_EQ(container.result.textualData, "PDF417");
    EXPECT_TRUE(container.result.characterSet.empty());
    EXPECT_EQ(container.result.barcodeType, -1);  // the decoding flow sets the types
}

TEST(PDFBitStreamTest, DescriptorBeyondTheMatrixFailsBeforeReading) {
    PDFContainer container;
    container.codewords = pdf417test::Codewords({9, 1, 2});
    EXPECT_EQ(PDFBitStream::Decode(container), kFails);
    container.codewords = pdf417test::Codewords({-5, 1, 2});
    EXPECT_EQ(PDFBitStream::Decode(container), kFails);
    container.codewords.clear();
    EXPECT_EQ(PDFBitStream::Decode(container), kFails);
    EXPECT_TRUE(container.result.binaryData.empty());
}

TEST(PDFBitStreamTest, ARunEndingOnTheLastRecordFails) {
    // No check codewords behind the data: the end of the run is past the matrix.
    PDFContainer container;
    container.codewords = pdf417test::Codewords({3, 1, 2});
    EXPECT_EQ(PDFBitStream::Decode(container), kFails);
    container.codewords = pdf417test::Codewords({3, 1, 2, 0});
    EXPECT_EQ(PDFBitStream::Decode(container), 1);
}

TEST(PDFBitStreamTest, AConfiguredCharacterSetDecidesTheText) {
    NSVexilon::Config config;
    PDFContainer container;
    container.config = &config;
    // 901 with the single bytes 'G' 'r' F6 DF 'e', marked as Latin-1 by ECI 3.
    container.codewords = Symbol({927, 3, 901, 71, 114, 246, 223, 101});
    ASSERT_EQ(PDFBitStream::Decode(container), 1);
    EXPECT_EQ(container.result.textualData, "Größe");

    config.encodingCharacterSet = "ISO-8859-2";  // F6 is "ö" there as well, DF "ß"
    container.result = BaseResult();
    ASSERT_EQ(PDFBitStream::Decode(container), 1);
    EXPECT_EQ(container.result.textualData, "Größe");

    // Without a configured set, each ECI designator governs the bytes after it.
    config.encodingCharacterSet.clear();
    container.codewords = Symbol({927, 7, 901, 196, 232, 927, 3, 901, 180, 184});  // ISO-8859-5, then Latin-1
    container.result = BaseResult();
    ASSERT_EQ(PDFBitStream::Decode(container), 1);
    EXPECT_EQ(container.result.textualData, "Фш´¸");
}

TEST(PDFBitStreamTest, DesignatorsInsideAByteRunGovernTheBytesAfterThem) {
    // "AB", a byte run of Shift_JIS (ECI 20), an empty EUC-KR part (30), GB 2312 (29),
    // then three single bytes in Greek (9), Cyrillic (7) and Latin-2 (4).
    PDFContainer container;
    container.codewords = Symbol({1,   901, 927, 20,  246, 877, 166, 106, 797, 927, 30, 927, 29, 415,
                                  537, 357, 329, 194, 927, 9,   225, 927, 7,   242, 927, 4,  172});
    ASSERT_EQ(PDFBitStream::Decode(container), 1);
    EXPECT_EQ(pdf417test::PayloadBytes(container),
              "AB\x93\x5F\xE4\xAA\x83\x65\xF7\xFE\xB0\xF2\xF4\xF6\xE1\xF2\xAC");
    EXPECT_EQ(container.result.textualData, "AB点茗テ齄膀赧αђŹ");
}

TEST(PDFBitStreamTest, BytesOutsideAnyDesignatorAreLatin1UnlessTheyReadAsUtf8) {
    struct Row {
        std::vector<int> data;
        const char* configured;
        const char* text;
    };
    const Row rows[] = {
        {{901, 99, 97, 102, 233}, "", "café"},
        {{901, 99, 97, 102, 195, 169}, "", "café"},
        // Only the bytes before the first designator are guessed.
        {{901, 233, 927, 26, 901, 195, 169}, "", "éé"},
        {{901, 99, 97, 102, 233}, "ISO-8859-7", "cafι"},
        {{901, 99, 97, 102, 195, 169}, "ISO-8859-1", "cafÃ©"},
    };
    for (const Row& row : rows) {
        NSVexilon::Config config;
        config.encodingCharacterSet = row.configured;
        PDFContainer container;
        container.config = &config;
        container.codewords = Symbol(row.data);
        ASSERT_EQ(PDFBitStream::Decode(container), 1) << row.text;
        EXPECT_EQ(container.result.textualData, row.text);
    }
}

TEST(PDFBitStreamTest, Base900GroupsToDecimal) {
    std::string digits;
    EXPECT_EQ(PDFBitStream::DecodeBase900ToBase10({1, 624, 434, 632, 282, 200}, 6, digits), 1);
    EXPECT_EQ(digits, "000213298174000");
    // The largest group: 1 followed by 44 nines fills 15 codewords.
    const std::vector<int> nines{874, 223, 532, 264, 888, 236, 358, 185, 93, 795, 72, 289, 146, 822, 199};
    digits.clear();
    ASSERT_EQ(PDFBitStream::DecodeBase900ToBase10(nines, 15, digits), 1);
    EXPECT_EQ(digits, std::string(44, '9'));
    // Values that do not start with 1 and impossible counts give nothing.
    digits.clear();
    EXPECT_EQ(PDFBitStream::DecodeBase900ToBase10({5}, 1, digits), -1);
    EXPECT_EQ(PDFBitStream::DecodeBase900ToBase10({}, 0, digits), -1);
    EXPECT_EQ(PDFBitStream::DecodeBase900ToBase10(std::vector<int>(17, 1), 17, digits), -1);
    EXPECT_EQ(PDFBitStream::DecodeBase900ToBase10({1, 2}, 3, digits), -1);
    EXPECT_TRUE(digits.empty());
}

TEST(PDFBitStreamTest, CompactionFunctionsStayInsideTheData) {
    // Called at or past the end, each returns without reading.
    const std::vector<VXPDFCodeword> cw = Symbol({1, 2});
    std::string bytes;
    EXPECT_EQ(PDFBitStream::MakeTextCompact(cw, 3, bytes), 3);
    EXPECT_EQ(PDFBitStream::MakeNumericsCompact(cw, 3, bytes), 3);
    EXPECT_EQ(PDFBitStream::MakeBytesCompact(924, cw, 3, bytes), 3);
    EXPECT_EQ(PDFBitStream::MakeBytesCompact(901, cw, 3, bytes), 4);
    EXPECT_EQ(PDFBitStream::MakeBytesCompact(900, cw, 1, bytes), 1);  // not a byte mode
    PDFMetaResult meta;
    EXPECT_EQ(PDFBitStream::DecodeMacroBlock(cw, 2, meta), -1);
    EXPECT_TRUE(bytes.empty());
}

TEST(PDFBitStreamTest, AnyCodewordSequenceEndsWithoutReadingPastTheVector) {
    std::mt19937 rng(417);
    std::uniform_int_distribution<int> value(-1, 940);
    std::uniform_int_distribution<int> mode(900, 928);
    std::uniform_int_distribution<int> length(0, 40);
    for (int trial = 0; trial < 3000; ++trial) {
        const int size = length(rng);
        std::vector<int> values;
        for (int k = 0; k < size; ++k) values.push_back(k % 3 == 0 ? mode(rng) : value(rng));
        if (!values.empty()) values[0] = std::uniform_int_distribution<int>(-2, size + 2)(rng);
        PDFContainer container;
        container.codewords = pdf417test::Codewords(values);
        const int status = PDFBitStream::Decode(container);
        ASSERT_TRUE(status == 1 || status == -1);
        if (status == 1) {
            EXPECT_FALSE(container.result.binaryData.empty());
        }
    }
}

}  // namespace pdf417_bitstream_test
}  // namespace
