/*
 * Feeds hand-built payloads to the header and subfile stages of ParserAAMVA and checks the fields,
 * error texts and warnings they leave behind. The order of the tests follows the parse: guess the
 * file type from the first bytes, read the header, read the designators, then locate the subfiles
 * in the data. Each stage is called directly, so a failure points at one step. The standard
 * layouts have their own readers, while the variant layouts come from DataEncodingStructuresFor
 * and carry their own lengths. The locating tests skip the earlier stages by filling the
 * designators in by hand through Locate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AAMVAPayloads.h"
#include "parsers/ParserAAMVA.h"

using namespace NSVexilon;
using aamvatest::HasWarning;

namespace {

// In order: compliance indicator, data element separator, record separator and segment terminator.
// The failure cases below swap these one at a time and get a different text for each. With them a
// standard 2016 header is 4 + 17 = 21 characters long.
const std::string kSeparators = "@\n\x1e\r";
// Appended where the length of the payload must not decide the result, since anything under 25
// characters is refused before its content counts.
const std::string kPadding(40, 'x');

}  // namespace

// A result of -1 means too short to judge, -2 means the start fits no known header, and values
// from 0 up are file types: 0 for vehicle documents, 1 for 2000 licences, 2 for 2016 licences. The
// first two cases sit on both sides of the length limit: 4 + 20 = 24 characters fail, one more
// passes.
TEST(AAMVAFileType, GuessedFromTheStartOfThePayload) {
    // Version 1 alone does not make a 2000 licence. The same header ending in 0101 gives 1 when
    // DAA follows and 2 when DAQ follows; DAR and DAT count like DAA. The version matters too: DAT
    // under version 01 gives 1, under version 09 it gives 2. An AAMVA file type falls back to 0
    // when the characters in the version position are not digits.
    const struct {
        const char* name;
        std::string payload;
        int expected;
    } cases[] = {
        {"24 characters", kSeparators + "ANSI 636014090102DL0", -1},
        {"25 characters", kSeparators + "ANSI 636014090102DL00", 2},
        {"only @ and LF", "@\nxxANSI 636014090102DL0041", -2},
        {"separators without a file type", kSeparators + "XXXXX636014090102DL0041", -2},
        {"2016 licence", kSeparators + "ANSI 636014090102DL0041" + kPadding, 2},
        {"2000 licence", kSeparators + "ANSI 6360260101DL00290200\nDAAX" + kPadding, 1},
        {"version 1 without a 2000 element", kSeparators + "ANSI 6360260101DL00290200\nDAQX" + kPadding, 2},
        {"version 10, DL one earlier", kSeparators + "ANSI 636026100DL00290200\nDARX" + kPadding, 1},
        {"2006 vehicle", kSeparators + "AAMVA6360000102VH00390100" + kPadding, 0},
        {"AAMVA with a version 1 licence", kSeparators + "AAMVA6360260101DL00290200\nDAAX" + kPadding, 1},
        {"AAMVA, licence without version", kSeparators + "AAMVA63602601DL00270200\nDAAX" + kPadding, 1},
        {"AAMVA, version not digits", kSeparators + "AAMVA636026X101DL00290200\nDAAX" + kPadding, 0},
        {"four-letter ANSI, 2000", "@\n\rANSI6360260101DL00280200\nDATX" + kPadding, 1},
        {"four-letter ANSI, 2016", "@\n\rANSI6360260901DL00280200\nDATX" + kPadding, 2},
        {"leading space", " @\n\x1e\rANSI 6360140901" + std::string("02DL0041") + kPadding, 2},
    };
    // The case name is printed on failure, because the payloads hold control characters that are
    // hard to read in a log.
    for (const auto& c : cases) EXPECT_EQ(ParserAAMVA::PreParseHeader(c.payload), c.expected) << c.name;
}

TEST(AAMVAHeader, Standard2016HeaderIsRead) {
    // After the file type the digits split into 636014, 09, 01 and 02. The x characters lie past
    // the 21 header characters and must not end up in any field.
    const std::string payload = kSeparators + "ANSI 636014090102" + std::string(30, 'x');
    DataEncodingStructure s(DLID2016);
    ASSERT_EQ(ParserAAMVA::ParseHeader(s.header, DLID2016, s.headerLength, payload), 0);
    EXPECT_EQ(s.header.iin, 636014);
    EXPECT_EQ(s.header.avn, 9);
    EXPECT_EQ(s.header.jvn, 1);
    EXPECT_EQ(s.header.ne, 2);
    // The texts keep the leading zeros that the numbers lose, so both forms are checked.
    EXPECT_EQ(s.header.iinText, "636014");
    EXPECT_EQ(s.header.avnText, "09");
    EXPECT_EQ(s.header.jvnText, "01");
    EXPECT_EQ(s.header.neText, "02");
}

// Every failure returns -1; the cause is in errorCode, where -1 stands for length and -2 for
// content. The first payload is 20 characters, one short of the header. Each later one breaks a
// single field, so its text shows which check fired. A space or a minus sign in a number field is
// refused, although a plain integer conversion would take " 9" and "-2". Zero entries consist of
// valid digits but have their own text.
TEST(AAMVAHeader, EachFailureHasItsText) {
    const struct {
        std::string payload;
        const char* error;
        int code;
    } cases[] = {
        {kSeparators + "ANSI 63601409010", "Input length is too short", -1},
        {"#\n\x1e\rANSI 636014090102", "Wrong compliance indicator", -2},
        {"@\r\x1e\rANSI 636014090102", "Wrong data element separator", -2},
        {"@\n\x1c\rANSI 636014090102", "Wrong record separator", -2},
        {"@\n\x1e\nANSI 636014090102", "Wrong segment terminator", -2},
        {kSeparators + "AAMVA636014090102", "Wrong file type", -2},
        {kSeparators + "ANSI 63601A090102", "Wrong issuer identification number", -2},
        {kSeparators + "ANSI 636014 90102", "Wrong AAMVA version number", -2},
        {kSeparators + "ANSI 6360140901-2", "Incorrect number of entries", -2},
        {kSeparators + "ANSI 63601409X102", "Wrong jurisdiction version number", -2},
        {kSeparators + "ANSI 636014090100", "Incorrect value for number of entries", -2},
    };
    for (const auto& c : cases) {
        // A new structure for each case, so that an error left by the previous payload cannot
        // satisfy the checks.
        DataEncodingStructure s(DLID2016);
        EXPECT_EQ(ParserAAMVA::ParseHeader(s.header, DLID2016, s.headerLength, c.payload), -1) << c.error;
        EXPECT_EQ(s.header.errorText, c.error);
        EXPECT_EQ(s.header.errorCode, c.code) << c.error;
    }
    DataEncodingStructure partial(DLID2016);
    ParserAAMVA::ParseHeader(partial.header, DLID2016, 21, kSeparators + "ANSI 63601A090102");
    EXPECT_EQ(partial.header.iinText, "63601");  // the digits before the failure
}

// Success is 0, and only then is the output written. The base is 10, so the leading zeros of
// "0042" do not turn it into an octal 34.
TEST(AAMVAHeader, NumbersConvertWhole) {
    int v = -7;
    EXPECT_EQ(ParserAAMVA::StrToInt(&v, "0042", 10), 0);
    EXPECT_EQ(v, 42);
    // The largest and smallest 32-bit values are refused as well, not just numbers beyond them, so
    // a result equal to either limit cannot occur. The -7 shows that a failed conversion leaves
    // the old value alone.
    for (const char* bad : {"", "12a", "2147483647", "-2147483648", "99999999999"}) {
        v = -7;
        EXPECT_NE(ParserAAMVA::StrToInt(&v, bad, 10), 0) << bad;
        EXPECT_EQ(v, -7) << bad;
    }
}

// Each variant reads its own header layout: the IIN, version, entries and designators.
TEST(AAMVAHeader, VariantLayoutsAreRead) {
    // A field the layout lacks gets a default number and, for the version, an empty text. A
    // missing version becomes 1 for the vehicle and 2000 types and 9 for 2016; a missing
    // jurisdiction version becomes 0. For example, 6360140102 under 2016 variant 2 is IIN 636014,
    // jurisdiction version 1 and 2 entries, with version 9 assumed. Variant 3 reads the same shape
    // as version and entries instead.
    const struct {
        FileType type;
        int variant;
        std::string payload;
        int avn, jvn, ne;
        const char* avnText;
    } cases[] = {
        {NonDLID2006, 4, "@\n\x1c\rAAMVA63600001", 1, 0, 1, ""},
        {NonDLID2006, 6, "@\n\rAAMVA63600002", 1, 0, 2, ""},
        {DLID2000, 6, "@\n\rANSI6360260101", 1, 0, 1, "01"},
        {DLID2000, 9, "@\n\x1c\rAAMVA63602601", 1, 0, 1, ""},
        {DLID2016, 1, "@\n\rANSI 636014080103", 8, 1, 3, "08"},
        {DLID2016, 2, "@\n\x1e\rANSI 6360140102", 9, 1, 2, ""},
        {DLID2016, 3, "@\n\x1e\rANSI 6360140802", 8, 0, 2, "08"},
        {DLID2016, 8, " @\n\x1e\rANSI 636014080102", 8, 1, 2, "08"},
        {DLID2016, 9, "@\n\x1e\rANSI \n636014\n08\n01\n02", 8, 1, 2, "08"},
        {DLID2016, 10, "@\r\n\x1e\r\nANSI 636014080102", 8, 1, 2, "08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.variant));
        // A local copy, because parsing writes the fields and errors into the structure's own
        // header.
        DataEncodingStructure s = DataEncodingStructuresFor(c.type)[c.variant];
        const std::string payload = c.payload + kPadding;
        ASSERT_EQ(ParserAAMVA::ParseHeaderCustom(s.header, c.type, s.headerLayout, s.headerLength, payload), 0)
            << s.header.errorText;
        EXPECT_EQ(s.header.avn, c.avn);
        EXPECT_EQ(s.header.avnText, c.avnText);
        EXPECT_EQ(s.header.jvn, c.jvn);
        EXPECT_EQ(s.header.ne, c.ne);
        // The IIN starts at a different index in each layout, so it is searched for by its first
        // digits instead of being cut at a fixed position.
        EXPECT_EQ(s.header.iinText, c.payload.substr(c.payload.find("636"), 6));
        // Ties the length stored with the layout to the real header: the designators are read from
        // headerLength onwards, so a wrong value would shift them all. The padding is left out of
        // this count.
        EXPECT_EQ(static_cast<int>(c.payload.size()), s.headerLength);
    }
}

// Variant 1 has no record separator and expects the segment terminator as its third character. The
// standard payload has 0x1e there, hence the terminator text.
TEST(AAMVAHeader, VariantFailuresUseTheStandardTexts) {
    DataEncodingStructure noRs = DataEncodingStructuresFor(DLID2016)[1];
    EXPECT_EQ(ParserAAMVA::ParseHeaderCustom(noRs.header, DLID2016, noRs.headerLayout, noRs.headerLength,
                                             kSeparators + "ANSI 636014080102"),
              -1);
    EXPECT_EQ(noRs.header.errorText, "Wrong segment terminator");
    DataEncodingStructure zero = DataEncodingStructuresFor(DLID2016)[1];
    EXPECT_EQ(ParserAAMVA::ParseHeaderCustom(zero.header, DLID2016, zero.headerLayout, zero.headerLength,
                                             "@\n\rANSI 636014080100xx"),
              -1);
    EXPECT_EQ(zero.header.errorText, "Incorrect value for number of entries");
    // Variant 9 puts line breaks between the fields and needs 25 characters; the standard header
    // supplies 21.
    DataEncodingStructure shortInput = DataEncodingStructuresFor(DLID2016)[9];
    EXPECT_EQ(ParserAAMVA::ParseHeaderCustom(shortInput.header, DLID2016, shortInput.headerLayout,
                                             shortInput.headerLength, kSeparators + "ANSI 636014080102"),
              -1);
    EXPECT_EQ(shortInput.header.errorCode, -1);
}

// The file type decides which designators are allowed and what they mean. DL is its own document
// type under 2000, ID is refused there, and the vehicle type refuses DL. A Z followed by a capital
// maps onto a run of types: ZV is 'V' - 'A' = 21 places after JurisdictionSubfileA.
TEST(AAMVADesignator, StandardDesignators) {
    const struct {
        FileType type;
        std::string designator;
        int result;
        int documentType;
        int offset, length;
        const char* error;
    } cases[] = {
        {DLID2016, "DL00410278", 0, DL, 41, 278, ""},
        {DLID2016, "ID00410278", 0, ID, 41, 278, ""},
        {DLID2000, "DL00290100", 0, DL2000, 29, 100, ""},
        {DLID2000, "ID00290100", -1, 0, 0, 0, "Invalid Subfile Header"},
        {NonDLID2006, "VH00390100", 0, VH, 39, 100, ""},
        {NonDLID2006, "OW00390100", 0, OW, 39, 100, ""},
        {NonDLID2006, "DL00390100", -1, 0, 0, 0, "Invalid Subfile Header"},
        {DLID2016, "ZV03190042", 0, JurisdictionSubfileA + ('V' - 'A'), 319, 42, ""},
        {DLID2016, "Zv03190042", -1, 0, 0, 0, "Invalid Subfile Header"},
        {DLID2016, "DL0 410278", -1, 0, 0, 0, "Invalid Subfile Header"},
        {DLID2016, "DL004102x8", -1, 0, 41, 0, "Invalid Subfile Designator Length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.designator);
        const std::string payload = "0123" + c.designator;
        AAMVASubFile sub;
        // The third argument is the index just past the designator, not its start: four filler
        // characters plus ten make 14.
        EXPECT_EQ(ParserAAMVA::ParseSubfile(sub, c.type, 14, payload), c.result);
        EXPECT_EQ(sub.errorText, c.error);
        if (c.result == 0) {
            EXPECT_EQ(sub.documentType, c.documentType);
            EXPECT_EQ(sub.typeText, c.designator.substr(0, 2));
            EXPECT_EQ(sub.offsetText, c.designator.substr(2, 4));
            EXPECT_EQ(sub.lengthText, c.designator.substr(6, 4));
        } else {
            EXPECT_EQ(sub.errorCode, -2);
        }
        // Checked on failure too. A bad offset leaves both numbers at 0, while a bad length keeps
        // the offset already read, as with 41 and 0 in the last case.
        EXPECT_EQ(sub.offset, c.offset);
        EXPECT_EQ(sub.length, c.length);
    }
    AAMVASubFile past;
    // The end index 15 lies one past the 14 characters, which is a length error (-1) and not a
    // content error (-2).
    EXPECT_EQ(ParserAAMVA::ParseSubfile(past, DLID2016, 15, "0123DL00410278"), -1);
    EXPECT_EQ(past.errorText, "Input too short");
    EXPECT_EQ(past.errorCode, -1);
}

// Custom designators differ in width: 10 characters when padded with spaces, 11 with the extra
// length digit, 13 with a line break after each field.
TEST(AAMVADesignator, CustomDesignators) {
    const struct {
        FileType type;
        int variant;
        std::string designator;
        int offset, length;
    } cases[] = {
        {DLID2000, 9, "DL  28 204", 28, 204},     // spaces instead of leading zeros
        {DLID2016, 5, "DL0041 0278", 41, 278},    // a fifth length digit, skipped
        {DLID2016, 5, "DL004100278", 41, 278},
        {DLID2016, 9, "DL\n0041\n0278\n", 41, 278},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.designator);
        DataEncodingStructure s = DataEncodingStructuresFor(c.type)[c.variant];
        ASSERT_EQ(static_cast<int>(c.designator.size()), s.designatorLength);
        // Text on both sides shows that the fields are cut by position and that nothing of the
        // tail slips into the length.
        const std::string payload = "01234" + c.designator + "tail";
        AAMVASubFile sub;
        ASSERT_EQ(ParserAAMVA::ParseSubfileCustom(s, sub, c.type, s.designatorLayout,
                                                  5 + s.designatorLength, payload),
                  0)
            << sub.errorText;
        EXPECT_EQ(sub.typeText, "DL");
        EXPECT_EQ(sub.offset, c.offset);
        EXPECT_EQ(sub.length, c.length);
    }
    // A bad length digit gives the general header text here, unlike the standard reader, which has
    // a separate text for it. The second call then asks for 12 characters where 11 exist.
    DataEncodingStructure s = DataEncodingStructuresFor(DLID2016)[5];
    AAMVASubFile sub;
    EXPECT_EQ(ParserAAMVA::ParseSubfileCustom(s, sub, DLID2016, s.designatorLayout, 11, "DL0041 02x8"), -1);
    EXPECT_EQ(sub.errorText, "Invalid Subfile Header");
    EXPECT_EQ(ParserAAMVA::ParseSubfileCustom(s, sub, DLID2016, s.designatorLayout, 12, "DL0041 0278"), -1);
    EXPECT_EQ(sub.errorText, "Input too short");
}

// The second argument is the start of the designator. Ten characters must fit from there, so 2 +
// 10 = 12 passes for a payload of 12 and fails for 11; a negative start is refused.
TEST(AAMVADesignator, PreParseNeedsTwoCapitalsAndEightDigits) {
    EXPECT_EQ(ParserAAMVA::PreParseSubfile("xxZC03100012", 2), 0);
    EXPECT_EQ(ParserAAMVA::PreParseSubfile("xxZc03100012", 2), -1);
    EXPECT_EQ(ParserAAMVA::PreParseSubfile("xxZC0310001", 2), -1);  // would run past the end
    EXPECT_EQ(ParserAAMVA::PreParseSubfile("xxZC0310 012", 2), -1);
    EXPECT_EQ(ParserAAMVA::PreParseSubfile("ZC03100012", -1), -1);
}

namespace {

// A 2016 structure with designators already read, and a payload whose data (after the
// header and designators, which LocateSubfiles does not read) is given.
struct Located {
    DataEncodingStructure s{DLID2016};
    std::string payload;
    int result = 0;
};

// Fills in type, offset and length as the designator reader would have left them, then builds a
// payload to match. The pairs hold the claimed offset and length, which may be wrong on purpose.
Located Locate(const std::vector<std::pair<std::string, std::pair<int, int>>>& designators, const std::string& data,
               bool terminatorsSuffice = true) {
    Located l;
    for (const auto& d : designators) {
        AAMVASubFile& sub = l.s.subfiles[l.s.subfileCount++];
        sub.typeText = d.first;
        sub.offset = d.second.first;
        sub.length = d.second.second;
    }
    // The true start of the data: 21 + 10 per designator, so 31, 41 or 51 in the tests below.
    // Their expected offsets rest on these numbers.
    const int start = l.s.headerLength + l.s.subfileCount * l.s.designatorLength;
    l.payload = std::string(static_cast<size_t>(start), '#') + data;
    const char* text = l.payload.c_str();
    // The second pointer addresses the last byte itself, not the one after it. The two characters
    // are the element separator and the segment terminator.
    l.result = ParserAAMVA::LocateSubfiles(l.s, text + start, text + l.payload.size() - 1,
                                           static_cast<int>(l.payload.size()), '\n', '\r', terminatorsSuffice);
    return l;
}

}  // namespace

// The claimed length 300 gives way to the 21 bytes up to the end of the payload. The offset was
// right, so one warning remains, and the subfile refers to it by its index in the structure's
// list.
TEST(AAMVALocate, OneSubfileTakesTheRestOfThePayload) {
    Located l = Locate({{"DL", {31, 300}}}, "DLDAQ12345678\nDCSDOE\r");
    EXPECT_EQ(l.result, 0);
    EXPECT_TRUE(l.s.subfiles[0].present);
    EXPECT_EQ(l.s.subfiles[0].offset, 31);
    EXPECT_EQ(l.s.subfiles[0].length, static_cast<int>(l.payload.size()) - 31);
    EXPECT_EQ(l.s.warnings, std::vector<std::string>{"Incorrect Subfile Length"});
    EXPECT_EQ(l.s.subfiles[0].warningCount, 1);
    EXPECT_EQ(l.s.subfiles[0].warningIndices[0], 0);
}

// A separator in place of the type is accepted with result 1, and the offset moves past it from 31
// to 32. Other data fails with -3, and four bytes are too few to look at, which gives -1.
TEST(AAMVALocate, DataWithoutSubfileType) {
    Located afterSeparator = Locate({{"DL", {31, 22}}}, "\nDAQ12345678\nDCSDOE\r");
    EXPECT_EQ(afterSeparator.result, 1);
    EXPECT_EQ(afterSeparator.s.subfiles[0].offset, 32);
    EXPECT_TRUE(HasWarning(afterSeparator.s, "Subile offset is incorrect"));

    Located digits = Locate({{"DL", {31, 22}}}, "42DAQ12345678\r");
    EXPECT_EQ(digits.result, -1);
    EXPECT_EQ(digits.s.errorCode, -3);
    EXPECT_EQ(digits.s.errorText, "The data after the Header and SubfileDesignator(s) doesn't match any Subfile Type");
    EXPECT_FALSE(digits.s.subfiles[0].present);

    Located tiny = Locate({{"DL", {31, 4}}}, "DLDA");
    EXPECT_EQ(tiny.result, -1);
    EXPECT_EQ(tiny.s.errorCode, -1);
    EXPECT_EQ(tiny.s.errorText, "Length too short for first Subfile");
}

TEST(AAMVALocate, FurtherSubfilesFoundByType) {
    // Designator offsets are wrong; the types after the terminators give the true ones.
    const std::string data = "DLDAQ1\nDCSDOE\rZCZCAX\r";
    // DL fills 7 + 7 = 14 bytes from 41, so ZC really starts at 55 and not at the claimed 50. Both
    // lengths agree with the true offsets, which leaves a single warning.
    Located l = Locate({{"DL", {41, 14}}, {"ZC", {50, 7}}}, data);
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.s.subfiles[1].offset, 41 + 14);
    EXPECT_EQ(l.s.subfiles[1].length, 7);
    EXPECT_EQ(l.s.subfiles[0].length, 14);
    EXPECT_EQ(l.s.warnings, std::vector<std::string>{"Subile offset is incorrect"});
    EXPECT_EQ(l.s.subfiles[1].warningCount, 1);

    // Without enough terminators the data element separator marks the subfile.
    Located bySeparator = Locate({{"DL", {41, 14}}, {"ZC", {55, 7}}}, "DLDAQ1\nDCSDOE\nZCZCAX\r", false);
    EXPECT_EQ(bySeparator.s.subfiles[1].offset, 55);
    EXPECT_TRUE(bySeparator.s.warnings.empty());
}

// The search finds ZC at 65 and ZD at 58, the reverse of the designators. Entries are sorted by
// the offsets found, because each length is the distance to the next start: 65 - 58 = 7, then 72 -
// 65 = 7.
TEST(AAMVALocate, ReversedSubfilesAreSorted) {
    const std::string data = "DLDAQ1\rZDZDAY\rZCZCAX\r";  // ZD before ZC
    Located l = Locate({{"DL", {51, 7}}, {"ZC", {58, 7}}, {"ZD", {65, 7}}}, data);
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.s.subfiles[1].typeText, "ZD");
    EXPECT_EQ(l.s.subfiles[2].typeText, "ZC");
    EXPECT_EQ(l.s.subfiles[1].offset, 58);
    EXPECT_EQ(l.s.subfiles[2].offset, 65);
    EXPECT_EQ(l.s.subfiles[1].length, 7);
    EXPECT_EQ(l.s.subfiles[2].length, 7);
    EXPECT_TRUE(HasWarning(l.s, "Incorrect order of subfiles"));
}

// Both ZC entries land on offset 58. Equal offsets count as wrong order too; the distance between
// them gives length 0 for one, and the other takes the remaining 14 bytes, including the second
// occurrence.
TEST(AAMVALocate, RepeatedTypeFindsTheFirstOccurrence) {
    const std::string data = "DLDAQ1\rZCZCAX\rZCZCBY\r";
    Located l = Locate({{"DL", {51, 7}}, {"ZC", {58, 7}}, {"ZC", {65, 7}}}, data);
    EXPECT_EQ(l.s.subfiles[1].offset, 58);
    EXPECT_EQ(l.s.subfiles[2].offset, 58);
    EXPECT_TRUE(HasWarning(l.s, "Incorrect order of subfiles"));
    EXPECT_EQ(l.s.subfiles[1].length, 0);
    EXPECT_EQ(l.s.subfiles[2].length, static_cast<int>(l.payload.size()) - 58);
}

// A type that is not found costs a warning, not the parse: the result stays 0 and only present
// tells the entries apart.
TEST(AAMVALocate, MissingSubfileKeepsItsDesignator) {
    Located l = Locate({{"DL", {41, 7}}, {"ZC", {9000, 7}}}, "DLDAQ1\nDCSDOE\r");
    EXPECT_EQ(l.result, 0);
    EXPECT_FALSE(l.s.subfiles[1].present);
    EXPECT_EQ(l.s.subfiles[1].offset, 9000);
    EXPECT_TRUE(HasWarning(l.s, "Subfiles are missing"));
    // The first subfile's length reaches the missing one's designator offset; the driver
    // clamps what it reads to the payload.
    EXPECT_EQ(l.s.subfiles[0].length, 9000 - 41);
}

TEST(AAMVALocate, SearchRunsPastAZeroByte) {
    // A zero byte is data: the next subfile is found after it.
    std::string data = "DLDAQ1\nDCS";
    // Appended as a single character, since a literal with a zero byte inside would be cut off
    // there on its way into the string. It makes DL 12 bytes long and puts ZC at 41 + 12 = 53.
    data += '\0';
    data += "\rZCZCAX\r";
    Located l = Locate({{"DL", {41, 12}}, {"ZC", {53, 7}}}, data);
    EXPECT_EQ(l.result, 0);
    EXPECT_TRUE(l.s.subfiles[1].present);
    EXPECT_EQ(l.s.subfiles[1].offset, 53);
    EXPECT_EQ(l.s.subfiles[0].length, 12);
    EXPECT_TRUE(l.s.warnings.empty());
}
