// The text and JSON renderings of a parsed AAMVA document.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "parsers/ParserAAMVA.h"

namespace NSVexilon {

namespace {

// Both renderings carry the same items in the same order.
class Output {
public:
    // writer_ is built on buffer_, so buffer_ has to stay declared before it. The object opened
    // here is closed by Finish.
    explicit Output(std::string& text) : text_(text), writer_(buffer_) { writer_.StartObject(); }

    // Sizes are passed explicitly, so a zero byte does not end a value; the writer escapes it.
    // Names that recur, such as Vehicle make in a title and a registration subfile, become
    // repeated JSON members, because the writer does not merge keys.
    void JsonItem(const std::string& key, const std::string& value) {
        writer_.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }

    void Item(const std::string& key, const std::string& value) {
        JsonItem(key, value);
        text_ += key;
        text_ += ": ";
        text_ += value;
        text_ += '\n';
    }

    // A line of the text alone.
    void TextOnly(const std::string& line) { text_ += line; }

    // Call once, after the last item. The text needs no such step, since items are appended to the
    // referenced string as they arrive.
    std::string Finish() {
        writer_.EndObject();
        return std::string(buffer_.GetString(), buffer_.GetSize());
    }

private:
    std::string& text_;
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

// The first length characters of a matched element's value; a zero byte among them is
// printed like any other.
std::string PrintedValue(const DataElement& e) {
    // A length of 40 with the value SMITH gives 5 characters, a length of 4 with a six-character
    // value gives 4, and zero or less gives an empty string.
    const size_t n = e.length > 0 ? std::min(static_cast<size_t>(e.length), e.value.size()) : 0;
    return e.value.substr(0, n);
}

template <class Record>
void WriteElements(Output& out, const Record& record) {
    // Items come out in table order, not in the order of the document's fields.
    for (int e = 0; e < record.rowCount; ++e) {
        const DataElement& element = record.elements[e];
        if (element.found) out.Item(element.name, PrintedValue(element));
    }
}

}  // namespace

// Returns the size of the text in bytes. A structure with an error code gives 0 and leaves both
// results empty, since they are cleared before the check.
int ParserAAMVA::FormatTextAndJsonResult(const DataEncodingStructure& structure, const MandatoryRecords& mandatory,
                                         const OptionalRecords& optional, const ZXJurisdictionFields* jurisdictions,
                                         int jurisdictionCount) {
    text_.clear();
    json_.clear();
    if (structure.errorCode != 0) return 0;
    const AAMVAFileHeader& header = structure.header;

    std::string cardType = "Driver License";
    // Licence or identity card is decided by the first subfile alone, and only in the 2016 layout.
    if (structure.fileType == NonDLID2006)
        cardType = "non-DL/ID Card";
    else if (structure.fileType == DLID2016 && structure.subfileCount > 0 && structure.subfiles[0].documentType == ID)
        cardType = "Identification Card";
    const auto& names = IIN();
    const auto state = names.find(header.iin);

    Output out(text_);
    out.JsonItem("Standard", "AAMVA2");
    // The renderings differ here: Version goes into the text only, Success into the JSON only.
    out.TextOnly("Standard: AAMVA2\nVersion: " + header.avnText + "\n");
    out.JsonItem("Success", "YES");
    out.Item("File Type", header.fileType);
    out.Item("Card Type", cardType);
    out.TextOnly("\n");
    out.Item("IIN", header.iinText);
    if (state != names.end()) {
        out.Item("State", state->second);
    } else {
        out.JsonItem("State", "Unknown");
        out.TextOnly("State: Unkown\n");
    }

    // Documents print in DocumentType order, whatever the order of their subfiles.
    for (int type = 0; type < kDocumentTypeCount; ++type) {
        if (mandatory[type].has_value() && mandatory[type]->rowCount > 0) WriteElements(out, *mandatory[type]);
        if (optional[type].has_value() && optional[type]->rowCount > 0) WriteElements(out, *optional[type]);
    }

    for (int r = 0; r < jurisdictionCount; ++r) {
        const ZXJurisdictionFields& record = jurisdictions[r];
        for (int f = 0; f < record.fieldCount; ++f) {
            const DataFields& field = record.fields[f];
            // A jurisdiction field starts with three capitals: its ID.
            const std::string id(field.start, 3);
            // The length counts the ID as well: 8 leaves five value characters, 3 or less leaves
            // none.
            const size_t valueLength = field.length > 3 ? static_cast<size_t>(field.length - 3) : 0;
            out.Item(id, std::string(field.start + 3, valueLength));
        }
    }

    json_ = out.Finish();
    return static_cast<int>(text_.size());
}

}  // namespace NSVexilon
