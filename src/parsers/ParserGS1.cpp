// Splitting a GS1 element string into its fields, and their text and JSON renderings.
#include "parsers/ParserGS1.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <exception>

#include "records/Symbologies.h"

namespace NSVexilon {

namespace {

constexpr uint8_t kGroupSeparator = 0x1D;  // FNC1 between fields
constexpr size_t kSymbologyIdentifierLength = 3;  // "]" and two characters

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The 2 of 5 codes other than ITF-14 carry digits only and no FNC1: a payload that looks
// like an element string there is a coincidence.
bool RefusesGS1(int barcodeType) {
    switch (barcodeType) {
        case Code25:
        case Interleaved25:
        case IATA25:
        case Matrix25:
        case Datalogic25:
        case COOP25: return true;
        default: return false;
    }
}

void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& s) {
    writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

}  // namespace

std::string ParserGS1::AIKeyAt(const GS1ReadingPosition& position) {
    // The four bytes from the cursor as digits; -1 for any other byte and past the end.
    int d[4];
    for (size_t i = 0; i < 4; ++i) {
        const int b = position.At(position.cursor + i);
        d[i] = InRange(b, '0', '9') ? b - '0' : -1;
    }
    const auto digits = [&](int count) {
        std::string key;
        for (int i = 0; i < count; ++i) key += static_cast<char>('0' + d[i]);
        return key;
    };

    switch (d[0]) {
        case 0: return InRange(d[1], 0, 2) ? digits(2) : "";
        case 1: return InRange(d[1], 0, 3) || InRange(d[1], 5, 7) ? digits(2) : "";
        case 2:
            if (InRange(d[1], 0, 2)) return digits(2);
            if (d[1] == 3) return d[2] == 5 ? "235" : "";
            if (d[1] == 4) return InRange(d[2], 0, 3) ? digits(3) : "";
            if (d[1] == 5) return InRange(d[2], 0, 1) || InRange(d[2], 3, 5) ? digits(3) : "";
            return "";
        case 3: {
            if (d[1] == 0 || d[1] == 7) return digits(2);
            // The measures keep their fourth digit (the decimal point's place) out of the key.
            if (d[1] == 9 && d[2] == 4) return "394n";
            if (d[1] == 9 && d[2] == 5) return "395n";
            // The last third digit each second digit allows; -1: none.
            static const int kLastThird[10] = {-1, 6, 9, 7, 9, 7, 9, -1, -1, 3};
            return d[1] >= 0 && InRange(d[2], 0, kLastThird[d[1]]) ? digits(3) : "";
        }
        case 4:
            if (d[1] == 0) return InRange(d[2], 0, 3) ? digits(3) : "";
            if (d[1] == 1 || d[1] == 2) return InRange(d[2], 0, 7) ? digits(3) : "";
            if (d[1] == 3) {
                static const int kLastFourth[3] = {8, 9, 6};  // 4300-4308, 4310-4319, 4320-4326
                return InRange(d[2], 0, 2) && InRange(d[3], 0, kLastFourth[d[2]]) ? digits(4) : "";
            }
            return "";
        case 7:
            if (d[1] == 0) {
                if (d[2] == 0) return InRange(d[3], 1, 9) ? digits(4) : "";
                if (d[2] == 1) return d[3] == 0 ? digits(4) : "";
                if (d[2] == 2) return InRange(d[3], 0, 3) ? digits(4) : "";
                if (d[2] == 3) return "703s";
                return "";
            }
            if (d[1] == 1) return InRange(d[2], 0, 4) ? digits(3) : "";
            if (d[1] == 2 && d[2] == 3) return "723s";
            if (d[1] == 2 && d[2] == 4) return "7240";  // the family's only row
            return "";
        case 8:
            if (d[1] == 0) {
                if (d[2] == 0) return InRange(d[3], 1, 8) ? digits(4) : "";
                if (d[2] == 1) return InRange(d[3], 0, 3) || InRange(d[3], 7, 9) ? digits(4) : "";
                if (d[2] == 2) return d[3] == 0 || d[3] == 6 ? digits(4) : "";
                return "";
            }
            if (d[1] == 1) return d[2] == 1 && InRange(d[3], 0, 2) ? digits(4) : "";
            if (d[1] == 2) return d[2] == 0 && d[3] == 0 ? "8200" : "";
            return "";
        case 9: return d[1] >= 0 ? digits(2) : "";
        default: return "";
    }
}

int ParserGS1::AppendGS1Field(const std::string& key, GS1ReadingPosition& position, GS1FieldList& fields) {
    const GSField* row = FindGS1Field(key);
    if (row == nullptr) return -1;
    fields.push_back(std::make_unique<GSField>(*row));
    GSField& field = *fields.back();

    const std::vector<uint8_t>& bytes = position.bytes;
    const size_t n = bytes.size();
    const size_t at = position.cursor;
    // An AI cut short by the end of the payload keeps the bytes that are there.
    const size_t dataStart = std::min(at + static_cast<size_t>(row->aiLength), n);
    field.ai.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(dataStart));

    if (row->ReadsFixedLength()) {
        // Counted, so a GS among the bytes is data.
        const size_t end = std::min(dataStart + static_cast<size_t>(row->length), n);
        field.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataStart),
                           bytes.begin() + static_cast<std::ptrdiff_t>(end));
        position.cursor = std::min(at + static_cast<size_t>(row->aiLength + row->length + row->extraLength), n);
        return 100;
    }
    // Up to the maximum length, or to a GS, which the caller skips.
    const size_t maximum = static_cast<size_t>(row->length + row->extraLength);
    position.cursor = dataStart;
    while (field.value.size() < maximum && position.cursor < n && bytes[position.cursor] != kGroupSeparator)
        field.value += static_cast<char>(bytes[position.cursor++]);
    return 100;
}

int ParserGS1::ParseBinaryDataToFields(BaseResult& result, GS1FieldList& fields) {
    const size_t n = result.binaryData.size();
    if (n < 2) return 100;
    GS1ReadingPosition position{result.binaryData, 0};
    for (;;) {
        const int b = position.At(position.cursor);
        if (b == kGroupSeparator) {
            position.cursor += 1;
        } else if (b == ']') {
            position.cursor = std::min(position.cursor + kSymbologyIdentifierLength, n);
        } else if (InRange(b, '0', '9')) {
            const std::string key = AIKeyAt(position);
            if (key.empty()) return -1;
            const int appended = AppendGS1Field(key, position, fields);
            if (appended != 100) return appended;
        } else {
            return -1;
        }
        // A single byte after the last field is not a field of its own.
        if (position.cursor + 1 >= n) return 100;
    }
}

void ParserGS1::CleanUp(GS1FieldList& fields) { fields.clear(); }

int ParserGS1::Parse(BaseResult& result) {
    if (RefusesGS1(result.barcodeType)) return -1;
    if (result.isGS1 == 0) return -1;
    GS1FieldList fields;
    try {
        const int parsed = ParseBinaryDataToFields(result, fields);
        if (parsed != 100) {
            CleanUp(fields);
            return parsed;
        }

        std::string text;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("Standard");
        writer.String("GS1");
        writer.Key("Success");
        writer.String("YES");
        writer.Key("Fields");
        writer.StartArray();
        for (const auto& field : fields) {
            text += "(" + field->ai + ") " + field->value + " ";
            writer.StartObject();
            writer.Key("AI");
            WriteString(writer, field->ai);
            writer.Key("Content");
            WriteString(writer, field->title);
            writer.Key("Value");
            WriteString(writer, field->value);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();

        // Values a caller or an earlier parser stored stay.
        result.extra.emplace("formattedJSON", std::string(buffer.GetString(), buffer.GetSize()));
        result.extra.emplace("formattedText", std::move(text));
    } catch (const std::exception&) {
        CleanUp(fields);
        return -1;  // out of memory: the result stays as it was
    }
    CleanUp(fields);
    return 100;
}

}  // namespace NSVexilon
