/*
 * Pins the header layouts that DataEncodingStructuresFor hands out for three file types, and the
 * limit on warnings that one structure may collect. The expected layouts stand in one flat array,
 * and the first test walks it in step with the returned vectors, so both must keep the same order.
 * Later tests index those vectors by variant number, which works because the first test shows that
 * a variant equals its position. No input is parsed here; the structures are examined as they are
 * handed out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parsers/AAMVARecords.h"

using namespace NSVexilon;

namespace {

// One expected row. Its fields hang together: in the 2016 group the standard header is 21 long, 20
// without the record separator and 19 without the AVN or the JVN, so changing one field can call
// for a matching change in headerLength.
struct Layout {
    FileType fileType;
    int variant;
    // Zero marks a header that has no record separator; the gap test below pairs it with
    // hasRecordSeparator 0 for variant 1 of 2016.
    char recordSeparator;
    const char* fileTypeText;
    int headerLength;
    int designatorLength;
    // Only the beginning of the description is compared. The trailing space in "Custom dynamic
    // header 1 " keeps that row from matching the descriptions of variants 10 to 12.
    const char* descriptionStart;
};

// The structures of each file type in the order they are tried.
const Layout kLayouts[] = {
    {NonDLID2006, 0, 0x1E, "AAMVA", 19, 10, "AAMVA 2006 non-DL/ID MVA standard-compliant data"},
    {NonDLID2006, 1, 0, "AAMVA", 18, 10, "Custom dynamic header 1 Missing RS"},
    {NonDLID2006, 2, 0x1C, "AAMVA", 19, 10, "Custom dynamic header 2 Altered RS value [0x1C]"},
    {NonDLID2006, 3, 0x09, "AAMVA", 19, 10, "Custom dynamic header 3 Altered RS value [0x09]"},
    {NonDLID2006, 4, 0x1C, "AAMVA", 17, 10, "Custom dynamic header 4 "},
    {NonDLID2006, 5, 0x09, "AAMVA", 17, 10, "Custom dynamic header 5 "},
    {NonDLID2006, 6, 0, "AAMVA", 16, 10, "Custom dynamic header 6 Missing RS [0x1E] and Missing AVN"},
    {NonDLID2006, 7, 0x1E, "AAMVA", 17, 10, "Custom dynamic header 7 Missing AVN"},
    {DLID2000, 0, 0x1E, "ANSI ", 19, 10, "AAMVA 2000 DL/ID standard-compliant data"},
    {DLID2000, 1, 0, "ANSI ", 18, 10, "Custom dynamic header 1 "},
    {DLID2000, 2, 0x1E, "ANSI ", 19, 10, "Custom dynamic header 2 MS DLs with 4B FT"},
    {DLID2000, 3, 0x1E, "AAMVA", 19, 10, "Custom dynamic header 3 "},
    {DLID2000, 4, 0x1C, "AAMVA", 17, 10, "Custom dynamic header 4 "},
    {DLID2000, 5, 0x1E, "AAMVA", 17, 10, "Custom dynamic header 5 "},
    {DLID2000, 6, 0, "ANSI", 17, 10, "Custom dynamic header 6 "},
    {DLID2000, 7, 0, "AAMVA", 18, 10, "Custom dynamic header 7 "},
    {DLID2000, 8, 0, "AAMVA", 16, 10, "Custom dynamic header 8 "},
    {DLID2000, 9, 0x1C, "AAMVA", 17, 10, "Custom dynamic header 9 "},
    {DLID2000, 10, 0x1C, "AAMVA", 19, 10, "Custom dynamic header 10 "},
    {DLID2000, 11, 0x1C, "ANSI ", 19, 10, "Custom dynamic header 11 "},
    {DLID2000, 12, 0x1C, "ANSI ", 19, 10, "Custom dynamic header 12 "},
    {DLID2016, 0, 0x1E, "ANSI ", 21, 10, "AAMVA 2016 DL/ID standard-compliant data"},
    {DLID2016, 1, 0, "ANSI ", 20, 10, "Custom dynamic header 1 "},
    {DLID2016, 2, 0x1E, "ANSI ", 19, 10, "Custom dynamic header 2 Missing AVN"},
    {DLID2016, 3, 0x1E, "ANSI ", 19, 10, "Custom dynamic header 3 Missing JVN"},
    {DLID2016, 4, 0x1C, "ANSI ", 21, 10, "Custom dynamic header 4 "},
    {DLID2016, 5, 0x1E, "ANSI ", 21, 11, "Custom dynamic header 5 SC DLs"},
    {DLID2016, 6, 0, "ANSI ", 20, 11, "Custom dynamic header 6 "},
    {DLID2016, 7, 0, "ANSI ", 18, 10, "Custom dynamic header 7 "},
    {DLID2016, 8, 0x1E, "ANSI ", 22, 10, "Custom dynamic header 8 Extra space"},
    {DLID2016, 9, 0x1E, "ANSI ", 25, 13, "Custom dynamic header 9 Extra delimiter"},
    {DLID2016, 10, 0x1E, "ANSI ", 23, 10, "Custom dynamic header 10 Using CRLF"},
};

}  // namespace

TEST(AAMVAStructures, EveryLayoutInTheOrderTried) {
    // Indexed by the FileType value itself, so the enumerators must keep the values 0, 1 and 2 in
    // this order. The sum 8 + 13 + 11 = 32 is the number of rows in kLayouts.
    const size_t counts[3] = {8, 13, 11};
    size_t row = 0;
    for (FileType type : {NonDLID2006, DLID2000, DLID2016}) {
        const std::vector<DataEncodingStructure> structures = DataEncodingStructuresFor(type);
        // This has to stop the test: with more structures than expected, row would run past the
        // end of kLayouts in the loop below.
        ASSERT_EQ(structures.size(), counts[type]);
        for (const DataEncodingStructure& s : structures) {
            const Layout& l = kLayouts[row++];
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(l.variant));
            EXPECT_EQ(s.fileType, l.fileType);
            EXPECT_EQ(s.variant, l.variant);
            EXPECT_EQ(s.header.recordSeparator, l.recordSeparator);
            EXPECT_EQ(s.header.fileType, l.fileTypeText);
            EXPECT_EQ(s.headerLength, l.headerLength);
            EXPECT_EQ(s.designatorLength, l.designatorLength);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(s.description.rfind(l.descriptionStart, 0), 0u) << s.description;
            EXPECT_EQ(s.header.complianceIndicator, '@');
            EXPECT_EQ(s.header.dataElementSeparator, '\n');
            EXPECT_EQ(s.header.segmentTerminator, '\r');
            EXPECT_EQ(s.subfileCount, 0);
            EXPECT_EQ(s.errorCode, 0);
            EXPECT_TRUE(s.warnings.empty());
        }
    }
    // Notices rows added to kLayouts that no structure was compared with.
    EXPECT_EQ(row, std::size(kLayouts));
}

// A layout whose header lacks the AVN supplies the number itself: 1 in the 2006 and 2000 variants
// checked here, 9 in the 2016 ones. Variant 3 of 2016 lacks the JVN instead, so its avn stays 0.
TEST(AAMVAStructures, MissingVersionIsPreset) {
    const std::vector<DataEncodingStructure> v2006 = DataEncodingStructuresFor(NonDLID2006);
    const std::vector<DataEncodingStructure> v2000 = DataEncodingStructuresFor(DLID2000);
    const std::vector<DataEncodingStructure> v2016 = DataEncodingStructuresFor(DLID2016);
    EXPECT_EQ(v2006[0].header.avn, 0);
    EXPECT_EQ(v2006[4].header.avn, 1);
    EXPECT_EQ(v2006[6].header.avn, 1);
    EXPECT_EQ(v2000[9].header.avn, 1);
    EXPECT_EQ(v2000[10].header.avn, 0);
    EXPECT_EQ(v2016[2].header.avn, 9);
    EXPECT_EQ(v2016[7].header.avn, 9);
    EXPECT_EQ(v2016[3].header.avn, 0);
    // Only the number is preset; the text stays empty because no header characters stand behind
    // it.
    EXPECT_TRUE(v2016[2].header.avnText.empty());
}

TEST(AAMVAStructures, GapsOfTheOddLayouts) {
    const std::vector<DataEncodingStructure> v2000 = DataEncodingStructuresFor(DLID2000);
    // The ten characters split into 2 for "DL", a gap of 2, 2 for the offset, a gap of 1 and 3 for
    // the length, which adds up to designatorLength 10.
    const AAMVASubFileDynamic& padded = v2000[9].designatorLayout;  // "DL  28 204"
    EXPECT_EQ(padded.gapBeforeOffset, 2);
    EXPECT_EQ(padded.offsetWidth, 2);
    EXPECT_EQ(padded.gapBeforeLength, 1);
    EXPECT_EQ(padded.lengthWidth, 3);
    EXPECT_EQ(v2000[9].headerLayout.avnWidth, 0);

    const std::vector<DataEncodingStructure> v2016 = DataEncodingStructuresFor(DLID2016);
    const DataEncodingStructure& suffixes = v2016[9];
    // The gap totals account for the lengths in kLayouts: 21 + 4 = 25 for the header and 10 + 3 =
    // 13 for the designator.
    EXPECT_EQ(suffixes.headerGapTotal, 4);
    EXPECT_EQ(suffixes.designatorGapTotal, 3);
    EXPECT_EQ(suffixes.headerLayout.gapBeforeIIN, 1);
    EXPECT_EQ(suffixes.headerLayout.gapAfterFileType, 1);  // the gap after an item is the gap before the next
    EXPECT_EQ(suffixes.headerLayout.gapAfterNE, 0);
    EXPECT_EQ(suffixes.designatorLayout.gapAfterLength, 1);
    const DataEncodingStructure& crlf = v2016[10];
    // The first two checks see one gap from both sides. With the gap before the file type it makes
    // 21 + 2 = 23, the header length of variant 10.
    EXPECT_EQ(crlf.headerLayout.gapBeforeDataElementSeparator, 1);
    EXPECT_EQ(crlf.headerLayout.gapAfterComplianceIndicator, 1);
    EXPECT_EQ(crlf.headerLayout.gapBeforeFileType, 1);
    EXPECT_EQ(v2016[1].headerLayout.hasRecordSeparator, 0);
    EXPECT_EQ(v2016[3].headerLayout.jvnWidth, 0);
}

// AddWarning returns false while the structure remains usable and true once it is rejected. The
// warning that crosses the limit is still stored, so 36 entries remain and the newest is last.
TEST(AAMVAStructures, ThirtySixthWarningRejects) {
    DataEncodingStructure s(DLID2016);
    for (int i = 1; i <= 35; ++i) ASSERT_FALSE(s.AddWarning("Incorrect Subfile Length", true)) << i;
    EXPECT_EQ(s.errorCode, 0);
    EXPECT_TRUE(s.errorText.empty());
    EXPECT_TRUE(s.AddWarning(std::string("Subfiles are missing"), true));
    EXPECT_EQ(s.errorCode, -9);
    EXPECT_EQ(s.errorText, "Too many warnings");
    EXPECT_EQ(s.warnings.size(), 36u);
    EXPECT_EQ(s.warnings.back(), "Subfiles are missing");
}
