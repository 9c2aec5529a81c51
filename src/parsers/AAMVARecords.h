// The records of the AAMVA parser: the header layouts it tries (one standard structure and
// the custom variants per file type), the header and subfile records they are parsed into,
// and the element records that the field matching fills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NSVexilon {

// 0: 2006 layout for vehicle, title and registration documents; 1: 2000 driver-licence and
// identity-card layout; 2: 2016 driver-licence and identity-card layout.
enum FileType : int { NonDLID2006 = 0, DLID2000 = 1, DLID2016 = 2 };

// The kind of a subfile. 10 to 35 is a jurisdiction subfile "Z" plus a capital letter,
// numbered 10 plus the letter's distance from "A".
enum DocumentType : int {
    TD = 0,
    RG = 1,
    MC = 2,
    IR = 3,
    VS = 4,
    OW = 5,
    VH = 6,
    DL2000 = 7,
    DL = 8,
    ID = 9,
    JurisdictionSubfileA = 10,
};

constexpr int kDocumentTypeCount = 10;   // 0 to 9: the types with element tables
constexpr int kMaxSubfiles = 10;
constexpr int kMaxWarnings = 35;         // one more rejects the structure
constexpr int kMaxRecordedWarnings = 5;  // per subfile and per element

// Notes a warning's index in the structure's list on the record it concerns; past the
// fifth only the count grows.
inline void RecordWarningIndex(int32_t (&indices)[kMaxRecordedWarnings], int32_t& count, int index) {
    if (count < kMaxRecordedWarnings) indices[count] = index;
    ++count;
}

struct AAMVAConst {
    // Two-letter subfile codes by DocumentType.
    static const char* const subfileTypeNames[kDocumentTypeCount];
    // Element IDs that only a 2000-layout licence carries at the start of a line.
    static const char* const DL1Kyes[4];
    // Some IR subfiles carry the axle count under this ID instead of RAP.
    static const char* const IR_ALT_K_FIELD_KEY;
};

struct AAMVAFileHeader {
    char complianceIndicator = '@';
    char dataElementSeparator = '\n';
    char recordSeparator = 0x1E;  // 0: the header has none
    char segmentTerminator = '\r';
    std::string fileType;
    std::string iinText, avnText, jvnText, neText;
    int32_t iin = 0, avn = 0, jvn = 0, ne = 0;
    std::string errorText;
    int32_t errorCode = 0;  // -1 payload shorter than the header, -2 any other failure
};

// Where a variant expects the header's items: gaps are characters skipped unread, a width
// of 0 means the item is absent.
struct AAMVAFileHeaderDynamic {
    int32_t gapBeforeComplianceIndicator = 0, gapBeforeDataElementSeparator = 0, gapBeforeRecordSeparator = 0,
            gapBeforeSegmentTerminator = 0, gapBeforeFileType = 0, gapBeforeIIN = 0, gapBeforeAVN = 0,
            gapBeforeJVN = 0, gapBeforeNE = 0;
    int32_t hasComplianceIndicator = 1, hasDataElementSeparator = 1, hasRecordSeparator = 1,
            hasSegmentTerminator = 1;
    int32_t fileTypeWidth = 0, iinWidth = 6, avnWidth = 2, jvnWidth = 0, neWidth = 2;
    int32_t gapAfterComplianceIndicator = 0, gapAfterDataElementSeparator = 0, gapAfterRecordSeparator = 0,
            gapAfterSegmentTerminator = 0, gapAfterFileType = 0, gapAfterIIN = 0, gapAfterAVN = 0,
            gapAfterJVN = 0, gapAfterNE = 0;
};

struct AAMVASubFile {
    std::string typeText, offsetText, lengthText;
    int32_t documentType = 0;
    int32_t offset = 0;
    int32_t length = 0;
    bool present = false;
    int32_t warningIndices[kMaxRecordedWarnings] = {};
    int32_t warningCount = 0;
    std::string errorText;
    int32_t errorCode = 0;  // -1 payload ends before the designator, -2 any other failure

    void RecordWarning(int index) { RecordWarningIndex(warningIndices, warningCount, index); }
};

// Where a variant expects the items of a subfile designator.
struct AAMVASubFileDynamic {
    int32_t gapBeforeType = 0, gapBeforeOffset = 0, gapBeforeLength = 0;
    int32_t typeWidth = 2, offsetWidth = 4, lengthWidth = 4;
    int32_t gapAfterType = 0, gapAfterOffset = 0, gapAfterLength = 0;
};

// One element definition of a table, with what the field matching found for it.
struct DataElement {
    char referenceLabel = 0;
    std::string id;
    bool found = false;
    int32_t maxVersion = 0;
    int32_t minVersion = 0;
    std::string name;
    std::string description;
    char fixedOrVariable = 0;  // 'F' or 'V'
    std::string lengthText;
    std::string typeText;      // "A", "AN", "ANS" or "N"
    int32_t length = 0;        // after a match: the number of value characters printed
    int32_t type = 0;          // 0 A, 1 AN, 2 ANS, 3 N
    std::string value;         // after a match: the field's characters after the ID
    int32_t warningIndices[kMaxRecordedWarnings] = {};
    int32_t warningCount = 0;

    void RecordWarning(int index) { RecordWarningIndex(warningIndices, warningCount, index); }
};

constexpr int kMandatorySlots = 29;
constexpr int kOptionalSlots = 38;

struct MandatoryAAMVAElements {
    int32_t documentType = 0;
    int32_t rowCount = 0;
    int32_t matchedCount = 0;
    int32_t unmatchedFieldCount = 0;
    DataElement elements[kMandatorySlots];
};

struct OptionalAAMVAElements {
    int32_t documentType = 0;
    int32_t rowCount = 0;
    int32_t matchedCount = 0;
    DataElement elements[kOptionalSlots];
};

// One way of reading a payload's header and designators, with everything parsed with it.
struct DataEncodingStructure {
    int32_t variant = 0;  // 0 standard, 1 and up custom
    std::string description;
    FileType fileType = NonDLID2006;
    int32_t headerLength = 0;
    int32_t headerGapTotal = 0;
    int32_t designatorLength = 10;
    int32_t designatorGapTotal = 0;
    int32_t subfileCount = 0;
    AAMVAFileHeader header;
    AAMVAFileHeaderDynamic headerLayout;
    AAMVASubFile subfiles[kMaxSubfiles];
    AAMVASubFileDynamic designatorLayout;
    std::string errorText;
    std::vector<std::string> warnings;
    int32_t errorCode = 0;  // -1, -3 (locating), -8 (too many subfiles), -9 (too many warnings)

    // The standard structure of a file type.
    explicit DataEncodingStructure(FileType fileType);
    // A 2006 variant: no gaps, the standard designator.
    DataEncodingStructure(int variant, const std::string& description, char recordSeparator,
                          const std::string& fileTypeText, int avnWidth, int neWidth);
    // A 2000 variant: a gap before the IIN and gaps and widths in the designator.
    DataEncodingStructure(int variant, const std::string& description, char recordSeparator,
                          const std::string& fileTypeText, int gapBeforeIIN, int avnWidth,
                          int gapTypeToOffset, int offsetWidth, int gapOffsetToLength, int lengthWidth);
    // A 2016 variant: gaps anywhere in the header and in the designator.
    DataEncodingStructure(int variant, const std::string& description, int gapBeforeComplianceIndicator,
                          int gapBeforeDataElementSeparator, char recordSeparator, int gapBeforeFileType,
                          const std::string& fileTypeText, int gapBeforeIIN, int gapBeforeAVN, int avnWidth,
                          int gapBeforeJVN, int jvnWidth, int gapBeforeNE, int gapTypeToOffset,
                          int offsetWidth, int gapOffsetToLength, int gapAfterLength);

    // Appends the warning; true when the list then holds more than kMaxWarnings, which also
    // sets the error "Too many warnings" (-9). Every caller passes flag true.
    bool AddWarning(const char* text, bool flag);
    bool AddWarning(const std::string& text, bool flag);

private:
    void SetSeparators(char recordSeparator, const std::string& fileTypeText);
};

// The structures tried for a file type, in order: the standard one, then its variants.
std::vector<DataEncodingStructure> DataEncodingStructuresFor(FileType fileType);

}  // namespace NSVexilon
