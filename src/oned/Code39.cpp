#include "oned/Code39.h"

#include <array>
#include <string>
#include <utility>

#include "oned/Code39Patterns.h"
#include "oned/VIN.h"

namespace {

// The character of each value; 43 is the '*' guard.
constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
constexpr int kGuard = 43;
constexpr int kCheckModulus = 43;
constexpr int kCode32Characters = 6;
// Code 32 numbers have 8 digits and a check digit: base-32 values of 10^9 and more
// would not fit and are refused rather than cut.
constexpr uint64_t kCode32Limit = 1000000000ULL;
constexpr size_t kVinTextLength = 17;

constexpr std::array<std::pair<char, int>, 32> kCode32Table = {{
    {'0', 0},  {'1', 1},  {'2', 2},  {'3', 3},  {'4', 4},  {'5', 5},  {'6', 6},  {'7', 7},
    {'8', 8},  {'9', 9},  {'B', 10}, {'C', 11}, {'D', 12}, {'F', 13}, {'G', 14}, {'H', 15},
    {'J', 16}, {'K', 17}, {'L', 18}, {'M', 19}, {'N', 20}, {'P', 21}, {'Q', 22}, {'R', 23},
    {'S', 24}, {'T', 25}, {'U', 26}, {'V', 27}, {'W', 28}, {'X', 29}, {'Y', 30}, {'Z', 31},
}};

std::map<uint8_t, int> InitCode32Alphabet() {
    std::map<uint8_t, int> alphabet;
    for (const auto& entry : kCode32Table) alphabet[static_cast<uint8_t>(entry.first)] = entry.second;
    return alphabet;
}

// Byte of a full ASCII pair, or -1 when the pair is not in the table.
int ExtendedPair(uint8_t shift, uint8_t c) {
    const bool letter = c >= 'A' && c <= 'Z';
    switch (shift) {
        case '$':  // control characters 1 to 26
            return letter ? c - 'A' + 1 : -1;
        case '+':  // small letters
            return letter ? c - 'A' + 'a' : -1;
        case '/':  // punctuation 33 to 47 and ':'; digits are written as themselves, so
                   // /P to /Y (a path, a date in a standard symbol) stay as read
            if (c >= 'A' && c <= 'O') return c - 'A' + '!';
            return c == 'Z' ? ':' : -1;
        case '%':
            if (c >= 'A' && c <= 'E') return c - 'A' + 27;
            if (c >= 'F' && c <= 'J') return c - 'F' + 59;
            if (c >= 'K' && c <= 'O') return c - 'K' + 91;
            if (c >= 'P' && c <= 'T') return c - 'P' + 123;
            if (c == 'U') return 0;
            if (c == 'V') return 64;
            if (c == 'W') return 96;
            return c >= 'X' && c <= 'Z' ? 127 : -1;
        default:
            return -1;
    }
}

bool IsShift(uint8_t c) { return c == '$' || c == '%' || c == '+' || c == '/'; }

bool WithinLimits(const NSVexilon::SpecificConfig& settings, size_t length) {
    const auto n = static_cast<long long>(length);
    return !(settings.minimumLength > 0 && n < settings.minimumLength) &&
           !(settings.maximumLength > 0 && n > settings.maximumLength);
}

}  // namespace

// Never destroyed: a worker may still decode while the process exits.
const std::map<uint8_t, int>& Code32Alphabet = *new std::map<uint8_t, int>(InitCode32Alphabet());

Code39::Code39(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedWideNarrow(image_, config_, region_) {
    checksumType = config_ != nullptr ? config_->code39Config.checksumType : 0;
    InitOnedParams();
}

Code39::~Code39() = default;

void Code39::InitOnedParams() {
    const bool vin = config != nullptr && config->enableVINRestrictions != 0;
    elementsPerCharacter = 9;
    startElements = 9;
    stopElements = 9;
    charactersAfterStart = 1;
    minStartElements = 10;
    minStopElements = 9;
    minCharacterElements = 9;
    minDataCharacters = 1;
    quietZoneRatio = vin ? 1 : 2;
    frameEdgeQuietZone = 1;
    gapElements = 1;
    symbology = NSVexilon::Code39;
    patternCount = kCode39PatternCount;
    characterPatternCount = kCode39PatternCount;
    firstColourCount = 5;
    secondColourCount = 4;
    startPatterns = {kGuard};
    stopPatterns = {kGuard};
    classifySecondColour = 1;
    minWideNarrowRatio = vin ? 1.2f : 1.5f;
    maxWideNarrowRatio = 8.5f;
    maxWideSpread = vin ? 2.5f : 1.7f;
    maxNarrowSpread = vin ? 3.0f : 2.5f;
    maxGapRatio = vin ? 2.0f : 4.0f;
    for (int v = 0; v < kCode39PatternCount; ++v) SetPatternRow(v, kCode39Patterns[v].data(), 9);
}

std::vector<uint8_t> Code39::DecodeExtended(const std::vector<uint8_t>& characters) {
    std::vector<uint8_t> out;
    out.reserve(characters.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        const uint8_t c = characters[i];
        if (!IsShift(c)) {
            out.push_back(c);
            continue;
        }
        // No full ASCII encoder writes a shift without a listed partner: such a symbol
        // is standard Code 39, and no byte of it is converted.
        const int pair = i + 1 < characters.size() ? ExtendedPair(c, characters[i + 1]) : -1;
        if (pair < 0) return {};
        out.push_back(static_cast<uint8_t>(pair));
        ++i;
    }
    return out;
}

int Code39::DecodeCode32(VXOnedDetectorResult* result, const std::vector<uint8_t>& characters,
                         const std::vector<int>&) {
    if (characters.size() != kCode32Characters) return 0;
    uint64_t v = 0;
    for (uint8_t c : characters) {
        const auto it = Code32Alphabet.find(c);
        if (it == Code32Alphabet.end()) return 0;
        v = v * 32 + static_cast<uint64_t>(it->second);
    }
    if (v >= kCode32Limit) return 0;
    const int check = static_cast<int>(v % 10);
    std::string number = std::to_string(v / 10);
    if (number.size() < 8) number.insert(0, 8 - number.size(), '0');
    // From the last digit: the 1st, 3rd, 5th and 7th count double (digits of the product
    // added), the others once.
    int sum = 0;
    for (size_t k = 0; k < number.size(); ++k) {
        const int digit = number[number.size() - 1 - k] - '0';
        if (k % 2 == 0 && k < 8) {
            const int twice = 2 * digit;
            sum += twice >= 10 ? twice - 9 : twice;
        } else {
            sum += digit;
        }
    }
    if (sum % 10 != check) return 0;
    const std::string text = number + static_cast<char>('0' + check);
    result->bytes.assign(text.begin(), text.end());
    result->text = text;
    result->typeName = "Code 32";
    result->barcodeType = NSVexilon::Code32;
    result->decoderType = NSVexilon::Code32;
    result->isGS1 = 0;
    result->valid = 1;
    if (!WithinLimits(config->code32Config, text.size())) {
        result->valid = 0;
        return 0;
    }
    return 1;
}

int Code39::Decode(VXOnedDetectorResult* result) {
    const std::vector<int>& v = result->values;
    const size_t n = v.size();
    if (n < 2 || static_cast<int>(n) - 2 < minDataCharacters || v.front() != v.back()) return 0;
    result->valid = 0;
    result->isGS1 = 0;
    if (config == nullptr) return 0;
    const bool vin = config->enableVINRestrictions != 0;

    std::vector<uint8_t> characters;
    int sum = 0;
    for (size_t k = 1; k + 1 < n; ++k) {
        // Data characters never include the guard: a chain holding one is no symbol.
        if (v[k] < 0 || v[k] >= kGuard) return 0;
        characters.push_back(static_cast<uint8_t>(kCharacters[v[k]]));
        if (k + 2 < n) sum += v[k];
    }

    if (config->code32Config.enabled && !vin) {
        if (DecodeCode32(result, characters, v) > 0) return 1;
        result->bytes.clear();
        result->text.clear();
        result->valid = 0;
    }
    if (!config->code39Config.enabled) return 0;

    if (checksumType == 1 && !vin) {
        if (sum % kCheckModulus != v[n - 2]) return 0;
        characters.pop_back();
    }
    if (!vin) {
        // A standard symbol may hold $ % + / as themselves: where the conversion finds a
        // pair outside the table (and so gives nothing), the characters stand as read.
        std::vector<uint8_t> bytes = DecodeExtended(characters);
        if (bytes.empty()) bytes = characters;
        // An empty payload is not a reading.
        if (bytes.empty()) return 0;
        result->bytes.insert(result->bytes.end(), bytes.begin(), bytes.end());
        // A NUL (full ASCII %U) is data in the text as in the bytes.
        result->text.assign(bytes.begin(), bytes.end());
    } else {
        result->bytes = characters;
        std::string text(characters.begin(), characters.end());
        for (char& c : text)
            if (c == 'O') c = '0';
        if (!VIN(text).isValid()) return 0;
        if (text.size() > kVinTextLength) text = text.substr(text.size() - kVinTextLength);
        result->text = text;
    }
    result->typeName = "Code 39";
    result->barcodeType = NSVexilon::Code39;
    result->decoderType = NSVexilon::Code39;
    result->valid = WithinLimits(config->code39Config, result->bytes.size()) ? 1 : 0;
    return result->valid;
}
