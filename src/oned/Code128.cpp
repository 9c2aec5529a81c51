#include "oned/Code128.h"

#include <cstddef>

#include "oned/Code128Patterns.h"
#include "oned/Code128Values.h"
#include "records/ResultText.h"

namespace {
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;
}

Code128::Code128(VXImage* image_, NSVexilon::Config* config_, VXRegion* region_)
    : OnedModular(image_, config_, region_) {
    InitOnedParams();
}

Code128::~Code128() = default;

void Code128::InitOnedParams() {
    elementsPerCharacter = 6;
    startElements = 6;
    stopElements = 6;
    charactersAfterStart = 1;
    minStartElements = 6;
    minStopElements = 6;
    minCharacterElements = 6;
    minDataCharacters = 1;
    quietZoneRatio = 2;
    frameEdgeQuietZone = 1;
    gapElements = 0;
    symbology = NSVexilon::Code128;
    patternCount = kCode128PatternCount;
    modulesPerCharacter = 11;
    startPrefixElements = 3;
    terminatingBarModules = 2;  // after the stop's 11 matched modules
    stopMatchedModules = 11;
    startPatterns = {kStartA, kStartB, kStartC};
    stopPatterns = {kStop};
    for (int v = 0; v < kCode128PatternCount; ++v) SetModuleWidths(v, kCode128Widths[v].data());
}

int Code128::Decode(VXOnedDetectorResult* result) {
    result->valid = 0;
    result->isGS1 = 0;
    Code128Payload payload;
    const int status = Code128DecodeValues(result->values, payload);
    if (status != 1) return status;
    if (static_cast<int>(payload.bytes.size()) < minDataCharacters) return 0;

    const NSVexilon::SpecificConfig& settings = config->code128Config;
    const int length = static_cast<int>(payload.bytes.size());
    if ((settings.minimumLength > 0 && length < settings.minimumLength) ||
        (settings.maximumLength > 0 && length > settings.maximumLength))
        return 0;

    result->isGS1 = payload.isGS1;
    // Symbology identifier (ISO/IEC 15424): ]C1 for a GS1 element string.
    result->symbologyIdentifier = payload.isGS1 ? "]C1" : "]C0";
    result->bytes = payload.bytes;
    // The text is the whole payload: a NUL (set A) is data like any other byte.
    // Characters extended by FNC4 are ISO/IEC 8859-1 (the symbology's default
    // interpretation), so the text is converted from it, or it would not be UTF-8.
    result->text = VexilonResultText::bytesToTextual(payload.bytes.data(), length, "ISO-8859-1");
    result->typeName = "Code 128";
    result->barcodeType = NSVexilon::Code128;
    result->decoderType = NSVexilon::Code128;
    result->valid = 1;
    return 1;
}
