// vexilon-scan: decodes the barcodes in image files and prints them.
//
//   vexilon-scan [--json] [--formats NAME,NAME...] [--speed fast|normal|slow] [--deblur 0|1|2]
//                [--misshaped 0|1] [--] IMAGE...
//
// Prints every symbol found, "<display name>: <text>" a line (with more than one IMAGE,
// "<file>: <display name>: <text>"), or with --json one JSON array per file of
// {"file","type","name","text","bytes","corners","extras"}, or of one {"file","error"}
// when the file cannot be decoded. "-" reads an image from standard input; "--" ends
// the options; option values are taken in any case. Exit status: 0 when something was
// decoded, 1 when nothing was, 2 on a bad option or a file that cannot be read or is
// too large.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FrameInput.h"
#include "engine/Vexilon.h"
#include "records/Config.h"
#include "ScanInput.h"
#include "ScanOutput.h"

namespace {

using NSVexilon::DecoderType;

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: vexilon-scan [--json] [--formats NAME,NAME...] [--speed fast|normal|slow] [--deblur 0|1|2]\n"
        "                    [--misshaped 0|1] [--] IMAGE...\n"
        "  reads PNG, JPEG, PGM (binary or plain), BMP, GIF or TGA images and prints every barcode\n"
        "  found, one a line: \"NAME: TEXT\", with more than one IMAGE \"FILE: NAME: TEXT\"; IMAGE\n"
        "  \"-\" reads standard input, \"--\" ends the options\n"
        "  --json     one JSON array per file: file, type, name, text, bytes (hex), corners, extras;\n"
        "             a file that cannot be decoded gives [{\"file\", \"error\"}]\n"
        "  --formats  enable only these symbologies (names in any case):\n",
        out);
    // Every command-line name of the symbology table, in lines of at most 88 columns.
    int column = 0;
    for (const NSVexilon::SymbologyRow& t : NSVexilon::kSymbologies) {
        const int width = static_cast<int>(std::strlen(t.name)) + 1;
        if (column == 0 || column + width > 88) {
            std::fputs(column == 0 ? "            " : "\n            ", out);
            column = 12;
        }
        std::fprintf(out, " %s", t.name);
        column += width;
    }
    std::fputs(
        "\n"
        "  --speed    decoding effort (default normal; in any case)\n"
        "  --deblur   UPC/EAN template reading of blurred symbols: 0 off (default), 1 after the\n"
        "             element decoders, 2 instead of them\n"
        "  --misshaped  1D characters followed along their own bars (bent or distorted\n"
        "               symbols): 0 off (default), 1 on\n"
        "exit status: 0 something decoded, 1 nothing decoded, 2 bad option, or a file that\n"
        "cannot be read or is too large for the library\n",
        out);
}

struct Options {
    bool json = false;
    bool formatsGiven = false;
    std::vector<DecoderType> formats;
    int speed = NSVexilon::Normal;
    int deblur = 0;
    int misshaped = 0;
    std::vector<std::string> files;
};

bool EqualNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool ParseFormats(const std::string& list, std::vector<DecoderType>& out) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        // The names accepted are the symbology table's command-line names.
        bool found = false;
        for (const NSVexilon::SymbologyRow& t : NSVexilon::kSymbologies)
            if (EqualNoCase(item, t.name)) {
                out.push_back(t.type);
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "vexilon-scan: unknown symbology '%s'; known:", item.c_str());
            for (const NSVexilon::SymbologyRow& t : NSVexilon::kSymbologies) std::fprintf(stderr, " %s", t.name);
            std::fprintf(stderr, "\n");
            return false;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "vexilon-scan: --formats needs at least one symbology name\n");
        return false;
    }
    return true;
}

// Returns 0 to go on, 2 on a bad option (message printed), -1 after --help.
int ParseArguments(int argc, char** argv, Options& o) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (optionsEnded) {
            o.files.push_back(a);
            continue;
        }
        auto value = [&](const char* option, std::string& v) {
            const std::string prefix = std::string(option) + "=";
            if (a.compare(0, prefix.size(), prefix) == 0) {
                v = a.substr(prefix.size());
                return true;
            }
            if (a != option) return false;
            if (i + 1 >= argc) {
                v.clear();
                return true;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            PrintUsage(stdout);
            return -1;
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (value("--formats", v)) {
            o.formatsGiven = true;
            if (!ParseFormats(v, o.formats)) return 2;
        } else if (value("--speed", v)) {
            if (EqualNoCase(v, "fast")) o.speed = NSVexilon::Fast;
            else if (EqualNoCase(v, "normal")) o.speed = NSVexilon::Normal;
            else if (EqualNoCase(v, "slow")) o.speed = NSVexilon::Slow;
            else {
                std::fprintf(stderr, "vexilon-scan: --speed takes fast, normal or slow, not '%s'\n", v.c_str());
                return 2;
            }
        } else if (value("--deblur", v)) {
            if (v != "0" && v != "1" && v != "2") {
                std::fprintf(stderr, "vexilon-scan: --deblur takes 0, 1 or 2, not '%s'\n", v.c_str());
                return 2;
            }
            o.deblur = v[0] - '0';
        } else if (value("--misshaped", v)) {
            if (v != "0" && v != "1") {
                std::fprintf(stderr, "vexilon-scan: --misshaped takes 0 or 1, not '%s'\n", v.c_str());
                return 2;
            }
            o.misshaped = v[0] - '0';
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vexilon-scan: unknown option %s\n", a.c_str());
            PrintUsage(stderr);
            return 2;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) {
        std::fprintf(stderr, "vexilon-scan: no image given\n");
        PrintUsage(stderr);
        return 2;
    }
    return 0;
}

bool FrameIsAcceptable(int width, int height) {
    // The library's own test of a frame, asked with a stand-in pixel pointer: only the
    // sides matter here.
    static const uint8_t probe = 0;
    return VXFrameIsAcceptable(&probe, width, height);
}

// Returns the number of results, or -1 when the file cannot be read or decoded.
int ScanFile(const std::string& file, const Options& o, NSVexilon::Config* config) {
    std::vector<uint8_t> bytes;
    VexilonScan::GreyImage image;
    std::string error;
    const std::string name = file == "-" ? "standard input" : file;
    auto fail = [&] {
        std::fprintf(stderr, "vexilon-scan: %s: %s\n", name.c_str(), error.c_str());
        if (o.json) std::printf("%s\n", VexilonScan::ErrorJson(file, error).c_str());
        std::fflush(stdout);
        return -1;
    };
    if (!VexilonScan::ReadInput(file, bytes, error) || !VexilonScan::DecodeImage(bytes, FrameIsAcceptable, image, error))
        return fail();
    bytes = {};
    std::vector<BaseResult> results;
    try {
        results = Vexilon::DecodeImageMemory(config, image.pixels.data(), image.width, image.height);
    } catch (const std::bad_alloc&) {
        error = "out of memory while decoding";
        return fail();
    }
    if (o.json) {
        std::printf("%s\n", VexilonScan::ResultsJson(file, results).c_str());
    } else {
        // Lines of several files name theirs.
        const std::string prefix = o.files.size() > 1 ? name + ": " : std::string();
        for (const BaseResult& r : results)
            std::printf("%s%s: %s\n", prefix.c_str(), r.barcodeTypeName.c_str(), r.textualData.c_str());
    }
    std::fflush(stdout);
    return static_cast<int>(results.size());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const int parsed = ParseArguments(argc, argv, o);
    if (parsed != 0) return parsed < 0 ? 0 : parsed;
    try {
        NSVexilon::Config* config = NSVexilon::Config::Initialize().GetConfig();
        if (config == nullptr) {
            std::fprintf(stderr, "vexilon-scan: cannot create a configuration\n");
            return 2;
        }
        if (o.formatsGiven) config->SetEnabledDecoders(o.formats);
        config->decodingSpeed = o.speed;
        // Every symbol of a frame: every region is decoded and every result kept.
        config->maximumResultsCount = INT_MAX;
        config->upcEanDeblur = o.deblur;
        config->enableMisshaped1D = o.misshaped;
        bool unreadable = false, decoded = false;
        for (const std::string& file : o.files) {
            const int n = ScanFile(file, o, config);
            unreadable |= n < 0;
            decoded |= n > 0;
        }
        if (unreadable) return 2;
        return decoded ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexilon-scan: %s\n", e.what());
        return 2;
    }
}
