/*
 * Turns a chain of Code 93 character values into bytes, after setting up the modular reader that
 * matches them. Decode takes the chain as start, data, two check characters and stop, verifies
 * both checks with CheckOneChecksum, and only then expands the data, with ShiftPair folding each
 * shift and its letter into one byte. The length limits come last and count the expanded bytes.
 */
#include "oned/Code93.h"

#include <string>

#include "oned/Code93Patterns.h"

namespace {

// The guard takes the first value after the data values 0 to 46, so it equals the modulus by
// number only; the two constants serve different tests.
constexpr int kStartStop = 47;
constexpr int kModulus = 47;
// Data values 0..42 are characters of their own; 43..46 are the shifts ($), (%), (/), (+).
constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;
constexpr int kFirstLetter = 10, kLastLetter = 35;

// Byte of a shift followed by a character value, or -1 when the pair is not defined.
int ShiftPair(int shift, int value) {
    // Only letters may follow a shift. This also refuses a shift followed by another shift, whose
    // value is above 35.
    if (value < kFirstLetter || value > kLastLetter) return -1;
    const int letter = value - kFirstLetter;  // 0 for A
    switch (shift) {
        case kShiftDollar: return 1 + letter;
        case kShiftPlus: return 'a' + letter;
        case kShiftSlash:
            if (letter <= 14) return '!' + letter;
            return letter == 25 ? ':' : -1;
        // Five letters at a time map to a run of punctuation or control bytes: K has value 20, so
        // letter is 10 and the byte is 91, '['. X, Y and Z all give 127.
        case kShiftPercent:
            if (letter <= 4) return 27 + letter;
            if (letter <= 9) return 59 + letter - 5;
            if (letter <= 14) return 91 + letter - 10;
            if (letter <= 19) return 123 + letter - 15;
            if (letter == 20) return 0;
            if (letter == 21) return 64;
            if (letter == 22) return 96;
            return 127;
        default: return -1;
    }
}

}  // namespace

Code93::Code93(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedModular(image_, config_, region_) {
    InitOnedParams();
}

Code93::~Code93() = default;

void Code93::InitOnedParams() {
    elementsPerCharacter = 6;
    startElements = 6;
    stopElements = 6;
    minStartElements = 6;
    minStopElements = 6;
    minCharacterElements = 6;
    minDataCharacters = 1;
    quietZoneRatio = 2;
    frameEdgeQuietZone = 1;
    gapElements = 0;
    symbology = NSVexilon::Code93;
    patternCount = kCode93PatternCount;
    modulesPerCharacter = 9;
    startPrefixElements = 0;
    terminatingBarModules = 1;  // after the stop's 9 matched modules
    stopMatchedModules = 9;
    startPatterns = {kStartStop};
    stopPatterns = {kStartStop};
    for (int v = 0; v < kCode93PatternCount; ++v) SetModuleWidths(v, kCode93Widths[v].data());
}

// The walk stops at index 1, so the start character is never weighted. For A B (10, 11) the first
// check is 11 * 1 + 10 * 2 = 31, and the second, which also covers the first, is 31 * 1 + 11 * 2 +
// 10 * 3 = 83, or 36 modulo 47. The whole chain is then 47, 10, 11, 31, 36, 47.
int Code93::CheckOneChecksum(const std::vector<int>& values, int index, int maxWeight) {
    if (index < 0 || static_cast<size_t>(index) >= values.size() || maxWeight <= 0) return -1;
    int sum = 0;
    for (int k = index - 1, weight = 1; k >= 1; --k) {
        sum = (sum + values[k] * weight) % kModulus;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return values[index] == sum ? 0 : -1;
}

int Code93::Decode(VXOnedDetectorResult* result) {
    const std::vector<int>& v = result->values;
    const int n = static_cast<int>(v.size());
    // The shortest chain is start, one data character, two checks and stop; the indexes n - 3 and
    // n - 2 below depend on it.
    if (n < 5) return 0;
    result->isGS1 = 0;
    result->valid = 0;
    for (int k = 1; k + 1 < n; ++k)
        if (v[k] < 0 || v[k] >= kStartStop) return 0;
    if (CheckOneChecksum(v, n - 3, 20) != 0 || CheckOneChecksum(v, n - 2, 15) != 0) return 0;

    std::vector<uint8_t> bytes;
    // The last data character is at n - 4. The shift test in the loop uses the same bound, or a
    // trailing shift would take the first check character as its partner.
    for (int k = 1; k <= n - 4; ++k) {
        const int value = v[k];
        if (value < kShiftDollar) {
            bytes.push_back(static_cast<uint8_t>(kCharacters[value]));
            continue;
        }
        if (k + 1 > n - 4) return -1;  // a shift with nothing after it
        const int pair = ShiftPair(value, v[k + 1]);
        if (pair < 0) return -1;
        bytes.push_back(static_cast<uint8_t>(pair));
        ++k;
    }
    // The payload is what the symbol carries; no terminator is added to it, and a NUL
    // (full ASCII %U) is data in the text as in the bytes.
    result->text.assign(bytes.begin(), bytes.end());
    result->bytes = bytes;
    result->typeName = "Code 93";
    result->barcodeType = NSVexilon::Code93;
    result->decoderType = NSVexilon::Code93;
    result->symbologyIdentifier.clear();

    // A shift pair counts as one byte here. A length outside the limits leaves the payload and
    // names filled in, with valid still 0.
    const NSVexilon::SpecificConfig& settings = config->code93Config;
    const int length = static_cast<int>(bytes.size());
    if ((settings.minimumLength > 0 && length < settings.minimumLength) ||
        (settings.maximumLength > 0 && length > settings.maximumLength))
        return 0;
    result->valid = 1;
    return 1;
}
