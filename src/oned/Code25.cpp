/*
 * Sets up a wide and narrow element reader for two digit-only symbologies and turns a matched
 * chain of row numbers into ASCII digits. The iata flag, set in the constructor, picks guards,
 * ratios and settings, so both kinds share one pattern table and one decoding path. Decode checks
 * the guards and the digit range, then goes through DecodeCode25 or DecodeIATA25, which leave
 * check digit, payload and length limits to DecodeDigits and add the names.
 */
#include "oned/Code25.h"

#include <algorithm>

#include "oned/OnedLengthLimits.h"
#include "oned/TwoOfFive.h"

namespace {

// Rows 0 to 9 of the pattern table are the digits, so a matched row number is the digit itself.
// The guards stay above them, which lets Decode refuse a guard inside the data by range alone.
constexpr int kCode25Start = 10;
constexpr int kCode25Stop = 11;
constexpr int kIataStart = 12;
constexpr int kIataStop = 13;
constexpr int kPatternCount = 14;
constexpr int kDigits = 10;

}  // namespace

Code25::Code25(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedWideNarrow(image_, config_, region_) {
    checksumType = config_ != nullptr ? config_->code25Config.checksumType : 0;
    InitOnedParams();
}

// The flag is stored in the initializer list because InitOnedParams, called from the body, already
// branches on it.
Code25::Code25(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_, int iata_)
    : OnedWideNarrow(image_, config_, region_), iata(iata_) {
    checksumType = config_ != nullptr ? config_->iata25Config.checksumType : 0;
    InitOnedParams();
}

Code25::~Code25() = default;

void Code25::InitOnedParams() {
    elementsPerCharacter = 10;
    if (iata) {
        startElements = 4;
        stopElements = 3;
        startPatterns = {kIataStart};
        stopPatterns = {kIataStop};
        startWidthRatio = 2.0f / 7.0f;
        stopWidthRatio = 7.0f / 3.0f;
        maxNarrowSpread = 1.7f;
    } else {
        startElements = 6;
        stopElements = 5;
        startPatterns = {kCode25Start};
        stopPatterns = {kCode25Stop};
        startWidthRatio = 5.0f / 7.0f;
        stopWidthRatio = 2.8f;
        maxNarrowSpread = 2.0f;
    }
    charactersAfterStart = 1;
    minStartElements = 2;
    minStopElements = 1;
    minCharacterElements = 5;
    minDataCharacters = 5;
    quietZoneRatio = 4;
    gapInWidth = 1;
    gapElements = 0;
    symbology = NSVexilon::Code25;
    patternCount = kPatternCount;
    characterPatternCount = kDigits;
    firstColourCount = 5;
    secondColourCount = 4;
    // The spaces carry nothing: they need only be uniformly narrow.
    classifySecondColour = 0;
    twoWideOfFive = 1;
    minWideNarrowRatio = 1.5f;
    maxWideNarrowRatio = 9.0f;
    minCrossRatio = 0.5f;
    maxWideSpread = 1.4f;
    maxGapRatio = 5.0f;
    // A character is its five bars and five narrow spaces, the last one the gap
    // before the next character.
    for (int d = 0; d < kDigits; ++d) SetPatternRow(d, VXTwoOfFiveSpread(d).data(), 10);
    const uint8_t code25Start[] = {1, 0, 1, 0, 0, 0}, code25Stop[] = {1, 0, 0, 0, 1};
    const uint8_t iataStart[] = {0, 0, 0, 0}, iataStop[] = {1, 0, 0};
    // All four guard rows are loaded whatever the flag; startPatterns and stopPatterns decide
    // which of them Decode accepts.
    SetPatternRow(kCode25Start, code25Start, 6);
    SetPatternRow(kCode25Stop, code25Stop, 5);
    SetPatternRow(kIataStart, iataStart, 4);
    SetPatternRow(kIataStop, iataStop, 3);
}

// With data 1 2 3 4 5 and check digit 7, last is 5 and the sum from the right is 7 + 15 + 4 + 9 +
// 2 + 3 = 40, which passes. The test of last comes first, so an empty number passes even with a
// null pointer.
bool Code25::CheckChecksum(const int* digits, int last) {
    if (last < 0) return true;
    if (digits == nullptr) return false;
    // Weighted from the check digit, as the symbologies' published rule and every
    // generator do; weighting from the first digit gives another digit whenever the
    // data length is even.
    int sum = 0;
    for (int k = last; k >= 0; --k) sum += digits[k] * ((last - k) % 2 == 1 ? 3 : 1);
    return sum % 10 == 0;
}

int Code25::Decode(VXOnedDetectorResult* result) {
    result->isGS1 = 0;
    result->valid = 0;
    const std::vector<int>& v = result->values;
    const int n = static_cast<int>(v.size());
    // The two guards are not data. With the minimum of 5 a chain needs at least 7 values, which
    // also keeps front() and back() below off an empty vector.
    if (n - 2 < minDataCharacters) return 0;
    if (std::count(startPatterns.begin(), startPatterns.end(), v.front()) != 1 ||
        std::count(stopPatterns.begin(), stopPatterns.end(), v.back()) != 1)
        return 0;
    std::vector<uint8_t> digits;
    std::vector<int> values;
    for (int k = 1; k + 1 < n; ++k) {
        if (v[k] < 0 || v[k] >= kDigits) return 0;
        digits.push_back(static_cast<uint8_t>('0' + v[k]));
        values.push_back(v[k]);
    }
    return iata ? DecodeIATA25(result, digits, values) : DecodeCode25(result, digits, values);
}

int Code25::DecodeCode25(VXOnedDetectorResult* result, const std::vector<uint8_t>& digits,
                         const std::vector<int>& values) {
    if (config == nullptr) return 0;
    // The names are written even when r is 0, so only the return value and valid tell whether the
    // reading was accepted.
    const int r = DecodeDigits(result, digits, values, config->code25Config);
    result->typeName = "Code 25";
    result->barcodeType = NSVexilon::Code25;
    result->decoderType = NSVexilon::Code25;
    return r;
}

int Code25::DecodeIATA25(VXOnedDetectorResult* result, const std::vector<uint8_t>& digits,
                         const std::vector<int>& values) {
    if (config == nullptr) return 0;
    const int r = DecodeDigits(result, digits, values, config->iata25Config);
    result->typeName = "IATA 25";
    result->barcodeType = NSVexilon::IATA25;
    result->decoderType = NSVexilon::IATA25;
    return r;
}

int Code25::DecodeDigits(VXOnedDetectorResult* result, const std::vector<uint8_t>& digits,
                         const std::vector<int>& values, const NSVexilon::SpecificConfig& settings) {
    result->isGS1 = 0;
    result->valid = 0;
    std::vector<uint8_t> payload = digits;
    // The check digit is verified and then dropped before the length is tested: 123457 gives the
    // payload 12345, and the limits see 5 digits. A failed check returns before bytes and text are
    // touched, while a length outside the limits leaves them filled with valid at 0.
    if (checksumType == 1) {
        if (values.empty() || !CheckChecksum(values.data(), static_cast<int>(values.size()) - 1)) return 0;
        payload.pop_back();
    }
    result->bytes = payload;
    result->text.assign(payload.begin(), payload.end());
    result->valid = VXOnedLengthFits(settings, payload.size()) ? 1 : 0;
    return result->valid;
}
