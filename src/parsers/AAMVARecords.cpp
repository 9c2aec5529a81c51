/*
 * Builds the candidate readings of an AAMVA payload header: one standard structure per file type,
 * followed by numbered variants that move, widen or drop single items. Each constructor turns its
 * few parameters into separators, gaps and widths and sets the matching header and designator
 * lengths, so layout and lengths have to be changed together. DataEncodingStructuresFor returns
 * the candidates in the order of trial. A structure also collects the warnings of its own parse
 * through AddWarning, until their number turns into an error.
 */
#include "parsers/AAMVARecords.h"

namespace NSVexilon {

// Indexed by DocumentType, so the order is fixed. DL stands twice, for DL2000 (7) and DL (8),
// which means that the two letters alone do not determine the type.
const char* const AAMVAConst::subfileTypeNames[kDocumentTypeCount] = {"TD", "RG", "MC", "IR", "VS",
                                                                      "OW", "VH", "DL", "DL", "ID"};
// The newline is part of each key, so a plain search hits the ID only directly after a line break
// and not in the middle of a line.
const char* const AAMVAConst::DL1Kyes[4] = {"\nDAA", "\nDAR", "\nDAS", "\nDAT"};
// The IR table has a row for RAP but none for VBC; VBC is the axle row of the VH and RG tables.
const char* const AAMVAConst::IR_ALT_K_FIELD_KEY = "VBC";

namespace {

constexpr char kRS = 0x1E;
constexpr char kFS = 0x1C;  // the altered record separator of some issuers
constexpr char kTab = 0x09;
// Marks a missing separator: SetSeparators then clears hasRecordSeparator, and the header counts
// one character less.
constexpr char kNone = 0;

struct StandardLayout {
    // Characters from the '@' to the end of the NE: four separators, file type 5, IIN 6, AVN 2 and
    // NE 2 make 19. The 2016 layout adds a JVN of 2, hence 21.
    int headerLength;
    const char* fileTypeText;
    const char* description;
};

// Indexed by the FileType value, so the entries have to keep the order of that enum.
constexpr StandardLayout kStandard[3] = {
    {19, "AAMVA", "AAMVA 2006 non-DL/ID MVA standard-compliant data"},
    {19, "ANSI ", "AAMVA 2000 DL/ID standard-compliant data"},
    {21, "ANSI ", "AAMVA 2016 DL/ID standard-compliant data"},
};

// Each trailing gap equals the leading gap of the item after it; none follows the NE.
void SetTrailingGaps(AAMVAFileHeaderDynamic& l) {
    // One gap is held twice, behind one item and in front of the next. The leading gaps must
    // therefore be final before this runs, or the copies keep their old values.
    l.gapAfterComplianceIndicator = l.gapBeforeDataElementSeparator;
    l.gapAfterDataElementSeparator = l.gapBeforeRecordSeparator;
    l.gapAfterRecordSeparator = l.gapBeforeSegmentTerminator;
    l.gapAfterSegmentTerminator = l.gapBeforeFileType;
    l.gapAfterFileType = l.gapBeforeIIN;
    l.gapAfterIIN = l.gapBeforeAVN;
    l.gapAfterAVN = l.gapBeforeJVN;
    l.gapAfterJVN = l.gapBeforeNE;
    l.gapAfterNE = 0;
}

// Adds the leading gaps alone. The trailing ones are copies made by SetTrailingGaps, and including
// them would count the same characters twice.
int HeaderGapTotal(const AAMVAFileHeaderDynamic& l) {
    return l.gapBeforeComplianceIndicator + l.gapBeforeDataElementSeparator + l.gapBeforeRecordSeparator +
           l.gapBeforeSegmentTerminator + l.gapBeforeFileType + l.gapBeforeIIN + l.gapBeforeAVN +
           l.gapBeforeJVN + l.gapBeforeNE;
}

// The two inner gaps are stored on both of their neighbours, as in the header; gapBeforeType keeps
// its default of 0.
void SetDesignatorGaps(AAMVASubFileDynamic& d, int typeToOffset, int offsetToLength, int afterLength) {
    d.gapBeforeOffset = d.gapAfterType = typeToOffset;
    d.gapBeforeLength = d.gapAfterOffset = offsetToLength;
    d.gapAfterLength = afterLength;
}

}  // namespace

// Shared by all constructors. The file type's width follows from its text, so "ANSI " takes five
// characters and "ANSI" four.
void DataEncodingStructure::SetSeparators(char recordSeparator, const std::string& fileTypeText) {
    header.complianceIndicator = '@';
    header.dataElementSeparator = '\n';
    header.recordSeparator = recordSeparator;
    header.segmentTerminator = '\r';
    header.fileType = fileTypeText;
    headerLayout.hasRecordSeparator = recordSeparator != 0 ? 1 : 0;
    headerLayout.fileTypeWidth = static_cast<int32_t>(fileTypeText.size());
    designatorLayout.typeWidth = 2;
}

// What is not set here comes from the member defaults: variant 0, no gaps, IIN 6, AVN 2 and NE 2
// wide, and a designator of 2 + 4 + 4 = 10 characters.
DataEncodingStructure::DataEncodingStructure(FileType type) : fileType(type) {
    const StandardLayout& s = kStandard[type == DLID2016 ? 2 : type == DLID2000 ? 1 : 0];
    description = s.description;
    headerLength = s.headerLength;
    SetSeparators(kRS, s.fileTypeText);
    headerLayout.jvnWidth = type == DLID2016 ? 2 : 0;
}

// The number of arguments selects the layout of a variant: 6 make a 2006 structure, 10 a 2000 one
// and 17 a 2016 one.
DataEncodingStructure::DataEncodingStructure(int variantNumber, const std::string& text, char recordSeparator,
                                             const std::string& fileTypeText, int avnWidth, int neWidth)
    : variant(variantNumber), description(text), fileType(NonDLID2006) {
    SetSeparators(recordSeparator, fileTypeText);
    headerLayout.avnWidth = avnWidth;
    headerLayout.neWidth = neWidth;
    SetTrailingGaps(headerLayout);
    // The 9 covers '@', line feed, carriage return and the six-digit IIN. Variant 1, without a
    // record separator, has 9 + 0 + 5 + 2 + 2 = 18 characters; variant 7, with the separator but
    // no AVN, has 9 + 1 + 5 + 0 + 2 = 17.
    headerLength = 9 + (recordSeparator != 0 ? 1 : 0) + static_cast<int>(fileTypeText.size()) + avnWidth + neWidth;
    designatorLength = 10;
    // Without an AVN in the header there is no version to read, so it is preset.
    if (avnWidth == 0) header.avn = 1;
}

DataEncodingStructure::DataEncodingStructure(int variantNumber, const std::string& text, char recordSeparator,
                                             const std::string& fileTypeText, int gapBeforeIIN, int avnWidth,
                                             int gapTypeToOffset, int offsetWidth, int gapOffsetToLength,
                                             int lengthWidth)
    : variant(variantNumber), description(text), fileType(DLID2000) {
    SetSeparators(recordSeparator, fileTypeText);
    headerLayout.gapBeforeIIN = gapBeforeIIN;
    headerLayout.avnWidth = avnWidth;
    SetTrailingGaps(headerLayout);
    headerGapTotal = HeaderGapTotal(headerLayout);
    // The 11 is the 9 of the 2006 variants plus the NE, whose width of 2 is not a parameter here.
    // Variant 6 has neither record separator nor the space in its file type: 11 + 0 + 4 + 0 + 2 =
    // 17.
    headerLength = 11 + (recordSeparator != 0 ? 1 : 0) + static_cast<int>(fileTypeText.size()) + gapBeforeIIN + avnWidth;
    SetDesignatorGaps(designatorLayout, gapTypeToOffset, gapOffsetToLength, 0);
    designatorLayout.offsetWidth = offsetWidth;
    designatorLayout.lengthWidth = lengthWidth;
    designatorGapTotal = gapTypeToOffset + gapOffsetToLength;
    // Variant 9 reads "DL  28 204" as type 2, gap 2, offset 2, gap 1 and length 3. That makes 10
    // characters, the standard size, although the items sit elsewhere in it.
    designatorLength = 2 + gapTypeToOffset + gapOffsetToLength + offsetWidth + lengthWidth;
    if (avnWidth == 0) header.avn = 1;
}

DataEncodingStructure::DataEncodingStructure(int variantNumber, const std::string& text,
                                             int gapBeforeComplianceIndicator, int gapBeforeDataElementSeparator,
                                             char recordSeparator, int gapBeforeFileType,
                                             const std::string& fileTypeText, int gapBeforeIIN, int gapBeforeAVN,
                                             int avnWidth, int gapBeforeJVN, int jvnWidth, int gapBeforeNE,
                                             int gapTypeToOffset, int offsetWidth, int gapOffsetToLength,
                                             int gapAfterLength)
    : variant(variantNumber), description(text), fileType(DLID2016) {
    SetSeparators(recordSeparator, fileTypeText);
    AAMVAFileHeaderDynamic& l = headerLayout;
    l.gapBeforeComplianceIndicator = gapBeforeComplianceIndicator;
    l.gapBeforeDataElementSeparator = gapBeforeDataElementSeparator;
    l.gapBeforeFileType = gapBeforeFileType;
    l.gapBeforeIIN = gapBeforeIIN;
    l.gapBeforeAVN = gapBeforeAVN;
    l.avnWidth = avnWidth;
    l.gapBeforeJVN = gapBeforeJVN;
    l.jvnWidth = jvnWidth;
    l.gapBeforeNE = gapBeforeNE;
    // Has to follow the last assignment of a leading gap and precede nothing but the sums, which
    // read the leading gaps only.
    SetTrailingGaps(l);
    headerGapTotal = HeaderGapTotal(l);
    // Variant 9 has gaps before IIN, AVN, JVN and NE, so its header takes 11 + 4 + 1 + 5 + 2 + 2 =
    // 25 characters. Variant 10 has two gaps and takes 23.
    headerLength = 11 + headerGapTotal + (recordSeparator != 0 ? 1 : 0) + static_cast<int>(fileTypeText.size()) +
                   avnWidth + jvnWidth;
    SetDesignatorGaps(designatorLayout, gapTypeToOffset, gapOffsetToLength, gapAfterLength);
    designatorLayout.offsetWidth = offsetWidth;
    // The length is read as four characters in each 2016 variant. Variants 5 and 6, whose
    // documents write five, skip the extra leading 0 as a gap of 1 behind the offset.
    designatorLayout.lengthWidth = 4;
    designatorGapTotal = gapTypeToOffset + gapOffsetToLength + gapAfterLength;
    // The 6 is the type (2) plus the length (4). Variant 5 gives 6 + 1 + 4 = 11, variant 9 gives 6
    // + 3 + 4 = 13.
    designatorLength = 6 + designatorGapTotal + offsetWidth;
    // The preset is 9 here and 1 in the other two layouts; 9 is the highest version that the
    // licence rows of the element tables name.
    if (avnWidth == 0) header.avn = 9;
}

// The text is stored before the count is checked, so the 36th warning is kept too and is the first
// to return true. The newest warning has the index warnings.size() - 1.
bool DataEncodingStructure::AddWarning(const std::string& text, bool flag) {
    (void)flag;
    warnings.push_back(text);
    if (static_cast<int>(warnings.size()) <= kMaxWarnings) return false;
    errorText = "Too many warnings";
    errorCode = -9;
    return true;
}

bool DataEncodingStructure::AddWarning(const char* text, bool flag) {
    // A null pointer becomes an empty warning. The explicit std::string selects the other
    // overload; handing the pointer on would call this one again.
    return AddWarning(std::string(text != nullptr ? text : ""), flag);
}

// Header layouts seen on issued documents that depart from the standard, in the order in
// which they are tried. The descriptions are kept for diagnosis only.
std::vector<DataEncodingStructure> DataEncodingStructuresFor(FileType fileType) {
    std::vector<DataEncodingStructure> s;
    // Room for the longest list, the 2000 one with its standard structure and 12 variants, so that
    // no structure is moved while the list grows.
    s.reserve(13);
    // With the standard structure in front, variant n stands at index n.
    s.emplace_back(fileType);
    switch (fileType) {
        case NonDLID2006:
            // The two numbers at the end are the widths of AVN and NE; an AVN width of 0 means
            // that the item is absent.
            s.emplace_back(1, "Custom dynamic header 1 Missing RS [0x1E]", kNone, "AAMVA", 2, 2);
            s.emplace_back(2, "Custom dynamic header 2 Altered RS value [0x1C] instead of [0x1E]", kFS, "AAMVA", 2, 2);
            s.emplace_back(3, "Custom dynamic header 3 Altered RS value [0x09] (horizontal tab) instead of [0x1E]",
                           kTab, "AAMVA", 2, 2);
            s.emplace_back(4,
                           "Custom dynamic header 4 Altered RS value [0x1C] instead of [0x1E] and Missing AVN",
                           kFS, "AAMVA", 0, 2);
            s.emplace_back(5,
                           "Custom dynamic header 5 Altered RS value [0x09] (horizontal tab) instead of [0x1E] "
                           "and Missing AVN",
                           kTab, "AAMVA", 0, 2);
            s.emplace_back(6, "Custom dynamic header 6 Missing RS [0x1E] and Missing AVN", kNone, "AAMVA", 0, 2);
            s.emplace_back(7, "Custom dynamic header 7 Missing AVN", kRS, "AAMVA", 0, 2);
            break;
        case DLID2000:
            // After the file type come the gap before the IIN and the AVN width, then the
            // designator: gap, offset width, gap, length width.
            s.emplace_back(1, "Custom dynamic header 1 Missing RS [0x1E]", kNone, "ANSI ", 0, 2, 0, 4, 0, 4);
            s.emplace_back(2,
                           "Custom dynamic header 2 MS DLs with 4B FT - missing [0x20] char between 'ANSI' and "
                           "'636...' in header. First case from 09.03.2017.",
                           kRS, "ANSI ", 0, 2, 0, 4, 0, 4);
            s.emplace_back(3, "Custom dynamic header 3 'AAMVA' instead of 'ANSI ' FT", kRS, "AAMVA", 0, 2, 0, 4, 0, 4);
            s.emplace_back(4,
                           "Custom dynamic header 4 Altered RS value [0x1C] instead of [0x1E] and 'AAMVA' "
                           "instead of 'ANSI ' FT and Missing AVN",
                           kFS, "AAMVA", 0, 0, 0, 4, 0, 4);
            s.emplace_back(5, "Custom dynamic header 5 'AAMVA' instead of 'ANSI ' FT and Missing AVN", kRS, "AAMVA",
                           0, 0, 0, 4, 0, 4);
            s.emplace_back(6,
                           "Custom dynamic header 6 Missing RS [0x1E] and MS DLs with 4B FT - missing [0x20] "
                           "char between 'ANSI' and '636...' in header. First case from 09.03.2017.",
                           kNone, "ANSI", 0, 2, 0, 4, 0, 4);
            s.emplace_back(7, "Custom dynamic header 7 Missing RS [0x1E] and 'AAMVA' instead of 'ANSI ' FT", kNone,
                           "AAMVA", 0, 2, 0, 4, 0, 4);
            s.emplace_back(8,
                           "Custom dynamic header 8 Missing RS [0x1E] and 'AAMVA' instead of 'ANSI ' FT and "
                           "Missing AVN",
                           kNone, "AAMVA", 0, 0, 0, 4, 0, 4);
            s.emplace_back(9,
                           "Custom dynamic header 9 Altered RS value [0x1C] instead of [0x1E] and 'AAMVA' "
                           "instead of 'ANSI ' FT and Missing AVN and DL SFD offset and length padded with "
                           "spaces [0x20] instead of 0s ex. 'DL  28 204'",
                           kFS, "AAMVA", 0, 0, 2, 2, 1, 3);
            s.emplace_back(10,
                           "Custom dynamic header 10 Altered RS value [0x1C] instead of [0x1E] and 'AAMVA' "
                           "instead of 'ANSI ' FT",
                           kFS, "AAMVA", 0, 2, 0, 4, 0, 4);
            s.emplace_back(11, "Custom dynamic header 11 Altered RS value [0x1C] instead of [0x1E]", kFS, "ANSI ",
                           0, 2, 0, 4, 0, 4);
            s.emplace_back(12,
                           "Custom dynamic header 12 Altered RS value [0x1C] instead of [0x1E] and AZ DLs 5B "
                           "INN (missing first digit '6' from '636026') in header",
                           kFS, "ANSI ", 0, 2, 0, 4, 0, 4);
            break;
        case DLID2016:
            //             variant, description, gap CI, gap DES, RS, gap FT, FT, gap IIN, gap AVN, AVN width,
            //             gap JVN, JVN width, gap NE, designator: gap, offset width, gap, gap after length
            s.emplace_back(1, "Custom dynamic header 1 Missing RS [0x1E]", 0, 0, kNone, 0, "ANSI ", 0, 0, 2, 0, 2,
                           0, 0, 4, 0, 0);
            s.emplace_back(2, "Custom dynamic header 2 Missing AVN", 0, 0, kRS, 0, "ANSI ", 0, 0, 0, 0, 2, 0, 0, 4,
                           0, 0);
            s.emplace_back(3, "Custom dynamic header 3 Missing JVN", 0, 0, kRS, 0, "ANSI ", 0, 0, 2, 0, 0, 0, 0, 4,
                           0, 0);
            s.emplace_back(4, "Custom dynamic header 4 Altered RS value [0x1C] instead of [0x1E]", 0, 0, kFS, 0,
                           "ANSI ", 0, 0, 2, 0, 2, 0, 0, 4, 0, 0);
            s.emplace_back(5,
                           "Custom dynamic header 5 SC DLs with 5B for length (or extra leading 0) in DL SFD. "
                           "First case from 06.09.2017.",
                           0, 0, kRS, 0, "ANSI ", 0, 0, 2, 0, 2, 0, 0, 4, 1, 0);
            s.emplace_back(6,
                           "Custom dynamic header 6 Missing RS [0x1E] and SC DLs with 5B for length (or extra "
                           "leading 0) in DL SFD. First case from 06.09.2017.",
                           0, 0, kNone, 0, "ANSI ", 0, 0, 2, 0, 2, 0, 0, 4, 1, 0);
            s.emplace_back(7, "Custom dynamic header 7 Missing RS [0x1E] and Missing AVN", 0, 0, kNone, 0, "ANSI ",
                           0, 0, 0, 0, 2, 0, 0, 4, 0, 0);
            s.emplace_back(8, "Custom dynamic header 8 Extra space [0x20] on start of input before CI '@'", 1, 0,
                           kRS, 0, "ANSI ", 0, 0, 2, 0, 2, 0, 0, 4, 0, 0);
            s.emplace_back(9,
                           "Custom dynamic header 9 Extra delimiter [0x0A] as suffix after each field of Header "
                           "(starting from FT) and Subfile Designator",
                           0, 0, kRS, 0, "ANSI ", 1, 1, 2, 1, 2, 1, 1, 4, 1, 1);
            // In each CRLF one character is the expected separator and the other is a gap: the CR
            // before the data element separator, and the LF behind the segment terminator, which
            // is skipped as the gap before the file type.
            s.emplace_back(10,
                           "Custom dynamic header 10 Using CRLF on fields 2 (DES) and 4 (ST) instead of '\\n' "
                           "[0x0A] and '\\r' [0x0D] in header of IL DLs.",
                           0, 1, kRS, 1, "ANSI ", 0, 0, 2, 0, 2, 0, 0, 4, 0, 0);
            break;
    }
    return s;
}

}  // namespace NSVexilon
