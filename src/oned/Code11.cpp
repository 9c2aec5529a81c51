/*
 * Supplies the Code 11 parameters and pattern table to the wide/narrow decoder it derives from,
 * and turns a chain of pattern values into text. Decode checks the frame and the value range
 * first, then the check characters through WeightedSum, and last the length of what remains.
 */
#include "oned/Code11.h"

#include <algorithm>

#include "oned/Code11Patterns.h"
#include "oned/OnedLengthLimits.h"

namespace {

// The character of each value; 10 is the dash, 11 the start/stop.
constexpr char kCharacters[] = "0123456789-*";
constexpr int kStartStop = 11;
constexpr int kModulus = 11;
constexpr int kMaxWeightC = 10;
constexpr int kMaxWeightK = 9;

}  // namespace

Code11::Code11(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedWideNarrow(image_, config_, region_) {
    checksumType = config_ != nullptr ? config_->code11Config.checksumType : 0;
    InitOnedParams();
}

Code11::~Code11() = default;

void Code11::InitOnedParams() {
    elementsPerCharacter = 5;
    startElements = 5;
    stopElements = 5;
    charactersAfterStart = 2;
    minStartElements = 5;
    minStopElements = 5;
    minCharacterElements = 5;
    minDataCharacters = 3;
    quietZoneRatio = 4;
    gapElements = 1;
    // Characters of one or two wide elements differ in width: following steps the
    // threshold finely instead of widely.
    followThresholdStep = 1;
    symbology = NSVexilon::Code11;
    patternCount = kCode11PatternCount;
    characterPatternCount = kCode11PatternCount;
    firstColourCount = 3;
    secondColourCount = 2;
    startPatterns = {kStartStop};
    stopPatterns = {kStartStop};
    classifySecondColour = 1;
    minWideNarrowRatio = 1.5f;
    maxWideNarrowRatio = 5.5f;
    maxWideSpread = 1.2f;
    maxNarrowSpread = 1.5f;
    maxGapRatio = 5.0f;
    minWideNarrowGap = 1.5f;
    for (int v = 0; v < kCode11PatternCount; ++v) SetPatternRow(v, kCode11Patterns[v].data(), 5);
}

// For the values 11, 1, 2, 3, 10, 4, 11, C covers 1 to 3: 3*1 + 2*2 + 1*3 = 10. K covers C as
// well: 10*1 + 3*2 + 2*3 + 1*4 = 26, which is 4 modulo 11. A bad range gives -1, which no
// character value equals, so the check fails.
int Code11::WeightedSum(const std::vector<int>& values, int first, int last, int maxWeight) {
    if (first < 0 || last >= static_cast<int>(values.size()) || maxWeight <= 0) return -1;
    int sum = 0;
    for (int k = last, weight = 1; k >= first; --k) {
        sum = (sum + values[k] * weight) % kModulus;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

int Code11::Decode(VXOnedDetectorResult* result) {
    result->isGS1 = 0;
    result->valid = 0;
    const std::vector<int>& v = result->values;
    const int n = static_cast<int>(v.size());
    // At least 3 values between the guards also means that two check characters leave one of data.
    if (n - 2 < minDataCharacters) return 0;
    if (std::count(startPatterns.begin(), startPatterns.end(), v.front()) != 1 ||
        std::count(stopPatterns.begin(), stopPatterns.end(), v.back()) != 1)
        return 0;
    // Keeps a start/stop value out of the middle and every index into kCharacters within 0 to 10.
    for (int k = 1; k + 1 < n; ++k)
        if (v[k] < 0 || v[k] >= kStartStop) return 0;

    // Check characters end the data: C last with one, C then K with two.
    int checks = 0;
    // With another setting nothing is verified and check characters count as data: the chain 11,
    // 1, 2, 3, 10, 4, 11 reads "123-4" instead of "123".
    if (checksumType == 1 || checksumType == 2) {
        checks = checksumType;
        const int c = n - 1 - checks;  // index of C
        if (WeightedSum(v, 1, c - 1, kMaxWeightC) != v[c]) return 0;
        if (checks == 2 && WeightedSum(v, 1, c, kMaxWeightK) != v[c + 1]) return 0;
    }

    result->bytes.clear();
    for (int k = 1; k < n - 1 - checks; ++k) result->bytes.push_back(static_cast<uint8_t>(kCharacters[v[k]]));
    result->text.assign(result->bytes.begin(), result->bytes.end());
    result->typeName = "Code 11";
    result->barcodeType = NSVexilon::Code11;
    result->decoderType = NSVexilon::Code11;
    // The length is that of the payload without verified check characters. Without a config the
    // result is not valid.
    result->valid = config != nullptr && VXOnedLengthFits(config->code11Config, result->bytes.size()) ? 1 : 0;
    return result->valid;
}
