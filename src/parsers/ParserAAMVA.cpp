// The AAMVA entry, the guess of the file type and the driver that tries the header layouts.
#include "parsers/ParserAAMVA.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "parsers/AAMVATables.h"
#include "parsers/AAMVAText.h"

namespace NSVexilon {

using aamva::IsDigit;

ParserAAMVA::ParserAAMVA(std::string payload) : payload_(std::move(payload)) {}

// The result is touched only after ParseData returns a positive value. A header that is not
// recognised, a layout that does not fit and a structure without output all end as -1, so
// Parser::Parse sees a single failure code.
int ParserAAMVA::Parse(BaseResult& result) {
    try {
        ParserAAMVA parser(std::string(result.binaryData.begin(), result.binaryData.end()));
        // A structure that ended on its warning limit writes no output (0): stored, the empty
        // texts would hold both keys for good, so it is a failure like any other.
        if (parser.ParseData() <= 0) return -1;
        // Values a caller or an earlier parser stored stay.
        result.extra.emplace("formattedJSON", std::move(parser.json_));
        result.extra.emplace("formattedText", std::move(parser.text_));
        return 100;
    } catch (const std::exception&) {
        return -1;  // out of memory: the result stays as it was
    }
}

const std::map<int32_t, std::string>& ParserAAMVA::IIN() { return AAMVATables().JurisdictionNames; }

// Guesses the file type, which decides the layouts ParseData will try. Apart from the search for
// 2000-layout elements, only the first 25 bytes after an optional space count. Negative results
// mean no guess: -1 for a payload of 24 bytes or fewer, -2 for missing separators or no marker.
int ParserAAMVA::PreParseHeader(const std::string& payload) {
    if (payload.size() <= 24) return -1;
    // Some issuers put a space before the header.
    const int s = payload[0] == ' ' && payload[1] == '@' && payload[2] == '\n' ? 1 : 0;
    const std::string window = payload.substr(static_cast<size_t>(s), 25);
    int separators = 0;
    // Counts kinds of separator, not occurrences: "@", line feed and record separator are enough
    // without a carriage return, while three line feeds count as one.
    for (char c : {'@', '\n', '\x1e', '\r'})
        if (window.find(c) != std::string::npos) ++separators;
    if (separators < 3) return -2;

    // The version number as two digits at i, -1 when they are not both there.
    const auto number = [&](size_t i) {
        // At gives 0 beyond the window, so a number cut off by its end yields -1 instead of
        // reading past it.
        const char a = aamva::At(window, static_cast<long>(i)), b = aamva::At(window, static_cast<long>(i) + 1);
        return IsDigit(a) && IsDigit(b) ? (a - '0') * 10 + (b - '0') : -1;
    };
    // Where the first "DL" designator at or after i stands in the window, -1 when it does not.
    const auto firstDL = [&](size_t i) -> long {
        if (i >= window.size()) return -1;
        const size_t at = window.find("DL", i);
        return at == std::string::npos ? -1 : static_cast<long>(at);
    };
    // Only a 2000-layout licence has one of these elements at the start of a line.
    bool dl2000Elements = false;
    // The elements follow the header, so the whole payload is searched and not just the window.
    for (const char* key : AAMVAConst::DL1Kyes)
        if (payload.find(key) != std::string::npos) dl2000Elements = true;

    size_t a = window.find("AAMVA");
    if (a != std::string::npos) {
        // The marker's five letters and a six-digit issuer number put the version 11 characters
        // after the marker's start.
        const int version = number(a + 11);
        const long dl = firstDL(a + 11);
        const long at = static_cast<long>(a) - s;
        // Without a leading space, a marker at 4 has its version at 15 and 16. "DL" must then
        // stand at 19 (4 + 15), after two more characters, or at 17 (4 + 13), right behind the
        // version.
        const bool licence = (version == 1 || version == 2) && (dl == at + 15 || dl == at + 13) && dl2000Elements;
        return licence ? DLID2000 : NonDLID2006;
    }
    // Must be tried before the bare "ANSI" below, which would also match this form and read the
    // version one character too early.
    a = window.find("ANSI ");
    if (a != std::string::npos) {
        const int version = number(a + 11);
        const long dl = firstDL(a + 11);
        const long at = static_cast<long>(a);
        const bool v2000 = ((version == 1 || version == 2) && dl == at + 15) || (version == 10 && dl == at + 14);
        return v2000 && dl2000Elements ? DLID2000 : DLID2016;
    }
    a = window.find("ANSI");
    if (a != std::string::npos) {
        // With no space after the marker each position moves down by one: for a marker at 4 the
        // version is at 14 and "DL" at 18.
        const int version = number(a + 10);
        const long dl = firstDL(a + 10);
        return version == 1 && dl == static_cast<long>(a) + 14 && dl2000Elements ? DLID2000 : DLID2016;
    }
    return -2;
}

int ParserAAMVA::ParseData() {
    const int fileType = PreParseHeader(payload_);
    if (fileType < 0) return fileType;
    std::vector<DataEncodingStructure> structures = DataEncodingStructuresFor(static_cast<FileType>(fileType));
    std::vector<DataEncodingStructure*> order;
    // The pointers refer to elements of structures, so that vector must not grow or go away before
    // ParseCardData returns.
    for (DataEncodingStructure& s : structures) order.push_back(&s);
    return ParseCardData(order);
}

// Works in two phases. The loop takes the first layout whose header, designators and subfile
// positions all hold up; the second part splits each subfile of that layout into fields, matches
// them against the tables and hands the records to the formatter.
int ParserAAMVA::ParseCardData(std::vector<DataEncodingStructure*>& structures) {
    const int length = static_cast<int>(payload_.size());
    DataEncodingStructure* accepted = nullptr;
    int dataStart = 0;

    for (size_t k = 0; k < structures.size() && accepted == nullptr; ++k) {
        DataEncodingStructure& s = *structures[k];
        // The first structure is read with the standard header and designator format, every later
        // one with the layouts it carries itself.
        const bool custom = k > 0;
        const int header = custom ? ParseHeaderCustom(s.header, s.fileType, s.headerLayout, s.headerLength, payload_)
                                  : ParseHeader(s.header, s.fileType, s.headerLength, payload_);
        if (header != 0) continue;
        // A header that reads well but has version 0 ends the whole parse; no other layout is
        // tried.
        if (s.header.avn == 0) return -1;

        const int designatorLength = custom ? s.designatorLength : 10;
        for (int j = 0; j < s.header.ne; ++j) {
            // Designators stand back to back after the header: with a header of 21 and designators
            // of 10, they start at 21, 31, 41.
            const long q = s.headerLength + static_cast<long>(j) * s.designatorLength;
            if (q + designatorLength > length) break;  // no later designator fits either
            if (j > 0 && PreParseSubfile(payload_, static_cast<int>(q)) != 0) continue;
            AAMVASubFile subfile;
            const int end = static_cast<int>(q) + designatorLength;
            const int parsed = custom ? ParseSubfileCustom(s, subfile, s.fileType, s.designatorLayout, end, payload_)
                                      : ParseSubfile(subfile, s.fileType, end, payload_);
            if (parsed != 0) continue;
            // Checked before the store below, so the index never passes the end of subfiles. One
            // parsed designator too many fails the whole payload.
            if (s.subfileCount >= kMaxSubfiles) {
                s.errorText = "Max number of subfiles exceeded";
                s.errorCode = -8;
                return -1;
            }
            // Accepted subfiles are packed together, so after a skipped designator the index here
            // is lower than j.
            s.subfiles[s.subfileCount++] = subfile;
        }
        if (s.subfileCount == 0) continue;
        if (custom && s.AddWarning("Using custom header", true)) continue;

        dataStart = s.headerLength + s.subfileCount * s.designatorLength;
        if (dataStart > length) continue;
        const char terminator = s.header.segmentTerminator;
        // Counted over the whole payload; LocateSubfiles is told only whether there is at least
        // one terminator per subfile.
        const int terminators = static_cast<int>(std::count(payload_.begin(), payload_.end(), terminator));
        const char* text = payload_.c_str();
        if (LocateSubfiles(s, text + dataStart, text + length - 1, length, s.header.dataElementSeparator, terminator,
                           terminators >= s.subfileCount) < 0)
            continue;
        // Set only after every step has passed, which also ends the loop.
        accepted = &s;
    }
    if (accepted == nullptr) return -1;

    DataEncodingStructure& s = *accepted;
    const char separator = s.header.dataElementSeparator;
    const char terminator = s.header.segmentTerminator;
    MandatoryRecords mandatory;
    OptionalRecords optional;
    std::vector<ZXJurisdictionFields> jurisdictions;
    DataFields fields[kMaxFields];
    const AAMVASubFile* previous = nullptr;

    for (int i = 0; i < s.subfileCount; ++i) {
        AAMVASubFile& subfile = s.subfiles[i];
        if (!subfile.present) continue;
        const long previousEnd = previous == nullptr ? dataStart : static_cast<long>(previous->offset) + previous->length;
        // A previous subfile at offset 41 with length 200 ends at 241. If the payload has just 241
        // bytes, nothing is left for this one; the subfiles already read are still formatted.
        if (previousEnd >= length) {
            s.AddWarning("The entire input data has been scanned but more data was expected", true);
            break;
        }
        previous = &subfile;

        // The fields follow the two-letter type. Offsets and lengths come from the payload:
        // only the part inside the payload is read, and an empty range holds no fields.
        const long from = static_cast<long>(subfile.offset) + 2;
        // The last index is inclusive. Offset 31 and length 10 give 33 to 40; in a payload of 38
        // bytes the range stops at 37.
        const long to = std::min(static_cast<long>(subfile.offset) + subfile.length - 1, static_cast<long>(length) - 1);
        if (subfile.offset < 0 || from > to) continue;
        // The array is shared by all subfiles, so marks and values of the previous one must be
        // cleared first.
        std::fill(std::begin(fields), std::end(fields), DataFields());
        int jurisdictionFieldCount = 0;
        const char* text = payload_.c_str();
        const int fieldCount = SplitFields(static_cast<int>(from), text + from, text + to, separator, terminator,
                                           fields, kMaxFields, jurisdictionFieldCount);

        if (subfile.typeText.size() == 2 && subfile.typeText[0] == 'Z' && aamva::IsUpper(subfile.typeText[1])) {
            // Jurisdiction subfiles beyond the limit are dropped without failing the document.
            if (static_cast<int>(jurisdictions.size()) >= kMaxJurisdictionRecords) continue;
            ZXJurisdictionFields record;
            record.type[0] = subfile.typeText[0];
            record.type[1] = subfile.typeText[1];
            for (int f = 0; f < fieldCount; ++f) {
                if (!fields[f].jurisdiction || fields[f].length <= 0 || record.fieldCount >= kMaxJurisdictionFields)
                    continue;
                // Marked before the copy, so the stored field carries the mark too.
                fields[f].used = true;
                record.fields[record.fieldCount++] = fields[f];
            }
            record.untakenFieldCount = fieldCount - record.fieldCount;
            jurisdictions.push_back(record);
            continue;
        }

        const int type = subfile.documentType;
        // The type indexes the record arrays below, so a value outside the table range must not
        // get through.
        if (type < 0 || type >= kDocumentTypeCount) continue;
        int remaining = fieldCount;
        int first = 0;
        MandatoryAAMVAElements record = GetMandatoryElements(static_cast<DocumentType>(type), s.header.avn);
        const int matched = ParseSplitFields(s, fields, fieldCount, remaining, first, subfile, record);
        record.unmatchedFieldCount = remaining;
        // Stored before the -9 test, so the mandatory record is kept even when the optional pass
        // is skipped. A later subfile of the same type replaces it.
        mandatory[type] = std::move(record);
        if (matched == -9) continue;

        // A 2006 document has optional tables only for TD, RG and VS subfiles.
        if (remaining > 0 && (s.fileType != NonDLID2006 || type == TD || type == RG || type == VS)) {
            OptionalAAMVAElements extra = GetOptionalDataElements(static_cast<DocumentType>(type), s.header.avn);
            // Continues with the remaining and first values left by the mandatory pass.
            ParseSplitFieldsOptional(s, fields, fieldCount, remaining, first, extra);
            // A table without a match is not stored, and one kept from an earlier subfile of the
            // same type is cleared.
            if (extra.matchedCount > 0)
                optional[type] = std::move(extra);
            else
                optional[type].reset();
        }
    }
    // This return value goes through ParseData to Parse, where only a positive one counts as
    // success.
    return FormatTextAndJsonResult(s, mandatory, optional, jurisdictions.data(),
                                   static_cast<int>(jurisdictions.size()));
}

}  // namespace NSVexilon
