/*
 * Supplies the Codabar parameters and pattern table to the wide/narrow decoder it derives from,
 * and turns a chain of pattern values into text. The constructor sets the parameters, which Decode
 * relies on for the guard values and the least data length.
 */
#include "oned/Codabar.h"

#include <algorithm>

#include "oned/CodabarPatterns.h"

namespace {
// The character of each value; 16 to 19 are the guards.
constexpr char kCharacters[] = "0123456789-$:/.+ABCD";
}  // namespace

Codabar::Codabar(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedWideNarrow(image_, config_, region_) {
    InitOnedParams();
}

Codabar::~Codabar() = default;

void Codabar::InitOnedParams() {
    elementsPerCharacter = 7;
    startElements = 7;
    stopElements = 7;
    charactersAfterStart = 1;
    minStartElements = 8;
    minStopElements = 7;
    minCharacterElements = 7;
    minDataCharacters = 1;
    quietZoneRatio = 3;
    frameEdgeQuietZone = 1;
    // Its characters are matched with errors of 2 and more (wide and narrow spreads
    // within their limits); a block seen only so must not shrink to one line.
    unweightedThresholdKeepsLines = 1;
    gapElements = 1;
    symbology = NSVexilon::Codabar;
    patternCount = kCodabarPatternCount;
    characterPatternCount = kCodabarPatternCount;
    // Bars and spaces alternate, so the 7 elements of a character split into 4 of the first colour
    // and 3 of the second.
    firstColourCount = 4;
    secondColourCount = 3;
    startPatterns = {16, 17, 18, 19};
    stopPatterns = {16, 17, 18, 19};
    classifySecondColour = 1;
    minWideNarrowRatio = 1.4f;
    maxWideNarrowRatio = 6.5f;
    maxWideSpread = 1.5f;
    maxNarrowSpread = 2.5f;
    maxGapRatio = 5.0f;
    for (int v = 0; v < kCodabarPatternCount; ++v) SetPatternRow(v, kCodabarPatterns[v].data(), 7);
}

int Codabar::Decode(VXOnedDetectorResult* result) {
    result->barcodeType = NSVexilon::Codabar;
    result->decoderType = NSVexilon::Codabar;
    result->typeName = "Codabar";
    result->isGS1 = 0;
    const std::vector<int>& v = result->values;
    const int n = static_cast<int>(v.size());
    // The size test comes first because front() and back() need a non-empty vector. Three values
    // are the least: n = 3 leaves 1 data character, n = 2 leaves none.
    if (n < 2 || n - 2 < minDataCharacters) return 0;
    if (std::count(startPatterns.begin(), startPatterns.end(), v.front()) != 1 ||
        std::count(stopPatterns.begin(), stopPatterns.end(), v.back()) != 1)
        return 0;
    result->bytes.clear();
    // The guards stay out of the payload: 16, 1, 10, 2, 17 becomes "1-2".
    for (int k = 1; k + 1 < n; ++k) {
        if (v[k] < 0 || v[k] >= kCodabarPatternCount) return 0;
        result->bytes.push_back(static_cast<uint8_t>(kCharacters[v[k]]));
    }
    result->text.assign(result->bytes.begin(), result->bytes.end());
    const NSVexilon::SpecificConfig& settings = config->codabarConfig;
    const int length = static_cast<int>(result->bytes.size());
    // A limit of 0 or less is switched off: with minimum 4 and maximum 0, 3 characters are refused
    // and 40 accepted. A refused length still leaves bytes and text filled, so callers must look
    // at valid.
    result->valid = (settings.minimumLength > 0 && length < settings.minimumLength) ||
                            (settings.maximumLength > 0 && length > settings.maximumLength)
                        ? 0
                        : 1;
    return result->valid;
}
