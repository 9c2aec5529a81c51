/*
 * Turns payload bytes into result text, either as a printable rendering or through the
 * character-set service. The vector overloads forward to the pointer ones, and the textual calls
 * all end in the overload that also reports the set used, so the choice of set and the fallback
 * are decided in one place.
 */
#include "records/ResultText.h"

#include <cstdio>
#include <utility>

#include "core/CharsetService.h"
#include "core/StringUtils.h"

std::string VexilonResultText::bytesToASCII(const uint8_t* bytes, int length, std::string) {
    std::string out;
    if (bytes == nullptr || length <= 0) return out;
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const uint8_t b = bytes[i];
        // Printable ASCII passes unchanged; any other byte becomes five characters, so 0x1D gives
        // \0x1D.
        if (b >= 32 && b <= 126) {
            out += static_cast<char>(b);
        } else {
            char escape[20];
            std::snprintf(escape, sizeof escape, "\\0x%02X", b);
            out += escape;
        }
    }
    return out;
}

std::string VexilonResultText::binaryToASCII(std::vector<uint8_t> bytes, std::string charset) {
    return bytesToASCII(bytes.data(), static_cast<int>(bytes.size()), std::move(charset));
}

std::string VexilonResultText::bytesToTextual(const uint8_t* bytes, int length, std::string charset) {
    std::string convertedFrom;
    // The caller did not ask for the set's name, so it is dropped here.
    return bytesToTextual(bytes, length, std::move(charset), convertedFrom);
}

std::string VexilonResultText::bytesToTextual(const uint8_t* bytes, int length, std::string charset,
                                              std::string& convertedFrom) {
    // Cleared before the early return, so a reused string cannot keep the name from a previous
    // call.
    convertedFrom.clear();
    if (bytes == nullptr || length <= 0) return "";
    if (charset.empty()) charset = "UTF-8";
    std::string text;
    // A substring test: "US-ASCII" matches and is reported under that name, while "Ascii" goes to
    // the service.
    if (charset.find("ASCII") != std::string::npos || charset.find("ascii") != std::string::npos) {
        text = bytesToASCII(bytes, length, charset);
        convertedFrom = charset;
    } else {
        text = byteArrayToStingUsingEncoding(bytes, length, charset, &convertedFrom);
    }
    // Input is non-empty here, so empty text means the conversion yielded nothing.
    if (text.empty()) {
        text = bytesToASCII(bytes, length, charset);
        convertedFrom = StringUtils::ASCII;  // the name that selects this rendering
    }
    return text;
}

std::string VexilonResultText::binaryToTextual(std::vector<uint8_t> bytes, std::string charset) {
    if (bytes.empty()) return "";
    return bytesToTextual(bytes.data(), static_cast<int>(bytes.size()), std::move(charset));
}
