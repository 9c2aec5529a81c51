// Reading the AAMVA header and subfile designators, and locating the subfiles in the data.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "parsers/AAMVAText.h"
#include "parsers/ParserAAMVA.h"

namespace NSVexilon {

using aamva::At;
using aamva::IsDigit;
using aamva::IsLetter;
using aamva::IsUpper;

namespace {

// The return value is -1 whatever the code, so a parser can end with return Fail(...). The
// particular reason, such as -1 for short input or -2 for wrong content, is kept only in errorCode
// and errorText.
int Fail(AAMVAFileHeader& header, const char* text, int code) {
    header.errorText = text;
    header.errorCode = code;
    return -1;
}

int Fail(AAMVASubFile& subfile, const char* text, int code) {
    subfile.errorText = text;
    subfile.errorCode = code;
    return -1;
}

// Reads width digits at p into text, then converts them. The text keeps the digits read up
// to the first non-digit.
bool ReadNumber(const std::string& payload, int& p, int width, std::string& text, int32_t& value,
                const char*& failure, const char* wrongText, const char* cannotText) {
    // The text is cleared first, so a record parsed a second time doesn't keep old digits. On
    // failure the value isn't written and keeps what it held before.
    text.clear();
    for (int i = 0; i < width; ++i) {
        const char c = At(payload, p + i);
        if (!IsDigit(c)) {
            failure = wrongText;
            return false;
        }
        text.push_back(c);
    }
    // The position moves only once all digits are read, so a non-digit leaves p at the start of
    // the number. A width of 0 gives an empty text, which StrToInt refuses, so callers with
    // optional fields test the width first.
    p += width;
    int parsed = 0;
    if (ParserAAMVA::StrToInt(&parsed, text.c_str(), 10) != 0) {
        failure = cannotText;
        return false;
    }
    value = parsed;
    return true;
}

// The number of entries: width digits, not starting with "00".
bool ReadEntries(const std::string& payload, int& p, int width, AAMVAFileHeader& header, const char*& failure) {
    header.neText.clear();
    for (int i = 0; i < width; ++i) {
        const char c = At(payload, p + i);
        if (!IsDigit(c)) {
            failure = "Incorrect number of entries";
            return false;
        }
        header.neText.push_back(c);
    }
    // A count written "00" is refused with its own message, while "05" passes and gives 5. On this
    // failure neText still holds the digits, but p and ne are unchanged.
    if (header.neText.compare(0, 2, "00") == 0) {
        failure = "Incorrect value for number of entries";
        return false;
    }
    p += width;
    int parsed = 0;
    if (ParserAAMVA::StrToInt(&parsed, header.neText.c_str(), 10) != 0) {
        failure = "Cannot parse number of entries";
        return false;
    }
    header.ne = parsed;
    return true;
}

// The DocumentType of a two-letter subfile type in a file type, -1 when it has none.
int DocumentTypeOf(FileType fileType, char a, char b) {
    // Exactly two characters are compared, with case respected.
    const auto is = [&](const char* code) { return a == code[0] && b == code[1]; };
    switch (fileType) {
        case DLID2000:
            if (is("DL")) return DL2000;
            break;
        case DLID2016:
            if (is("DL")) return DL;
            if (is("ID")) return ID;
            break;
        case NonDLID2006:
            // This relies on TD to VH being consecutive and on subfileTypeNames being indexed by
            // the same numbers. A new type must keep both in step.
            for (int t = TD; t <= VH; ++t)
                if (is(AAMVAConst::subfileTypeNames[t])) return t;
            break;
    }
    // Jurisdiction subfiles are accepted in each file type, after its own codes have been tried.
    // The second letter is an offset from JurisdictionSubfileA: "ZC" gives JurisdictionSubfileA +
    // 2, so those 26 values must stay consecutive.
    if (a == 'Z' && IsUpper(b)) return JurisdictionSubfileA + (b - 'A');
    return -1;
}

// Adds a warning to the structure and notes it on the subfile; true when the structure has
// now too many warnings.
bool WarnOn(DataEncodingStructure& s, AAMVASubFile& subfile, const char* text) {
    // The index has to be taken before the warning is added: the current size is the place the new
    // entry will get.
    const int index = static_cast<int>(s.warnings.size());
    const bool broke = s.AddWarning(text, true);
    subfile.RecordWarning(index);
    return broke;
}

}  // namespace

// Returns 0 on success and 1 on failure, where *value is left untouched. The whole text must be a
// number: "12" gives 12, while an empty text or "12A" fails.
int ParserAAMVA::StrToInt(int* value, const char* text, int base) {
    if (value == nullptr || text == nullptr || *text == '\0') return 1;
    // strtoll sets errno on overflow but never clears it, so an earlier error would otherwise look
    // like a range error here.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, base);
    if (end == nullptr || *end != '\0' || errno == ERANGE) return 1;
    // The parse is done in long long so that values too large for an int are noticed before the
    // cast. INT_MAX and INT_MIN themselves are refused too.
    if (v >= INT_MAX || v <= INT_MIN) return 1;
    *value = static_cast<int>(v);
    return 0;
}

// Reads the fixed layout from position 0: four separators, file type, 6 digits of IIN, 2 of AVN, 2
// of JVN for DLID2016 only, and 2 for the number of entries. The caller must have put the expected
// separators and file type into the header, since they are compared and not read. Returns 0, or -1
// with the first error found.
int ParserAAMVA::ParseHeader(AAMVAFileHeader& header, FileType fileType, int headerLength,
                             const std::string& payload) {
    // The size is cast to a signed type so that the comparison with headerLength isn't done in
    // unsigned arithmetic.
    if (static_cast<long>(payload.size()) < headerLength) return Fail(header, "Input length is too short", -1);
    if (At(payload, 0) != header.complianceIndicator) return Fail(header, "Wrong compliance indicator", -2);
    if (At(payload, 1) != header.dataElementSeparator) return Fail(header, "Wrong data element separator", -2);
    if (At(payload, 2) != header.recordSeparator) return Fail(header, "Wrong record separator", -2);
    if (At(payload, 3) != header.segmentTerminator) return Fail(header, "Wrong segment terminator", -2);
    int p = 4;
    for (char c : header.fileType)
        if (At(payload, p++) != c) return Fail(header, "Wrong file type", -2);

    const char* failure = nullptr;
    // The || stops at the first number that fails, so failure holds that number's message and p
    // isn't used after a failed read.
    if (!ReadNumber(payload, p, 6, header.iinText, header.iin, failure, "Wrong issuer identification number",
                    "Cannot parse issuer identification number") ||
        !ReadNumber(payload, p, 2, header.avnText, header.avn, failure, "Wrong AAMVA version number",
                    "Cannot parse AAMVA version number"))
        return Fail(header, failure, -2);
    if (fileType == DLID2016 && !ReadNumber(payload, p, 2, header.jvnText, header.jvn, failure,
                                            "Wrong jurisdiction version number",
                                            "Cannot parse jurisdiction version number"))
        return Fail(header, failure, -2);
    if (!ReadEntries(payload, p, 2, header, failure)) return Fail(header, failure, -2);
    return 0;
}

// Same checks as ParseHeader, but positions and widths come from the layout of a variant. Each gap
// is a number of characters skipped without looking at them, counted from the end of the previous
// part, so one wrong gap shifts everything after it.
int ParserAAMVA::ParseHeaderCustom(AAMVAFileHeader& header, FileType fileType, AAMVAFileHeaderDynamic& layout,
                                   int headerLength, const std::string& payload) {
    if (static_cast<long>(payload.size()) < headerLength) return Fail(header, "Input length is too short", -1);
    struct Separator {
        int gap;
        char expected;
        const char* failure;
    };
    const Separator separators[4] = {
        {layout.gapBeforeComplianceIndicator, header.complianceIndicator, "Wrong compliance indicator"},
        {layout.gapBeforeDataElementSeparator, header.dataElementSeparator, "Wrong data element separator"},
        {layout.gapBeforeRecordSeparator, header.recordSeparator, "Wrong record separator"},
        {layout.gapBeforeSegmentTerminator, header.segmentTerminator, "Wrong segment terminator"},
    };
    int p = 0;
    for (const Separator& s : separators) {
        // The gap is added even when the separator itself is absent. With gaps 0, 1, 0, 0 and all
        // four separators present, they are tested at positions 0, 2, 3 and 4.
        p += s.gap;
        if (s.expected == '\0') continue;  // the variant has no such separator
        if (At(payload, p) != s.expected) return Fail(header, s.failure, -2);
        ++p;
    }

    p += layout.gapBeforeFileType;
    // With a width of 0 the file type is neither compared nor skipped, and header.fileType keeps
    // its preset value.
    if (layout.fileTypeWidth >= 1) {
        for (int i = 0; i < layout.fileTypeWidth; ++i)
            if (At(payload, p + i) != At(header.fileType, i)) return Fail(header, "Wrong file type", -2);
        p += layout.fileTypeWidth;
    }

    const char* failure = nullptr;
    p += layout.gapBeforeIIN;
    // A width of 0 means the variant has no such number. Its gap has still been skipped, and iin
    // keeps its earlier value.
    if (layout.iinWidth != 0 &&
        !ReadNumber(payload, p, layout.iinWidth, header.iinText, header.iin, failure,
                    "Wrong issuer identification number", "Cannot parse issuer identification number"))
        return Fail(header, failure, -2);
    // Without AVN digits the version preset by the variant stays.
    p += layout.gapBeforeAVN;
    if (layout.avnWidth > 0 && !ReadNumber(payload, p, layout.avnWidth, header.avnText, header.avn, failure,
                                           "Wrong AAMVA version number", "Cannot parse AAMVA version number"))
        return Fail(header, failure, -2);
    // The other file types have no jurisdiction version, so for them neither its digits nor its
    // gap may move p.
    if (fileType == DLID2016) {
        p += layout.gapBeforeJVN;
        if (layout.jvnWidth > 0 &&
            !ReadNumber(payload, p, layout.jvnWidth, header.jvnText, header.jvn, failure,
                        "Wrong jurisdiction version number", "Cannot parse jurisdiction version number"))
            return Fail(header, failure, -2);
    }
    // Without entry digits the header is complete here and ne stays as the caller set it.
    if (layout.neWidth == 0) return 0;
    p += layout.gapBeforeNE;
    if (!ReadEntries(payload, p, layout.neWidth, header, failure))
        return Fail(header, failure, -2);
    return 0;
}

// A test only, storing nothing: 0 when ten characters at position look like a standard designator,
// two capitals and eight digits, as in "DL00410278". Whether the two letters name a known type is
// left to ParseSubfile.
int ParserAAMVA::PreParseSubfile(const std::string& payload, int position) {
    // This bounds check must come first, because the payload is indexed directly below.
    if (position < 0 || static_cast<long>(payload.size()) - position < 10) return -1;
    if (!IsUpper(payload[position]) || !IsUpper(payload[position + 1])) return -1;
    for (int i = 2; i < 10; ++i)
        if (!IsDigit(payload[position + i])) return -1;
    return 0;
}

// Here end is the position just after the designator, not its start. With end 31 the type is at 21
// and 22, the offset at 23 to 26 and the length at 27 to 30. Offset and length are stored as the
// designator states them; LocateSubfiles later checks them against the data.
int ParserAAMVA::ParseSubfile(AAMVASubFile& subfile, FileType fileType, int end, const std::string& payload) {
    if (end < 10 || static_cast<long>(payload.size()) < end) return Fail(subfile, "Input too short", -1);
    const long s = end - 10;
    // The type text is stored before it is judged, so a refused designator still shows what was
    // read.
    subfile.typeText = payload.substr(static_cast<size_t>(s), 2);
    const int type = DocumentTypeOf(fileType, payload[s], payload[s + 1]);
    if (type < 0) return Fail(subfile, "Invalid Subfile Header", -2);
    subfile.documentType = type;

    int p = static_cast<int>(s) + 2;
    const char* failure = nullptr;
    if (!ReadNumber(payload, p, 4, subfile.offsetText, subfile.offset, failure, "Invalid Subfile Header",
                    "Cannot Convert Offset Value") ||
        !ReadNumber(payload, p, 4, subfile.lengthText, subfile.length, failure,
                    "Invalid Subfile Designator Length", "Cannot Convert Subfile Designator Length Value"))
        return Fail(subfile, failure, -2);
    return 0;
}

// Reads one designator of a variant, whose total size is structure.designatorLength and whose
// parts are placed by the layout. As in ParseSubfile, end is the position just after it.
int ParserAAMVA::ParseSubfileCustom(DataEncodingStructure& structure, AAMVASubFile& subfile, FileType fileType,
                                    AAMVASubFileDynamic& layout, int end, const std::string& payload) {
    if (static_cast<long>(payload.size()) < end) return Fail(subfile, "Input too short", -1);
    const int start = end - structure.designatorLength;
    int p = start + layout.gapBeforeType;
    subfile.typeText.clear();
    for (int i = 0; i < layout.typeWidth; ++i) subfile.typeText.push_back(At(payload, p + i));
    // The type is decided by two characters and p then moves by two, whatever typeWidth is.
    // Further characters of a wider type have to be covered by gapBeforeOffset.
    const int type = DocumentTypeOf(fileType, At(payload, p), At(payload, p + 1));
    if (type < 0) return Fail(subfile, "Invalid Subfile Header", -2);
    subfile.documentType = type;
    p += 2;

    // Gap characters (spaces, an extra leading digit, a suffix LF) are skipped unread.
    const char* failure = nullptr;
    p += layout.gapBeforeOffset;
    if (!ReadNumber(payload, p, layout.offsetWidth, subfile.offsetText, subfile.offset, failure,
                    "Invalid Subfile Header", "Cannot Convert Offset Value"))
        return Fail(subfile, failure, -2);
    // Some layouts state no length. The field then keeps its earlier value until LocateSubfiles
    // works the length out from the data.
    if (layout.lengthWidth == 0) return 0;
    p += layout.gapBeforeLength;
    if (!ReadNumber(payload, p, layout.lengthWidth, subfile.lengthText, subfile.length, failure,
                    "Invalid Subfile Header", "Cannot Convert Length Value"))
        return Fail(subfile, failure, -2);
    return 0;
}

// Strictly less, as std::stable_sort requires: subfiles with equal offsets compare false both ways
// and keep their order.
bool ParserAAMVA::CompareSubFilesByOffset(const AAMVASubFile& a, const AAMVASubFile& b) {
    return a.offset < b.offset;
}

// Replaces the stated offsets and lengths by those found in the data, with a warning for each
// difference. Here data is the first character after the designators and last is the final
// character itself, not one past it. Returns 0 when the data starts with a subfile type, 1 when it
// starts directly with an element ID, and -1 on an error or when a warning limit is reached.
int ParserAAMVA::LocateSubfiles(DataEncodingStructure& structure, const char* data, const char* last,
                                int payloadLength, char dataElementSeparator, char segmentTerminator,
                                bool terminatorsSuffice) {
    DataEncodingStructure& s = structure;
    const int count = std::min(s.subfileCount, kMaxSubfiles);
    // Five characters are the least accepted, which keeps the direct reads of data[0] to data[3]
    // below within the range.
    if (data == nullptr || last == nullptr || count < 1 || last - data + 1 < 5) {
        s.errorText = "Length too short for first Subfile";
        s.errorCode = -1;
        return -1;
    }
    const char* const end = last + 1;
    // Offsets count from the start of the payload, so this is the offset of data[0]: a header of
    // 21 and two designators of 10 give 41. It uses the full subfileCount, not the capped count,
    // because designators beyond the cap take up room too.
    const int expectedStart = s.headerLength + s.subfileCount * s.designatorLength;

    // The data should start with the first subfile's type; some issuers leave it out (after a
    // separator or not) and start with the first element ID.
    int result = 1;
    int k = 0;
    for (int t = 0; t < kDocumentTypeCount; ++t)
        if (data[0] == AAMVAConst::subfileTypeNames[t][0] && data[1] == AAMVAConst::subfileTypeNames[t][1])
            result = 0;
    if (result != 0) {
        // One leading separator is stepped over, and k then also moves the first subfile's offset,
        // from 41 to 42 in the example above.
        k = data[0] == dataElementSeparator || data[0] == segmentTerminator ? 1 : 0;
        for (int i = 0; i < 3; ++i)
            if (!IsLetter(data[k + i])) {
                s.subfiles[0].present = false;
                s.errorText = "The data after the Header and SubfileDesignator(s) doesn't match any Subfile Type";
                s.errorCode = -3;
                return -1;
            }
    }

    AAMVASubFile& firstSubfile = s.subfiles[0];
    firstSubfile.present = true;
    if (firstSubfile.offset != expectedStart + k && WarnOn(s, firstSubfile, "Subile offset is incorrect"))
        return -1;
    firstSubfile.offset = expectedStart + k;

    // A single subfile runs to the end of the payload, so no search is needed.
    if (count == 1) {
        const int length = payloadLength - firstSubfile.offset;
        if (firstSubfile.length != length && WarnOn(s, firstSubfile, "Incorrect Subfile Length")) return -1;
        firstSubfile.length = length;
        return result;
    }

    // Each further subfile is found by its type after a separator; the designators' offsets
    // are often wrong.
    int found = 1;
    bool outOfOrder = false;
    long previous = 0;  // position in the data of the previous occurrence
    for (int i = 1; i < count; ++i) {
        AAMVASubFile& sub = s.subfiles[i];
        const char a = At(sub.typeText, 0), b = At(sub.typeText, 1);
        const char byTerminator[3] = {segmentTerminator, a, b};
        const char bySeparator[3] = {dataElementSeparator, a, b};
        // The separator is part of the pattern so that the same two letters inside a value don't
        // match. Each search starts at data again, so a subfile lying before the previous one is
        // still found.
        const char* at = terminatorsSuffice ? aamva::Find(data, end, byTerminator, 3) : nullptr;
        if (at == nullptr) at = aamva::Find(data, end, bySeparator, 3);
        if (at == nullptr) {
            // A subfile that isn't found doesn't end the search. It is left out of found, which
            // leads to the warning at the end.
            sub.present = false;
            continue;
        }
        sub.present = true;
        ++found;
        const long position = at - data;
        if (position < previous + 1) outOfOrder = true;
        previous = position;
        // The match begins at the separator, so the subfile starts one further on: position 279
        // with an expected start of 41 gives 321.
        const int offset = expectedStart + static_cast<int>(position) + 1;
        if (sub.offset != offset && WarnOn(s, sub, "Subile offset is incorrect")) return -1;
        sub.offset = offset;
    }

    // Sorting has to come before the lengths are computed, since each length depends on the next
    // entry's offset.
    if (outOfOrder) {
        std::stable_sort(s.subfiles, s.subfiles + count, CompareSubFilesByOffset);
        if (s.AddWarning("Incorrect order of subfiles", true)) return -1;
    }

    for (int i = 0; i < count; ++i) {
        AAMVASubFile& sub = s.subfiles[i];
        // A subfile ends where the next one starts, and the last at the end of the payload.
        // Offsets 41 and 321 in a payload of 360 give lengths 280 and 39.
        const int length = (i + 1 < count ? s.subfiles[i + 1].offset : payloadLength) - sub.offset;
        if (sub.length != length && WarnOn(s, sub, "Incorrect Subfile Length")) return -1;
        sub.length = length;
    }

    if (found < count && WarnOn(s, s.subfiles[0], "Subfiles are missing")) return -1;
    return result;
}

}  // namespace NSVexilon
