// The GS1 parser: splits a GS1 element string into its application identifiers and writes
// them as text and JSON into the result's extras ("formattedText", "formattedJSON").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parsers/GS1FieldTable.h"
#include "records/BaseResult.h"

namespace NSVexilon {

// The parsed fields in payload order.
using GS1FieldList = std::vector<std::unique_ptr<GSField>>;

// The payload and the index of the next byte to read, never beyond its end.
struct GS1ReadingPosition {
    const std::vector<uint8_t>& bytes;
    size_t cursor = 0;

    size_t Size() const { return bytes.size(); }
    // The byte at i, -1 at or past the end.
    int At(size_t i) const { return i < bytes.size() ? bytes[i] : -1; }
};

class ParserGS1 {
public:
    // 100 when the payload was split into fields and both outputs were stored in the result's
    // extras (keys already present keep their values), -1 otherwise, leaving the result as it was.
    static int Parse(BaseResult& result);

    // Appends the payload's fields to fields: 100, or -1 at a byte where no AI can stand (the
    // fields read before it stay in the list).
    static int ParseBinaryDataToFields(BaseResult& result, GS1FieldList& fields);

    static void CleanUp(GS1FieldList& fields);

    // Reads the AI at the position as the row of key and its data, moving the position past
    // them: 100, or -1 when no row has that key.
    static int AppendGS1Field(const std::string& key, GS1ReadingPosition& position, GS1FieldList& fields);

    // The table key of the AI that starts at the position, empty when its digits name no AI.
    static std::string AIKeyAt(const GS1ReadingPosition& position);
};

}  // namespace NSVexilon
