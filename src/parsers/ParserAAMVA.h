// The AAMVA parser: recognises a driver-licence, identity-card or vehicle-document payload,
// reads its header and subfiles, matches the data elements against the element tables and
// writes them as text and JSON into the result's extras ("formattedText", "formattedJSON").
//
// Payloads are personal data: the parser writes them nowhere but the result's extras.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/BaseResult.h"
#include "parsers/AAMVARecords.h"

namespace NSVexilon {

// One field of a subfile, as split at the data element separators.
struct DataFields {
    int32_t length = 0;  // characters, without the separator
    bool used = false;   // matched to an element or taken as a jurisdiction field
    bool jurisdiction = false;  // begins with "Z" and two capital letters
    int32_t offset = 0;         // position of the first character in the payload
    const char* start = nullptr;
};

constexpr int kMaxFields = 78;
constexpr int kMaxJurisdictionFields = 26;
constexpr int kMaxJurisdictionRecords = 10;

// The fields of one jurisdiction subfile ("Z" and a capital letter).
struct ZXJurisdictionFields {
    char type[2] = {0, 0};
    int32_t fieldCount = 0;
    int32_t untakenFieldCount = 0;
    DataFields fields[kMaxJurisdictionFields];
};

// Element records by DocumentType; an entry may be absent.
using MandatoryRecords = std::array<std::optional<MandatoryAAMVAElements>, kDocumentTypeCount>;
using OptionalRecords = std::array<std::optional<OptionalAAMVAElements>, kDocumentTypeCount>;

class ParserAAMVA {
public:
    // 100 when the payload was read as an AAMVA document and both outputs were stored in the
    // result's extras (keys already present keep their values), -1 otherwise (also when the
    // fields broke the warning limit), leaving the result as it was.
    static int Parse(BaseResult& result);

    // The file type guessed from the start of the payload: 0, 1 or 2; -1 for 24 characters or
    // fewer, -2 without an AAMVA header.
    static int PreParseHeader(const std::string& payload);

    // Header and subfile designators. All return 0 on success, -1 on failure (the record then
    // holds the error text and code).
    static int ParseHeader(AAMVAFileHeader& header, FileType fileType, int headerLength, const std::string& payload);
    static int ParseHeaderCustom(AAMVAFileHeader& header, FileType fileType, AAMVAFileHeaderDynamic& layout,
                                 int headerLength, const std::string& payload);
    // 0 when two capital letters and eight digits stand at the position.
    static int PreParseSubfile(const std::string& payload, int position);
    // The standard designator occupies the 10 characters before end.
    static int ParseSubfile(AAMVASubFile& subfile, FileType fileType, int end, const std::string& payload);
    // A variant's designator begins at end minus the structure's designator length.
    static int ParseSubfileCustom(DataEncodingStructure& structure, AAMVASubFile& subfile, FileType fileType,
                                  AAMVASubFileDynamic& layout, int end, const std::string& payload);
    // Finds the subfiles in the data after the designators and mends their offsets and lengths.
    // data points at the first character after the designators and last at the payload's last
    // character, inside a zero-terminated buffer. Returns 0 (data starts with a subfile type),
    // 1 (data starts with an element ID) or -1 (structure rejected).
    static int LocateSubfiles(DataEncodingStructure& structure, const char* data, const char* last,
                              int payloadLength, char dataElementSeparator, char segmentTerminator,
                              bool terminatorsSuffice);
    static bool CompareSubFilesByOffset(const AAMVASubFile& a, const AAMVASubFile& b);
    // 0 and the number when the whole text is one in the base; non-zero, storing nothing,
    // for an empty text, trailing characters or a value at the int32 limits.
    static int StrToInt(int* value, const char* text, int base);

    // Field matching.
    static int SplitFields(int startPosition, const char* first, const char* last, char dataElementSeparator,
                           char segmentTerminator, DataFields* fields, int capacity, int& jurisdictionCount);
    static MandatoryAAMVAElements GetMandatoryElements(DocumentType type, int aamvaVersion);
    static OptionalAAMVAElements GetOptionalDataElements(DocumentType type, int aamvaVersion);
    // 0, or -9 when a warning limit stopped the matching.
    static int ParseSplitFields(DataEncodingStructure& structure, DataFields* fields, int fieldCount,
                                int& remaining, int& first, AAMVASubFile& subfile, MandatoryAAMVAElements& record);
    static int ParseSplitFieldsOptional(DataEncodingStructure& structure, DataFields* fields, int fieldCount,
                                        int& remaining, int& first, OptionalAAMVAElements& record);
    // Whether the first ten characters have the form NN-NN-NNNN; the value is left unchanged.
    static bool RemoveDashesInDate(std::string& value, bool flag);

    // The jurisdiction names by IIN.
    static const std::map<int32_t, std::string>& IIN();

    explicit ParserAAMVA(std::string payload);

    // Length of the text output, or a negative value when the payload is not taken.
    int ParseData();
    // Tries the structures in order and formats the first that fits; text length or -1.
    int ParseCardData(std::vector<DataEncodingStructure*>& structures);
    // Writes both outputs for the accepted structure; the text length (0 when nothing was written).
    int FormatTextAndJsonResult(const DataEncodingStructure& structure, const MandatoryRecords& mandatory,
                                const OptionalRecords& optional, const ZXJurisdictionFields* jurisdictions,
                                int jurisdictionCount);

    const std::string& Text() const { return text_; }
    const std::string& Json() const { return json_; }

private:
    std::string payload_;  // one char per byte, zero bytes included; always zero-terminated
    std::string text_;
    std::string json_;
};

}  // namespace NSVexilon
