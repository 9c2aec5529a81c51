// Splitting a subfile into fields and matching the fields against the element tables.
#include <algorithm>
#include <string>

#include "parsers/AAMVATables.h"
#include "parsers/AAMVAText.h"
#include "parsers/ParserAAMVA.h"

namespace NSVexilon {

using aamva::IsDigit;
using aamva::IsLetter;

namespace {

// The warning texts differ by table and by the order in which a pass matched; a text that
// ends in a space is followed by the element's ID.
struct WarningTexts {
    const char* characters;
    const char* location;
    const char* longer;
    const char* noData;
    const char* fixedShorter;
};

constexpr WarningTexts kMandatoryByField = {
    "Wrong character in mandatory field ", "Wrong location of mandatory field", "Wrong length of mandatory field",
    "Mandatory field contains no data", "Mandatory field contains data with shorter length"};
constexpr WarningTexts kMandatoryByElement = {
    "Mandatory field contains invalid data type", "Wrong location of mandatory field",
    "Wrong length of mandatory field", "Mandatory field contains no data",
    "Mandatory field contains data with shorter length"};
constexpr WarningTexts kOptionalByField = {
    "Wrong character in mandatory field ", "Wrong index for optional field ", "Wrong length for optional field ",
    "No data for optional field ", "Wrong data length for optional field "};
constexpr WarningTexts kOptionalByElement = {
    "Wrong character type for optional field ", "Wrong location for optional field ",
    "Wrong data length type for optional field ", "No data for optional field ",
    "Wrong data lenght for optional field "};

bool InCharacterType(char c, int type) {
    switch (type) {
        case 0: return IsLetter(c);                                   // A
        case 1: return IsLetter(c) || IsDigit(c);                     // AN
        case 2: return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E;  // ANS
        default: return IsDigit(c);                                   // N
    }
}

// Where the element's ID starts in the field, or -1 when the field does not match it. The ID
// must lie wholly in the field, and in the subfile's last field only at its start, so a
// field may carry stray characters before its ID only when more fields follow. A field that
// starts with another ID of the same letter is not taken for an ID three characters in.
int MatchOffset(const DataFields& field, const DataFields& lastField, const std::string& id) {
    if (id.size() != 3 || field.start == nullptr || field.length < 3) return -1;
    const char* at = aamva::Find(field.start, field.start + field.length, id.data(), 3);
    if (at == nullptr || at > lastField.start) return -1;
    const int j = static_cast<int>(at - field.start);
    const char* f = field.start;
    if (j == 3 && aamva::IsUpper(f[0]) && aamva::IsUpper(f[1]) && aamva::IsUpper(f[2]) && f[0] == id[0]) return -1;
    return j;
}

// Adds a warning on the element; true when matching has to stop.
bool Warn(DataEncodingStructure& s, DataElement& e, const char* text) {
    std::string message(text);
    if (!message.empty() && message.back() == ' ') message += e.id;
    const int index = static_cast<int>(s.warnings.size());
    const bool broke = s.AddWarning(message, true);
    e.RecordWarning(index);
    return broke || e.warningCount >= kMaxRecordedWarnings;
}

// Takes the field for the element, with the ID at j, and checks the value. -9 when a
// warning limit stopped the matching.
template <class Record>
int Accept(DataEncodingStructure& s, DataFields& field, int j, DataElement& e, Record& record, int& remaining,
           const WarningTexts& texts) {
    field.used = true;
    e.found = true;
    const char* value = field.start + j + 3;
    const int valueLength = field.length - j - 3;
    // The field's value characters, counted: a zero byte among them is data.
    e.value.assign(value, static_cast<size_t>(std::max(valueLength, 0)));
    ++record.matchedCount;
    --remaining;

    if (valueLength > 0) {
        bool wrongCharacter = false;
        for (int i = 0; i < valueLength; ++i)
            if (value[i] != ' ' && !InCharacterType(value[i], e.type)) wrongCharacter = true;
        if (wrongCharacter && Warn(s, e, texts.characters)) return -9;
    }
    if (j > 0 && Warn(s, e, texts.location)) return -9;

    const int tableLength = e.length;
    if (valueLength > tableLength) {
        // A date written with dashes is two characters longer than the table says.
        if (ParserAAMVA::RemoveDashesInDate(e.value, false))
            e.length = tableLength + 2;
        else if (Warn(s, e, texts.longer))
            return -9;
    } else if (valueLength < tableLength) {
        e.length = valueLength;
        if (valueLength == 0) {
            if (Warn(s, e, texts.noData)) return -9;
        } else if (e.fixedOrVariable == 'F' && Warn(s, e, texts.fixedShorter)) {
            return -9;
        }
    }
    return 0;
}

// One matching pass over the fields not used yet: field by field when fewer fields remain
// than the table has rows, else element by element.
template <class Record>
int MatchPass(DataEncodingStructure& s, DataFields* fields, int fieldCount, int& remaining, int& first,
              Record& record, const WarningTexts& byField, const WarningTexts& byElement) {
    if (fieldCount <= 0) return 0;
    const DataFields& lastField = fields[fieldCount - 1];
    const int rows = record.rowCount;
    if (remaining < rows) {
        for (int f = first; f < fieldCount && remaining > 0; ++f) {
            if (fields[f].used) continue;
            for (int e = 0; e < rows; ++e) {
                DataElement& element = record.elements[e];
                if (element.found) continue;
                const int j = MatchOffset(fields[f], lastField, element.id);
                if (j < 0) continue;
                if (Accept(s, fields[f], j, element, record, remaining, byField) != 0) return -9;
                break;
            }
        }
    } else {
        for (int e = 0; e < rows && remaining > 0; ++e) {
            DataElement& element = record.elements[e];
            if (element.found) continue;
            for (int f = first; f < fieldCount; ++f) {
                if (fields[f].used) continue;
                const int j = MatchOffset(fields[f], lastField, element.id);
                if (j < 0) continue;
                if (Accept(s, fields[f], j, element, record, remaining, byElement) != 0) return -9;
                break;
            }
        }
    }
    while (first < fieldCount && fields[first].used) ++first;
    return 0;
}

template <class Record>
bool AllFound(const Record& record) {
    for (int e = 0; e < record.rowCount; ++e)
        if (!record.elements[e].found) return false;
    return true;
}

}  // namespace

int ParserAAMVA::SplitFields(int startPosition, const char* first, const char* last, char dataElementSeparator,
                             char segmentTerminator, DataFields* fields, int capacity, int& jurisdictionCount) {
    if (first == nullptr || last == nullptr || fields == nullptr || capacity <= 0 || last < first) return 0;
    int count = 0;
    const char* start = first;
    for (;;) {
        DataFields& field = fields[count];
        field.start = start;
        field.offset = startPosition + static_cast<int>(start - first);
        field.jurisdiction = aamva::StartsJurisdictionId(start);
        if (field.jurisdiction) ++jurisdictionCount;
        const char* separator = aamva::Find(start, last, &dataElementSeparator, 1);
        if (separator == nullptr) {
            // The last field runs to the end of the subfile, without a closing separator.
            const bool closing = *last == segmentTerminator || *last == dataElementSeparator;
            field.length = static_cast<int>(last - start) + (closing ? 0 : 1);
            return count + 1;
        }
        field.length = static_cast<int>(separator - start);
        if (++count == capacity) return count;
        start = separator + 1;
    }
}

MandatoryAAMVAElements ParserAAMVA::GetMandatoryElements(DocumentType type, int aamvaVersion) {
    if (type < 0 || type >= kDocumentTypeCount) return MandatoryAAMVAElements();
    const MandatoryAAMVAElements& table = AAMVATables().MandatoryElementTables[type];
    if (type != DL && type != ID) return table;
    // Licence and identity-card elements come and go between versions. A card of a
    // version newer than the table's newest carries that version's elements (later
    // versions add optional elements, not mandatory ones): read as the newest, its
    // mandatory elements are matched rather than all left out, and its optional ones
    // no longer picked out of the mandatory fields' values.
    int newest = 0;
    for (int e = 0; e < table.rowCount; ++e) newest = std::max(newest, table.elements[e].maxVersion);
    const int version = std::min(aamvaVersion, newest);
    MandatoryAAMVAElements copy;
    copy.documentType = table.documentType;
    for (int e = 0; e < table.rowCount; ++e) {
        const DataElement& row = table.elements[e];
        if (row.minVersion <= version && version <= row.maxVersion) copy.elements[copy.rowCount++] = row;
    }
    return copy;
}

OptionalAAMVAElements ParserAAMVA::GetOptionalDataElements(DocumentType type, int) {
    const OptionalAAMVAElements* table = AAMVATables().Optional(type);
    return table != nullptr ? *table : OptionalAAMVAElements();
}

int ParserAAMVA::ParseSplitFields(DataEncodingStructure& structure, DataFields* fields, int fieldCount,
                                  int& remaining, int& first, AAMVASubFile& subfile,
                                  MandatoryAAMVAElements& record) {
    bool retried = false;
    for (;;) {
        if (MatchPass(structure, fields, fieldCount, remaining, first, record, kMandatoryByField,
                      kMandatoryByElement) != 0)
            return -9;
        if (AllFound(record)) return 0;
        // Some IR subfiles carry the axle count under another ID: try it once.
        constexpr int kAxles = 10;
        if (subfile.documentType == IR && !retried && record.rowCount > kAxles && !record.elements[kAxles].found &&
            remaining > 0) {
            record.elements[kAxles].id = AAMVAConst::IR_ALT_K_FIELD_KEY;
            retried = true;
            continue;
        }
        const int index = static_cast<int>(structure.warnings.size());
        const bool broke = structure.AddWarning("Mandatory fields are missing", true);
        subfile.RecordWarning(index);
        return broke || subfile.warningCount >= kMaxRecordedWarnings ? -9 : 0;
    }
}

int ParserAAMVA::ParseSplitFieldsOptional(DataEncodingStructure& structure, DataFields* fields, int fieldCount,
                                          int& remaining, int& first, OptionalAAMVAElements& record) {
    return MatchPass(structure, fields, fieldCount, remaining, first, record, kOptionalByField, kOptionalByElement);
}

bool ParserAAMVA::RemoveDashesInDate(std::string& value, bool) {
    if (value.size() < 10) return false;
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 2 || i == 5;
        if (dash ? value[i] != '-' : !IsDigit(value[i])) return false;
    }
    return true;
}

}  // namespace NSVexilon
