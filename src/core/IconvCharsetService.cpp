// Character-set conversion of the native road through glibc's iconv. Only the names
// the decoders can produce (the ECI table and the defaults of the encoding guess) are
// handed to iconv; any other name is refused, so a name read from a symbol never
// selects an arbitrary converter module.
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/CharsetService.h"
#include "core/StringUtils.h"

namespace {

// Names as the decoders spell them (ECI table, encoding guess, configuration) and the
// iconv name of each; matched without regard to case.
constexpr std::pair<const char*, const char*> kCharsetNames[] = {
    {"Cp437", "CP437"},           {"ISO8859_1", "ISO-8859-1"},   {"ISO-8859-1", "ISO-8859-1"},
    {"ISO8859-1", "ISO-8859-1"},  {"ISO8859_2", "ISO-8859-2"},   {"ISO-8859-2", "ISO-8859-2"},
    {"ISO8859_3", "ISO-8859-3"},  {"ISO-8859-3", "ISO-8859-3"},  {"ISO8859_4", "ISO-8859-4"},
    {"ISO-8859-4", "ISO-8859-4"}, {"ISO8859_5", "ISO-8859-5"},   {"ISO-8859-5", "ISO-8859-5"},
    {"ISO8859_6", "ISO-8859-6"},  {"ISO-8859-6", "ISO-8859-6"},  {"ISO8859_7", "ISO-8859-7"},
    {"ISO-8859-7", "ISO-8859-7"}, {"ISO8859_8", "ISO-8859-8"},   {"ISO-8859-8", "ISO-8859-8"},
    {"ISO8859_9", "ISO-8859-9"},  {"ISO-8859-9", "ISO-8859-9"},  {"ISO8859_10", "ISO-8859-10"},
    {"ISO-8859-10", "ISO-8859-10"}, {"ISO8859_11", "ISO-8859-11"}, {"ISO-8859-11", "ISO-8859-11"},
    {"ISO8859_13", "ISO-8859-13"}, {"ISO-8859-13", "ISO-8859-13"}, {"ISO8859_14", "ISO-8859-14"},
    {"ISO-8859-14", "ISO-8859-14"}, {"ISO8859_15", "ISO-8859-15"}, {"ISO-8859-15", "ISO-8859-15"},
    {"ISO8859_16", "ISO-8859-16"}, {"ISO-8859-16", "ISO-8859-16"}, {"SJIS", "SHIFT_JIS"},
    {"Shift_JIS", "SHIFT_JIS"},   {"Cp1250", "CP1250"},          {"windows-1250", "CP1250"},
    {"Cp1251", "CP1251"},         {"windows-1251", "CP1251"},    {"Cp1252", "CP1252"},
    {"windows-1252", "CP1252"},   {"Cp1256", "CP1256"},          {"windows-1256", "CP1256"},
    {"UnicodeBigUnmarked", "UTF-16BE"}, {"UTF-16BE", "UTF-16BE"}, {"UnicodeBig", "UTF-16"},
    {"UTF8", "UTF-8"},            {"UTF-8", "UTF-8"},            {"ASCII", "ASCII"},
    {"US-ASCII", "ASCII"},        {"Big5", "BIG5"},              {"GB18030", "GB18030"},
    {"GB2312", "GB2312"},         {"EUC_CN", "EUC-CN"},          {"GBK", "GBK"},
    {"EUC_KR", "EUC-KR"},         {"EUC-KR", "EUC-KR"},          {"UTF-16", "UTF-16"},
};

// U+FFFD, as the platform's decoder puts it for a malformed sequence.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Converters kept open between conversions: opening one loads its module and closing
// the last one unloads it again, which cost more than the short texts of a symbol take
// to convert. Each is used by one conversion at a time; the idle ones wait here, under
// their own lock, a few per name (the names are the table's).
class ConverterPool {
public:
    static constexpr size_t kIdlePerName = 4;

    iconv_t Take(const std::string& name) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = idle_.find(name);
            if (it != idle_.end() && !it->second.empty()) {
                const iconv_t cd = it->second.back();
                it->second.pop_back();
                return cd;
            }
        }
        return iconv_open("UTF-8", name.c_str());
    }

    // Back to the pool in its initial state, or closed when the pool holds enough.
    void Give(const std::string& name, iconv_t cd) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        try {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<iconv_t>& list = idle_[name];
            if (list.size() < kIdlePerName) {
                list.push_back(cd);
                return;
            }
        } catch (const std::bad_alloc&) {
            // No room to keep it: closed like any other.
        }
        iconv_close(cd);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<iconv_t>> idle_;
};

// Never destroyed: a detached worker may still convert while the process exits.
ConverterPool& Converters() {
    static ConverterPool* pool = new ConverterPool();
    return *pool;
}

class IconvCharsetService : public VXCharsetService {
public:
    std::string Convert(const uint8_t* bytes, int length, const std::string& charsetName) override {
        const std::string name = VXIconvCharsetName(charsetName);
        if (name.empty() || bytes == nullptr || length <= 0) return "";
        const iconv_t cd = Converters().Take(name);
        if (cd == reinterpret_cast<iconv_t>(-1)) return "";
        // The converter goes back to the pool however the conversion ends.
        struct Back {
            const std::string& name;
            iconv_t cd;
            ~Back() { Converters().Give(name, cd); }
        } back{name, cd};
        std::string out;
        char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
        size_t inLeft = static_cast<size_t>(length);
        // Every source byte becomes at most a replacement character or 4 output bytes
        // per 1 input byte for the sets above; the buffer is sized once from that.
        std::string buffer(inLeft * 4 + 16, '\0');
        while (inLeft > 0) {
            char* outPtr = &buffer[0];
            size_t outLeft = buffer.size();
            const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), buffer.size() - outLeft);
            if (r != static_cast<size_t>(-1)) break;
            if (errno == EILSEQ || errno == EINVAL) {
                // A malformed or truncated sequence: one replacement, skip one byte.
                out += kReplacement;
                ++in;
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            } else if (errno != E2BIG) {
                break;
            }
        }
        if (name == "SHIFT_JIS") AsciiSingleBytes(out);
        return out;
    }

private:
    // Shift_JIS as symbols and the Java platform's decoder use it keeps the single bytes
    // 0x5C and 0x7E as in ASCII (backslash, tilde); iconv reads them as the yen sign and
    // the overline of JIS X 0201, which no double-byte character gives.
    static void AsciiSingleBytes(std::string& text) {
        for (const auto& [from, to] : {std::pair<std::string, char>{"\xC2\xA5", '\\'}, {"\xE2\x80\xBE", '~'}})
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
                text.replace(at, from.size(), 1, to);
    }
};

IconvCharsetService& DefaultService() {
    static IconvCharsetService* service = new IconvCharsetService();
    return *service;
}

std::atomic<VXCharsetService*> installed{nullptr};

}  // namespace

std::string VXIconvCharsetName(const std::string& charsetName) {
    for (const auto& entry : kCharsetNames)
        if (StringUtils::SameNameIgnoringCase(charsetName, entry.first)) return entry.second;
    return "";
}

void VXSetCharsetService(VXCharsetService* service) { installed.store(service, std::memory_order_release); }

namespace {

VXCharsetService& Service() {
    VXCharsetService* service = installed.load(std::memory_order_acquire);
    return service != nullptr ? *service : DefaultService();
}

}  // namespace

std::string byteArrayToStingUsingEncoding(const uint8_t* bytes, int length, std::string charsetName,
                                          std::string* convertedFrom) {
    if (charsetName.empty()) charsetName = "UTF-8";
    VXCharsetService& service = Service();
    std::string text = service.Convert(bytes, length, charsetName);
    if (text.empty() && charsetName != "UTF-8") {
        charsetName = "UTF-8";
        text = service.Convert(bytes, length, charsetName);
    }
    if (convertedFrom != nullptr) *convertedFrom = text.empty() ? std::string() : charsetName;
    return text;
}

// A lone space decodes to some text in every set (in a set of two-byte units, to a
// replacement character), so an empty answer means the name itself was refused.
bool VXCharsetServiceKnows(const std::string& charsetName) {
    if (charsetName.empty()) return false;
    const uint8_t space = 0x20;
    return !Service().Convert(&space, 1, charsetName).empty();
}
