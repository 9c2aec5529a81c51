#include "oned/Msi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "oned/OnedLengthLimits.h"

namespace {

constexpr int kDigits = 10;
constexpr int kStart = 10;         // a wide bar
constexpr int kStartWide = 11;     // wide bar, wide space: also seen as a start
constexpr int kStop = 12;
constexpr int kPatternCount = 13;
// Long runs of zeros are what noise between two guards most often reads as.
constexpr double kMaxZerosUnchecked = 0.75;
constexpr double kMaxZeros = 0.85;

// Check digits each type puts at the end of the data: the first modulo-11 digit's
// greatest weight (0: none) and whether a modulo-10 digit follows.
struct CheckLayout {
    int mod11Weight;
    bool mod10;
    int count;
};

CheckLayout LayoutOf(int checksumType) {
    switch (checksumType) {
        case 1: return {0, true, 1};
        case 2: return {9, false, 1};
        case 3: return {0, true, 2};  // two modulo-10 digits
        case 4: return {9, true, 2};
        case 5: return {7, false, 1};
        case 6: return {7, true, 2};
        default: return {0, false, 0};
    }
}

}  // namespace

Msi::Msi(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_) : OnedWideNarrow(image_, config_, region_) {
    checksumType = config_ != nullptr ? config_->msiConfig.checksumType : 1;
    InitOnedParams();
}

Msi::~Msi() = default;

void Msi::InitOnedParams() {
    patternCount = kPatternCount;
    characterPatternCount = kDigits;
    firstColourCount = 4;
    secondColourCount = 4;
    elementsPerCharacter = 8;
    startElements = 2;
    stopElements = 3;
    charactersAfterStart = 2;
    startPatterns = {kStart, kStartWide};
    stopPatterns = {kStop};
    quietZoneRatio = 4;
    gapInWidth = 1;
    gapElements = 0;
    classifySecondColour = 1;
    minWideNarrowRatio = 1.25f;
    maxWideNarrowRatio = 9.0f;
    maxWideSpread = 1.4f;
    maxNarrowSpread = 2.4f;
    minWideNarrowGap = 1.4f;
    maxGapRatio = 5.0f;
    minStartElements = 2;
    minStopElements = 1;
    minCharacterElements = 5;
    minDataCharacters = 3;
    // Digits differ only in which of their bars are wide: following steps the
    // threshold finely.
    followThresholdStep = 1;
    symbology = NSVexilon::Msi;
    // A bit is a bar and a space: 0 narrow bar, wide space; 1 wide bar, narrow space.
    for (int d = 0; d < kDigits; ++d) {
        uint8_t row[8];
        for (int b = 0; b < 4; ++b) {
            const bool one = ((d >> (3 - b)) & 1) != 0;
            row[2 * b] = one ? 1 : 0;
            row[2 * b + 1] = one ? 0 : 1;
        }
        SetPatternRow(d, row, 8);
    }
    const uint8_t start[] = {1, 0}, startWide[] = {1, 1}, stop[] = {0, 1, 0};
    SetPatternRow(kStart, start, 2);
    SetPatternRow(kStartWide, startWide, 2);
    SetPatternRow(kStop, stop, 3);
}

bool Msi::CheckChecksum10(const int* digits, int index) {
    if (digits == nullptr || index < 1) return false;
    // The digits at odd distances from the check digit, read as one number (the
    // nearest one least significant), doubled; the decimal digits of the product are
    // added to the digits at even distances.
    int total = 0;
    int carry = 0;
    for (int k = index - 1; k >= 0; k -= 2) {
        // Doubling digit by digit with its carry gives the product's digits in turn.
        const int twice = 2 * digits[k] + carry;
        total += twice % 10;
        carry = twice / 10;
    }
    total += carry;
    for (int k = index - 2; k >= 0; k -= 2) total += digits[k];
    return digits[index] == (10 - total % 10) % 10;
}

bool Msi::CheckChecksum11(const int* digits, int index, int maxWeight) {
    if (digits == nullptr || index < 1 || maxWeight < 2) return false;
    int sum = 0;
    for (int k = index - 1, weight = 2; k >= 0; --k) {
        sum += digits[k] * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    return digits[index] == (11 - sum % 11) % 11;
}

int Msi::Decode(VXOnedDetectorResult* result) {
    result->isGS1 = 0;
    result->valid = 0;
    const std::vector<int>& v = result->values;
    const int m = static_cast<int>(v.size()) - 2;
    if (m < minDataCharacters) return 0;
    if (std::count(startPatterns.begin(), startPatterns.end(), v.front()) != 1 ||
        std::count(stopPatterns.begin(), stopPatterns.end(), v.back()) != 1)
        return 0;
    const std::vector<int> digits(v.begin() + 1, v.end() - 1);
    for (int d : digits)
        if (d < 0 || d >= kDigits) return 0;

    const CheckLayout checks = LayoutOf(checksumType);
    if (checks.count == 2 && m < 3) return 0;
    if (checks.mod11Weight > 0) {
        const int at = m - checks.count;  // the modulo-11 digit comes first
        if (!CheckChecksum11(digits.data(), at, checks.mod11Weight)) return 0;
    } else if (checks.count == 2 && !CheckChecksum10(digits.data(), m - 2)) {
        return 0;
    }
    if (checks.mod10 && !CheckChecksum10(digits.data(), m - 1)) return 0;

    result->bytes.clear();
    int zeros = 0;
    for (int k = 0; k < m - checks.count; ++k) {
        result->bytes.push_back(static_cast<uint8_t>('0' + digits[static_cast<size_t>(k)]));
        zeros += digits[static_cast<size_t>(k)] == 0 ? 1 : 0;
    }
    result->text.assign(result->bytes.begin(), result->bytes.end());
    result->typeName = "MSI";
    result->barcodeType = NSVexilon::Msi;
    result->decoderType = NSVexilon::Msi;
    if (config == nullptr || !VXOnedLengthFits(config->msiConfig, result->bytes.size())) return 0;
    if (!result->bytes.empty()) {
        const double share = static_cast<double>(zeros) / static_cast<double>(result->bytes.size());
        if (share > kMaxZeros || (checksumType == 0 && share > kMaxZerosUnchecked)) return 0;
    }
    result->valid = 1;
    return 1;
}
