/*
 * Builds the JSON text for one input file: an array with an object per result, or an array holding
 * a single error object. Both builders stream into a string buffer through one writer, and strings
 * taken from the caller or a result are repaired to valid UTF-8 on the way.
 */
#include "ScanOutput.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace VexilonScan {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed along, so a zero byte inside the text does not cut it short.
void WriteString(JsonWriter& w, const std::string& s) {
    const std::string v = ValidUtf8(s);
    w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
}

}  // namespace

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// JSON strings must be UTF-8: invalid sequences become U+FFFD (the raw bytes are in
// "bytes" anyway).
std::string ValidUtf8(const std::string& s) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte gives the sequence length, 0 for a stray continuation byte or 0xF8 and
        // above: 0xE2 >> 4 is 14, so three bytes.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        // Well-formed bit patterns can still be invalid: these tests refuse overlong forms,
        // surrogates (ED A0 and up) and values above U+10FFFF (F4 90 and up).
        if (ok && len == 2) ok = c >= 0xC2;
        if (ok && len == 3) ok = !(c == 0xE0 && p[i + 1] < 0xA0) && !(c == 0xED && p[i + 1] >= 0xA0);
        if (ok && len == 4) ok = c <= 0xF4 && !(c == 0xF0 && p[i + 1] < 0x90) && !(c == 0xF4 && p[i + 1] >= 0x90);
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a valid character after a broken sequence survives: E2
            // 82 41 becomes two U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

std::string ResultsJson(const std::string& file, const std::vector<BaseResult>& results) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    auto str = [&w](const std::string& s) { WriteString(w, s); };
    w.StartArray();
    for (const BaseResult& r : results) {
        w.StartObject();
        w.Key("file");
        str(file);
        w.Key("type");
        w.Int(r.barcodeType);
        w.Key("name");
        str(r.barcodeTypeName);
        w.Key("text");
        str(r.textualData);
        w.Key("bytes");
        str(Hex(r.binaryData));
        w.Key("corners");
        w.StartArray();
        for (const VXPoint& p : r.location) {
            w.StartArray();
            w.Double(p.x);
            w.Double(p.y);
            w.EndArray();
        }
        w.EndArray();
        w.Key("extras");
        w.StartObject();
        for (const auto& kv : r.extra) {
            // The writer tells names from values by call order, so these two calls must stay
            // paired.
            str(kv.first);
            str(kv.second);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    return buffer.GetString();
}

std::string ErrorJson(const std::string& file, const std::string& error) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    auto str = [&w](const std::string& s) { WriteString(w, s); };
    w.StartArray();
    w.StartObject();
    w.Key("file");
    str(file);
    w.Key("error");
    str(error);
    w.EndObject();
    w.EndArray();
    return buffer.GetString();
}

}  // namespace VexilonScan
