// The GS1 application identifiers the GS1 parser recognises: how many payload bytes form
// each AI, how its data is read and the description it is reported with. Built once while
// the library loads and only read afterwards, so any decoding thread may read it unlocked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace NSVexilon {

// One AI definition (a table row) or one parsed field (a copy of its row filled from the
// payload).
struct GSField {
    // Row: the table key, two to four characters; "394n", "395n", "703s" and "723s" stand
    // for every AI of their first three digits. Field: the AI bytes read from the payload.
    std::string ai;
    std::string value;  // the field's data; empty in a row
    std::string title;  // the AI's description
    int32_t aiLength;   // payload bytes that form the AI: 2, 3 or 4 (may exceed the key's digits)
    int32_t length;     // data length of a fixed field, maximum of a variable one
    int32_t extraLength;  // further data that may follow the first length bytes
    int32_t fixed;
    int32_t fnc1;
    std::string shortName;  // the AI's data title; no output uses it

    GSField(std::string ai, std::string title, int32_t aiLength, int32_t length, int32_t extraLength, int32_t fixed,
            int32_t fnc1, std::string shortName);
    // A copy is a new field of the same definition: the AI and the value stay empty until
    // the payload fills them.
    GSField(const GSField& row);
    GSField& operator=(const GSField&) = delete;

    // Only a fixed AI without a separator is read by count; every other ends at a GS.
    bool ReadsFixedLength() const { return fixed == 1 && fnc1 == 0; }
};

constexpr int kGS1FieldCount = 184;
using GS1Fields = std::array<GSField, kGS1FieldCount>;

// Builds the rows in table order; the library runs it once at load through GS1FieldTable().
GS1Fields InitGS1FieldTable();

// The process-wide table, destroyed at exit.
const GS1Fields& GS1FieldTable();

// The row whose key is exactly key, null when there is none.
const GSField* FindGS1Field(const std::string& key);

}  // namespace NSVexilon
